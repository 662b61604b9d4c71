#pragma once
// Adding one card key typed in by hand, on the window thread's connection.

#include <string>

#include "records/card_key_import.h"
#include "store/db_connection.h"

namespace varnel::records {

struct ManualKey {
  std::string item_name;
  std::string account;
  std::string password;

  bool complete() const { return !item_name.empty() && !account.empty() && !password.empty(); }
};

enum class ManualOutcome { stored, skipped_duplicate, item_insert_failed, item_not_found, key_insert_failed };

// Stores the key as unused, adding the item name when it is new; all or nothing.
ManualOutcome add_card_key_manually(store::DbConnection& db, const ManualKey& key);

inline constexpr const char* kDatabaseNotConnected = "数据库没有连接";
ImportReport manual_report(ManualOutcome outcome);

}  // namespace varnel::records
