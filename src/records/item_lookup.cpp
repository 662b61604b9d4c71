#include "records/item_lookup.h"

#include "store/db_recordset.h"

namespace varnel::records {

using store::db_text;

long long find_item(store::DbConnection& db, const std::string& item_name) {
  store::DbRecordset rs;
  rs.attach(db);
  long long id = 0;
  if (rs.open("SELECT ID FROM 商品名表 WHERE 商品名称 = ? ORDER BY ID LIMIT 1", {db_text(item_name)}) && !rs.at_end() &&
      rs.read_int("ID", id))
    return id;
  return 0;
}

ItemResult find_or_add_item(store::DbConnection& db, const std::string& item_name) {
  if (long long id = find_item(db, item_name)) return {ItemLookup::found, id};
  if (!db.execute("INSERT INTO 商品名表 (商品名称) VALUES (?)", {db_text(item_name)}))
    return {ItemLookup::insert_failed, 0};
  if (long long id = find_item(db, item_name)) return {ItemLookup::found, id};
  return {ItemLookup::not_found_after_insert, 0};
}

}  // namespace varnel::records
