#pragma once
// Item names (`商品名表`) as the card-key window needs them: the list for its combo box, and the lookup that
// adds a name the first time card keys come in for it.

#include <string>
#include <vector>

#include "store/db_connection.h"

namespace varnel::records {

// Every item name, in ID order.
std::vector<std::string> list_item_names(store::DbConnection& db);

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
