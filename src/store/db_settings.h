#pragma once
// Named secrets of the settings table (设置表): the SMTP password, the open platform's app secret and the
// seller's session. Each is sealed (libsodium secretbox) under the key this computer's user keeps
// (user_key.h); the database's own key is fixed and keeps out only casual readers. A copy of the database on
// another computer or user keeps its card keys and records, but its secrets must be given again there.

#include <string>

namespace varnel::store {

class DbConnection;

struct StoredSecret {
  enum class State {
    none,        // nothing stored
    readable,    // `value` holds it
    foreign,     // sealed under another computer's or user's key: it must be given again
    unreadable,  // the database or this user's key could not be read
  };
  State state = State::none;
  std::string value;

  bool readable() const { return state == State::readable; }
};

StoredSecret read_secret(DbConnection& db, const std::string& name);
// Seals `value` and stores it under `name`, replacing what stood there; false when it could not be written
// (or this user's key cannot be had).
bool write_secret(DbConnection& db, const std::string& name, const std::string& value);
// Seals the values that an earlier version stored plain; true when none is left plain.
bool seal_plain_secrets(DbConnection& db);

}  // namespace varnel::store
