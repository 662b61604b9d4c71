#include "records/blacklist.h"

#include "store/db_connection.h"
#include "store/db_recordset.h"

namespace varnel::records {

std::vector<BlacklistRow> load_blacklist(store::DbRecordset& rs) {
  std::vector<BlacklistRow> rows;
  if (!rs.open("select * from 黑名单表")) return rows;
  for (; !rs.at_end(); rs.move_next()) {
    BlacklistRow row;
    std::string date;
    std::string time;
    rs.read_text("黑名单", row.nick);
    rs.read_text("加入日期", date);
    rs.read_text("加入时间", time);
    row.added = date + "-" + time;
    rows.push_back(std::move(row));
  }
  rs.close();
  return rows;
}

OrderBuyer buyer_of_order(store::DbRecordset& rs, const std::string& order_number) {
  OrderBuyer result;
  if (!rs.open("select 买家旺旺 from 出售记录表 where 订单编号=?", {store::db_text(order_number)})) return result;
  if (rs.at_end()) {
    result.outcome = OrderLookup::not_found;
  } else {
    result.outcome = OrderLookup::found;
    rs.read_text("买家旺旺", result.nick);
  }
  rs.close();
  return result;
}

BlacklistAdd add_to_blacklist(store::DbConnection& db, store::DbRecordset& rs, const std::string& nick,
                              const text::LocalTime& now) {
  if (!db.begin_transaction()) return BlacklistAdd::lookup_failed;
  BlacklistAdd outcome;
  if (!rs.open("select 黑名单 from 黑名单表 where 黑名单=?", {store::db_text(nick)}))
    outcome = BlacklistAdd::lookup_failed;
  else if (!rs.at_end())
    outcome = BlacklistAdd::already_listed;
  else
    outcome = BlacklistAdd::insert_failed;
  rs.close();
  if (outcome == BlacklistAdd::insert_failed &&
      db.execute("insert into 黑名单表(黑名单,加入日期,加入时间) VALUES (?,?,?)",
                 {store::db_text(nick), store::db_text(text::date_text(now)), store::db_text(text::time_text(now))}) &&
      db.commit_transaction())
    return BlacklistAdd::added;
  db.rollback_transaction();
  return outcome;
}

bool is_blacklisted(store::DbRecordset& rs, const std::string& nick) {
  if (!rs.open("select 黑名单 from 黑名单表 where 黑名单=?", {store::db_text(nick)})) return false;
  const bool listed = !rs.at_end();
  rs.close();
  return listed;
}

bool remove_from_blacklist(store::DbConnection& db, const std::string& nick) {
  int removed = 0;
  return db.execute("DELETE FROM 黑名单表 WHERE 黑名单 = ?", {store::db_text(nick)}, &removed) && removed > 0;
}

}  // namespace varnel::records
