#pragma once
// Card keys that would stand twice in an item's stock, and so could be sold to two buyers.

#include <optional>
#include <string>
#include <vector>

#include "records/card_key_text.h"
#include "store/db_connection.h"

namespace varnel::records {

struct Duplicates {
  std::vector<bool> repeated;  // per pair: its account and password are in the stock or on an earlier line
  size_t count = 0;
};

// Marks the pairs that repeat a key of the item's stock (used or not) or an earlier pair; `item_id` 0 is an
// item without stock. Nothing when the stock cannot be read.
[[nodiscard]] std::optional<Duplicates> find_duplicates(store::DbConnection& db, long long item_id,
                                                        const std::vector<KeyPair>& pairs);

// Whether the item named so already holds this account and password.
[[nodiscard]] bool key_in_stock(store::DbConnection& db, const std::string& item_name, const std::string& account,
                                const std::string& password);

}  // namespace varnel::records
