#pragma once
// Named values of the settings table (设置表): the operator's secrets, kept only in the encrypted database.

#include <optional>
#include <string>

namespace varnel::store {

class DbConnection;

// The value stored under `name`; nothing when there is none or it cannot be read.
std::optional<std::string> read_setting(DbConnection& db, const std::string& name);
// Stores `value` under `name`, replacing what stood there; false when it could not be written.
bool write_setting(DbConnection& db, const std::string& name, const std::string& value);

}  // namespace varnel::store
