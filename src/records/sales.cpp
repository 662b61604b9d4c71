#include "records/sales.h"

#include <QDate>
#include <charconv>
#include <cstdio>
#include <map>

#include "store/db_recordset.h"

namespace varnel::records {
namespace {

constexpr const char* kSalesFrom = " from 商品名表,出售记录表 where ";
constexpr const char* kJoinItem = "出售记录表.商品名ID=商品名表.ID";

bool ranged(const SalesSearch& search) { return search.from && search.to; }

// The search's condition and its values; nothing when the column is not one the combo offers.
std::optional<std::string> condition(const SalesSearch& search, store::DbParams& params) {
  std::string where;
  if (!search.text.empty()) {
    if (search.column != kSearchByOrder && search.column != kSearchByBuyer) return std::nullopt;
    where += "出售记录表." + search.column + "=?";
    params.push_back(store::db_text(search.text));
  }
  if (ranged(search)) {
    // ISO dates compare as text, so the range is read off the date index.
    if (!where.empty()) where += " and ";
    where += "出售记录表.发货日期>=? and 出售记录表.发货日期<=?";
    params.push_back(store::db_text(*search.from));
    params.push_back(store::db_text(*search.to));
  }
  return where.empty() ? std::string(kJoinItem) : "(" + where + ") and " + kJoinItem;
}

// A day range is listed by delivery day, then in the order recorded: the date index returns that order, so
// any page of the range is a seek away, where the order recorded alone would sort the whole range first.
// Sales are recorded as they are delivered, so the two orders agree unless the clock was set back.
std::string order_of(const SalesSearch& search) {
  return ranged(search) ? " order by 出售记录表.发货日期,出售记录表.ID" : " order by 出售记录表.ID";
}

// "2026-12-11" as the date text "2026年12月11日"; another form stays as it is.
std::string written_date(const std::string& iso) {
  const QDate date = QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
  if (!date.isValid()) return iso;
  return text::date_text({date.year(), date.month(), date.day()});
}

// A cell a spreadsheet would read as a formula (a buyer chooses the nick) starts with ' instead, the usual
// mark of text there.
std::string inert_cell(const std::string& field) {
  if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos) return field;
  return "'" + field;
}

void write_field(std::string& line, const std::string& raw) {
  const std::string field = inert_cell(raw);
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    line += field;
    return;
  }
  line += '"';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

SalesListing list_sales(store::DbRecordset& rs, const SalesSearch& search, int page) {
  SalesListing listing;
  store::DbParams params;
  const std::optional<std::string> where = condition(search, params);
  if (!where ||
      !rs.open_paged(std::string("select 出售记录表.ID as ID,出售记录表.发货日期 as 发货日期,商品名表."
                                 "商品名称,出售记录表.订单编号,出售记录表.买家旺旺") +
                         kSalesFrom + *where + order_of(search),
                     params,
                     ranged(search) ? std::vector<std::string>{"发货日期", "ID"} : std::vector<std::string>{"ID"})) {
    rs.close();
    return listing;
  }
  listing.found = rs.record_count();
  listing.shown.page = rs.go_to_page(page);
  listing.shown.page_count = rs.page_count();
  const int size = rs.page_size();
  for (int i = 0; i < size && rs.is_open() && !rs.at_end(); ++i) {
    SaleRow row;
    rs.read_text("商品名称", row.item_name);
    rs.read_text("订单编号", row.order_number);
    rs.read_text("买家旺旺", row.buyer);
    if (row.order_number.empty()) break;
    listing.rows.push_back(std::move(row));
    rs.move_next();
  }
  rs.close();
  return listing;
}

namespace {

// The card key of each row from the current one on.
void read_keys(store::DbRecordset& rs, SaleDetails& details) {
  for (; !rs.at_end(); rs.move_next()) {
    delivery::CardKey key;
    rs.read_text("帐号", key.account);
    rs.read_text("密码", key.password);
    const char* line = details.keys.empty() ? "" : "\n";
    details.account += line + key.account;
    details.password += line + key.password;
    details.keys.push_back(std::move(key));
  }
}

}  // namespace

SaleDetails sale_details(store::DbRecordset& rs, const std::string& order_number) {
  SaleDetails details;
  std::string key_id;
  if (rs.open("select 卡密ID from 出售记录表 where 订单编号=? order by ID", {store::db_text(order_number)})) {
    if (!rs.at_end()) rs.read_text("卡密ID", key_id);
    rs.close();
  }
  const bool has_key = !key_id.empty();
  const std::string sql =
      has_key ? "select 商品名表.商品名称,卡密表.帐号,卡密表.密码,出售记录表.* from 商品名表,卡密表,出售记录表 where "
                "(出售记录表.订单编号=?) and 出售记录表.商品名ID=商品名表.ID and 出售记录表.卡密ID=卡密表.ID order by "
                "出售记录表.ID"
              : "select 商品名表.商品名称,出售记录表.* from 商品名表,出售记录表 where (出售记录表.订单编号=?) and "
                "出售记录表.商品名ID=商品名表.ID order by 出售记录表.ID";
  if (rs.open(sql, {store::db_text(order_number)}) && !rs.at_end()) {
    rs.read_text("商品名称", details.item_name);
    rs.read_text("买家旺旺", details.buyer);
    rs.read_text("状态", details.state);
    if (has_key) {
      std::string date;
      std::string time;
      rs.read_text("发货日期", date);
      rs.read_text("发货时间", time);
      details.delivered = written_date(date) + time;
      details.has_card_key = true;
      read_keys(rs, details);
    }
  }
  rs.close();
  if (!has_key) {
    details.account = details.password = kNotDeliveredBySystem;
    details.delivered = std::string(kNotDeliveredBySystem) + kNotDeliveredBySystem;
  }
  return details;
}

std::optional<std::vector<DayCount>> sales_per_day(store::DbRecordset& rs, const text::LocalTime& today, int days) {
  const QDate last(today.year, today.month, today.day);
  const QDate first = last.addDays(1 - days);
  const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate).toStdString(); };
  if (!rs.open("select 发货日期 as 日期, count(*) as 数量 from 出售记录表 where 发货日期>=? and 发货日期<=? group by "
               "发货日期",
               {store::db_text(iso(first)), store::db_text(iso(last))}))
    return std::nullopt;
  std::map<std::string, int> counted;
  for (; !rs.at_end(); rs.move_next()) {
    std::string day;
    long long n = 0;
    rs.read_text("日期", day);
    rs.read_int("数量", n);
    counted[day] = static_cast<int>(n);
  }
  rs.close();
  std::vector<DayCount> result;
  for (QDate d = first; d <= last; d = d.addDays(1)) {
    const std::string day = iso(d);
    const auto found = counted.find(day);
    result.push_back({day, found == counted.end() ? 0 : found->second});
  }
  return result;
}

std::string clock_time(const std::string& time_text) {
  int parts[3] = {0, 0, 0};
  const char* units[3] = {"时", "分", "秒"};
  const char* p = time_text.data();
  const char* end = p + time_text.size();
  for (int i = 0; i < 3; ++i) {
    auto [next, ec] = std::from_chars(p, end, parts[i]);
    const std::string_view unit(units[i]);
    if (ec != std::errc() || next == p || std::string_view(next, end - next).substr(0, unit.size()) != unit ||
        parts[i] < 0 || parts[i] > 99)
      return time_text;
    p = next + unit.size();
  }
  if (p != end) return time_text;
  char out[9];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", parts[0], parts[1], parts[2]);
  return out;
}

std::optional<long long> export_sales(store::DbRecordset& rs, const SalesSearch& search, std::ostream& out) {
  store::DbParams params;
  const std::optional<std::string> where = condition(search, params);
  // The card key's account only: its password is not written out.
  if (!where || !rs.open(std::string("select 出售记录表.订单编号,商品名表.商品名称,出售记录表.买家旺旺,出售记录表."
                                     "发货日期,出售记录表.发货时间,出售记录表.状态,卡密表.帐号") +
                             " from 商品名表,出售记录表 left join 卡密表 on 出售记录表.卡密ID=卡密表.ID where " +
                             *where + order_of(search),
                         params))
    return std::nullopt;
  std::string line = "\xEF\xBB\xBF订单编号,商品名称,买家旺旺,发货日期,发货时间,状态,卡密帐号\r\n";
  out << line;
  long long count = 0;
  static const char* const columns[] = {"订单编号", "商品名称", "买家旺旺", "发货日期", "发货时间", "状态", "帐号"};
  std::string field;
  for (; !rs.at_end(); rs.move_next()) {
    line.clear();
    for (int i = 0; i < 7; ++i) {
      field.clear();
      rs.read_text(columns[i], field);
      if (i > 0) line += ',';
      write_field(line, i == 4 ? clock_time(field) : field);
    }
    line += "\r\n";
    out << line;
    ++count;
  }
  rs.close();
  if (!out) return std::nullopt;
  return count;
}

}  // namespace varnel::records
