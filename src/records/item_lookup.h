#pragma once
// Looking an item name up in `商品名表`, and adding it the first time card keys come in for it.

#include <string>

#include "store/db_connection.h"

namespace varnel::records {

// The item's ID, or 0 when the name is not there (or cannot be read).
long long find_item(store::DbConnection& db, const std::string& item_name);

enum class ItemLookup { found, insert_failed, not_found_after_insert };

struct ItemResult {
  ItemLookup outcome = ItemLookup::found;
  long long id = 0;
};

// Finds the item, inserting the name when it is new; runs inside the caller's transaction.
ItemResult find_or_add_item(store::DbConnection& db, const std::string& item_name);

}  // namespace varnel::records
