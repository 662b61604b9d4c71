#include "records/manual_card_key.h"

#include "records/item_lookup.h"

namespace varnel::records {

using store::db_int;
using store::db_text;

ManualOutcome add_card_key_manually(store::DbConnection& db, const ManualKey& key) {
  // Without a transaction the item name could stay behind alone; that counts as the item's failure.
  if (!db.begin_transaction()) return ManualOutcome::item_insert_failed;
  const ItemResult item = find_or_add_item(db, key.item_name);
  ManualOutcome outcome = ManualOutcome::stored;
  if (item.outcome == ItemLookup::insert_failed)
    outcome = ManualOutcome::item_insert_failed;
  else if (item.outcome == ItemLookup::not_found_after_insert)
    outcome = ManualOutcome::item_not_found;
  else if (!db.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES (?, ?, ?, '否')",
                       {db_text(key.account), db_text(key.password), db_int(item.id)}) ||
           !db.commit_transaction())
    outcome = ManualOutcome::key_insert_failed;
  if (outcome != ManualOutcome::stored) db.rollback_transaction();
  return outcome;
}

ImportReport manual_report(ManualOutcome outcome) {
  switch (outcome) {
    case ManualOutcome::stored:
      return {"手动导入成功!", {"手动导入卡密--成功!"}};
    case ManualOutcome::skipped_duplicate:
      // Nothing was stored: a success would mislead.
      return {"该卡密已存在,未添加!", {"手动导入卡密--该卡密已存在,未添加!"}};
    case ManualOutcome::item_insert_failed:
      return {"数据保存出错!!", {"手动导入卡密--数据库保存出错!"}};
    case ManualOutcome::item_not_found:
      return {"数据保存出错!", {"手动导入卡密--数据库保存出错!"}};
    case ManualOutcome::key_insert_failed:
      break;
  }
  return {"数据保存出错!!!", {"手动导入卡密--数据库保存出错!"}};
}

}  // namespace varnel::records
