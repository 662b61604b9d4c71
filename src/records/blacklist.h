#pragma once
// The buyer blacklist as its page keeps it: the entries, the buyer of an order, adding a nick once,
// telling whether a nick is listed, and deleting a nick's entries.

#include <optional>
#include <string>
#include <vector>

#include "text/date_text.h"

namespace varnel::store {
class DbConnection;
class DbRecordset;
}  // namespace varnel::store

namespace varnel::records {

struct BlacklistRow {
  std::string nick;
  std::string added;  // date text "-" time text
};

// Every entry in the order the database keeps them.
std::vector<BlacklistRow> load_blacklist(store::DbRecordset& rs);

enum class OrderLookup { failed, not_found, found };
struct OrderBuyer {
  OrderLookup outcome = OrderLookup::failed;
  std::string nick;
};
// The buyer of the first sale with `order_number`.
OrderBuyer buyer_of_order(store::DbRecordset& rs, const std::string& order_number);

enum class BlacklistAdd { lookup_failed, already_listed, added, insert_failed };
// Adds `nick` stamped with `now` unless it is listed already; the transaction on `db` always ends.
BlacklistAdd add_to_blacklist(store::DbConnection& db, store::DbRecordset& rs, const std::string& nick,
                              const text::LocalTime& now);

// True when the nick is listed; a failed lookup counts as not listed.
[[nodiscard]] bool is_blacklisted(store::DbRecordset& rs, const std::string& nick);

// Removes every entry of `nick`; false when the statement failed or matched nothing.
[[nodiscard]] bool remove_from_blacklist(store::DbConnection& db, const std::string& nick);

}  // namespace varnel::records
