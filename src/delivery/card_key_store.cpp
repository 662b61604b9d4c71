#include "delivery/card_key_store.h"

#include "store/schema.h"

namespace varnel::delivery {

using store::db_int;
using store::db_text;

namespace {

constexpr const char* kProgressTexts[] = {"已预留", "发货已提交", "待发消息", "消息已发送"};

const char* progress_text(Progress p) { return kProgressTexts[static_cast<int>(p)]; }

// Text that names no step (a row written by hand) counts as posted: a consignment may have been sent.
Progress progress_of(const std::string& text) {
  for (int i = 0; i < static_cast<int>(std::size(kProgressTexts)); ++i)
    if (text == kProgressTexts[i]) return static_cast<Progress>(i);
  return Progress::posting;
}

// What every reader of journal deliveries selects, before its own columns; one row per unit, in ID order.
constexpr const char* kDeliveryColumns =
    "SELECT 发货日志表.ID - 件序 AS 发货ID, 订单编号, 商品名称, 买家旺旺, 发货日志表.商品名ID AS 商品ID, 卡密ID, "
    "帐号, 密码";

// The columns that may be null (a row written by hand, a key deleted since) read as empty or 0, as the pages
// show them; the ones that name the delivery and its key must read.
bool read_delivery(store::DbRecordset& rs, JournalDelivery& row) {
  rs.read_text("商品名称", row.item_name);
  rs.read_text("买家旺旺", row.buyer_nick);
  return rs.read_int("发货ID", row.id) && rs.read_text("订单编号", row.order_number);
}

bool read_key(store::DbRecordset& rs, CardKey& key) {
  rs.read_int("商品ID", key.item_id);
  rs.read_text("帐号", key.account);
  rs.read_text("密码", key.password);
  return rs.read_int("卡密ID", key.key_id);
}

StoreResult<int> count_of(std::optional<long long> n) {
  if (!n) return unexpected(StoreFault::unreadable);
  return static_cast<int>(*n);
}

}  // namespace

bool CardKeyStore::ensure_open() {
  if (db_.is_open()) return true;
  if (!db_.open(path_, store::kDatabasePassword)) return false;
  rs_.attach(db_);
  return true;
}

BlacklistCheck CardKeyStore::check_blacklist(const std::string& buyer_nick) {
  if (!ensure_open()) return BlacklistCheck::unreadable;
  BlacklistCheck check = BlacklistCheck::unreadable;
  if (rs_.open("SELECT 黑名单 FROM 黑名单表 WHERE 黑名单 = ? LIMIT 1", {db_text(buyer_nick)}))
    check = rs_.at_end() ? BlacklistCheck::not_listed : BlacklistCheck::listed;
  rs_.close();
  return check;
}

StoreResult<bool> CardKeyStore::has_sale_or_reservation(const std::string& order_number) {
  if (!ensure_open()) return unexpected(StoreFault::unreadable);
  std::optional<long long> found;
  long long n = 0;
  // The open state is written into the statements, not bound: only then can the indexes of open deliveries
  // serve them.
  if (rs_.open("SELECT EXISTS (SELECT 1 FROM 出售记录表 WHERE 订单编号 = ?) OR EXISTS (SELECT 1 FROM 发货日志表 "
               "WHERE 订单编号 = ? AND 状态 = '发货中') AS 有",
               {db_text(order_number), db_text(order_number)}) &&
      !rs_.at_end() && rs_.read_int("有", n))
    found = n;
  rs_.close();
  if (!found) return unexpected(StoreFault::unreadable);
  return *found != 0;
}

namespace {

// The keys of the item that are unused and that no open delivery holds.
constexpr const char* kFreeKeysOfItem =
    "FROM 商品名表, 卡密表 WHERE 商品名表.商品名称 = ? AND 卡密表.是否已使用 = '否' "
    "AND 卡密表.商品名ID = 商品名表.ID AND NOT EXISTS (SELECT 1 FROM 发货日志表 WHERE "
    "发货日志表.卡密ID = 卡密表.ID AND 发货日志表.状态 = '发货中')";

}  // namespace

StoreResult<int> CardKeyStore::unused_keys(const std::string& item_name) {
  if (!ensure_open()) return unexpected(StoreFault::unreadable);
  std::optional<long long> count;
  long long n = 0;
  if (rs_.open(std::string("SELECT COUNT(*) AS 数量 ") + kFreeKeysOfItem, {db_text(item_name)}) && !rs_.at_end() &&
      rs_.read_int("数量", n))
    count = n;
  rs_.close();
  return count_of(count);
}

StoreResult<std::vector<CardKey>> CardKeyStore::pick(const std::string& item_name, int units) {
  std::vector<CardKey> keys;
  if (units < 1) return keys;
  if (!ensure_open()) return unexpected(StoreFault::unreadable);
  bool whole = rs_.open(
      std::string("SELECT 商品名表.ID AS 商品ID, 卡密表.ID AS 卡密ID, 卡密表.帐号 AS 帐号, 卡密表.密码 AS 密码 ") +
          kFreeKeysOfItem + " ORDER BY 卡密表.ID LIMIT ?",
      {db_text(item_name), db_int(units)});
  for (; whole && !rs_.at_end(); rs_.move_next()) {
    whole = read_key(rs_, keys.emplace_back());
  }
  whole = whole && !rs_.failed();
  rs_.close();
  if (!whole) return unexpected(StoreFault::unreadable);
  // Fewer than the units: an order is never shipped short, so none.
  if (static_cast<int>(keys.size()) != units) keys.clear();
  return keys;
}

StoreResult<long long> CardKeyStore::reserve(const std::vector<CardKey>& keys, const std::string& order_number,
                                             const std::string& item_name, const std::string& buyer_nick,
                                             const text::LocalTime& at) {
  if (keys.empty() || !ensure_open() || !db_.begin_transaction()) return unexpected(StoreFault::unwritable);
  if (write_reservation(keys, order_number, item_name, buyer_nick, at)) {
    const long long first = db_.last_insert_id() - static_cast<long long>(keys.size()) + 1;
    if (db_.commit_transaction()) return first;
  }
  db_.rollback_transaction();
  return unexpected(StoreFault::unwritable);
}

bool CardKeyStore::write_reservation(const std::vector<CardKey>& keys, const std::string& order_number,
                                     const std::string& item_name, const std::string& buyer_nick,
                                     const text::LocalTime& at) {
  const std::string started = text::iso_date(at) + " " + text::time_text(at);
  long long first = 0;
  for (size_t unit = 0; unit < keys.size(); ++unit) {
    if (!db_.execute(
            "INSERT INTO 发货日志表 (订单编号, 商品名称, 买家旺旺, 商品名ID, 卡密ID, 状态, 开始时间, 进度, 件序) "
            "VALUES (?, ?, ?, ?, ?, '发货中', ?, '已预留', ?)",
            {db_text(order_number), db_text(item_name), db_text(buyer_nick), db_int(keys[unit].item_id),
             db_int(keys[unit].key_id), db_text(started), db_int(static_cast<long long>(unit))}))
      return false;
    if (unit == 0) first = db_.last_insert_id();
    // The delivery's rows are found by ID - 件序: a gap in the IDs would lose one.
    if (db_.last_insert_id() != first + static_cast<long long>(unit)) return false;
  }
  return true;
}

// The statements below name the delivery by ?1, the ID of its unit 0, and find its rows by ID - 件序; the range
// on ID starts the search at the delivery, not at the journal's first row.

bool CardKeyStore::cancel(long long reservation) {
  constexpr const char* kCancel =
      "UPDATE 发货日志表 SET 状态 = '已取消' WHERE ID >= ?1 AND ID - 件序 = ?1 AND 状态 = '发货中'";
  return ensure_open() && db_.execute(kCancel, {db_int(reservation)});
}

bool CardKeyStore::set_progress(long long reservation, Progress progress) {
  int changed = 0;
  return ensure_open() &&
         db_.execute("UPDATE 发货日志表 SET 进度 = ?2, 消息失败次数 = 0 WHERE ID >= ?1 AND ID - 件序 = ?1",
                     {db_int(reservation), db_text(progress_text(progress))}, &changed) &&
         changed > 0;
}

template <typename Row>
StoreResult<std::vector<Row>> CardKeyStore::read_deliveries(const std::string& sql,
                                                            bool (*read_more)(store::DbRecordset&, Row&)) {
  std::vector<Row> rows;
  if (!ensure_open()) return unexpected(StoreFault::unreadable);
  bool whole = rs_.open(sql);
  for (; whole && !rs_.at_end(); rs_.move_next()) {
    long long id = 0;
    whole = rs_.read_int("发货ID", id);
    if (whole && (rows.empty() || rows.back().id != id)) {
      Row& row = rows.emplace_back();
      whole = read_delivery(rs_, row) && read_more(rs_, row);
    }
    whole = whole && read_key(rs_, rows.back().keys.emplace_back());
  }
  // A list cut short by a failed read would leave deliveries out as if they had ended.
  whole = whole && !rs_.failed();
  rs_.close();
  if (!whole) return unexpected(StoreFault::unreadable);
  return rows;
}

StoreResult<std::vector<OwedMessage>> CardKeyStore::owed_messages() {
  return read_deliveries<OwedMessage>(
      std::string(kDeliveryColumns) +
          ", 消息失败次数 FROM 发货日志表 INDEXED BY 发货日志表_待发消息 "
          "LEFT JOIN 卡密表 ON 卡密表.ID = 发货日志表.卡密ID WHERE 进度 = '待发消息' ORDER BY 发货日志表.ID",
      [](store::DbRecordset& rs, OwedMessage& m) {
        long long failures = 0;
        if (!rs.read_int("消息失败次数", failures)) return false;
        m.failures = static_cast<int>(failures);
        return true;
      });
}

StoreResult<int> CardKeyStore::note_message_failure(long long reservation) {
  if (!ensure_open()) return unexpected(StoreFault::unwritable);
  int changed = 0;
  if (!db_.execute("UPDATE 发货日志表 SET 消息失败次数 = 消息失败次数 + 1 WHERE ID >= ?1 AND ID - 件序 = ?1 "
                   "AND 进度 = '待发消息'",
                   {db_int(reservation)}, &changed) ||
      changed == 0)
    return unexpected(StoreFault::unwritable);
  std::optional<long long> count;
  long long n = 0;
  if (rs_.open("SELECT 消息失败次数 FROM 发货日志表 WHERE ID = ?", {db_int(reservation)}) && !rs_.at_end() &&
      rs_.read_int("消息失败次数", n))
    count = n;
  rs_.close();
  return count_of(count);
}

StoreResult<std::vector<Reservation>> CardKeyStore::open_reservations() {
  // Every pass asks, so only the index of open deliveries is read, never the journal's history.
  return read_deliveries<Reservation>(
      std::string(kDeliveryColumns) +
          ", 进度 FROM 发货日志表 INDEXED BY 发货日志表_发货中订单件 "
          "LEFT JOIN 卡密表 ON 卡密表.ID = 发货日志表.卡密ID WHERE 状态 = '发货中' ORDER BY 发货日志表.ID",
      [](store::DbRecordset& rs, Reservation& r) {
        std::string progress;
        if (!rs.read_text("进度", progress)) return false;
        r.progress = progress_of(progress);
        return true;
      });
}

bool CardKeyStore::record_sale(const std::vector<CardKey>& keys, long long reservation, const std::string& order_number,
                               const std::string& buyer_nick, const text::LocalTime& at) {
  if (keys.empty() || !ensure_open() || !db_.begin_transaction()) return false;
  if (write_sales(keys, reservation, order_number, buyer_nick, at) && db_.commit_transaction()) return true;
  db_.rollback_transaction();
  return false;
}

bool CardKeyStore::write_sales(const std::vector<CardKey>& keys, long long reservation, const std::string& order_number,
                               const std::string& buyer_nick, const text::LocalTime& at) {
  int changed = -1;
  // Exactly one row still unused per key: anything else means a key may already belong to someone else.
  for (const CardKey& key : keys) {
    if (!db_.execute("UPDATE 卡密表 SET 是否已使用 = '是' WHERE 帐号 = ? AND ID = ? AND 是否已使用 = '否'",
                     {db_text(key.account), db_int(key.key_id)}, &changed) ||
        changed != 1)
      return false;
  }
  if (on_step_) on_step_(DeliveryStep::recording);
  for (const CardKey& key : keys) {
    if (!db_.execute("INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID, 发货日期, 发货时间, 卡密ID) "
                     "VALUES (?, ?, '等待买家收货', ?, ?, ?, ?)",
                     {db_text(buyer_nick), db_text(order_number), db_int(key.item_id), db_text(text::iso_date(at)),
                      db_text(text::time_text(at)), db_int(key.key_id)}))
      return false;
  }
  return db_.execute("UPDATE 发货日志表 SET 状态 = '已发货' WHERE ID >= ?1 AND ID - 件序 = ?1 AND 状态 = '发货中'",
                     {db_int(reservation)}, &changed) &&
         changed == static_cast<int>(keys.size());
}

bool note_message_sent_by_hand(store::DbConnection& db, const std::string& order_number) {
  return db.execute("UPDATE 发货日志表 SET 进度 = '消息已发送' WHERE 订单编号 = ? AND 进度 = '待发消息'",
                    {db_text(order_number)});
}

void CardKeyStore::close() {
  rs_.close();
  db_.close();
}

}  // namespace varnel::delivery
