#include "sandbox/open_api/sim_top_shop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <ctime>
#include <set>

#include "text/date_text.h"

namespace varnel::sandbox::open_api {
namespace {

using std::chrono::system_clock;

std::string platform_time(system_clock::time_point t) {
  const std::time_t beijing = system_clock::to_time_t(t) + 8 * 3600;
  const std::tm parts = text::utc_tm(beijing);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string json_text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

std::string response(const std::string& method, QJsonObject body) {
  std::string name = method.substr(7);  // every known method starts with "taobao."
  std::replace(name.begin(), name.end(), '.', '_');
  return json_text(QJsonObject{{q(name + "_response"), body}});
}

std::string argument_error(int code, const char* what, const std::string& name) {
  return error_answer({code, std::string(what) + name, {}, {}});
}

std::string business_error(const char* sub_code, const char* sub_msg) {
  return error_answer({15, "Remote service error", sub_code, sub_msg});
}

// The named parameter, or nothing when it is absent or empty.
std::optional<std::string> param(const CallParams& params, const char* name) {
  const auto it = params.find(name);
  if (it == params.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// A whole number in [low, high], or nothing.
std::optional<long long> bounded(const std::string& text, long long low, long long high) {
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const long long n = std::stoll(text);
  if (n < low || n > high) return std::nullopt;
  return n;
}

std::set<std::string> field_set(const std::string& fields) {
  std::set<std::string> out;
  size_t at = 0;
  while (at <= fields.size()) {
    size_t comma = fields.find(',', at);
    if (comma == std::string::npos) comma = fields.size();
    out.insert(fields.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

// Only the fields asked for, as the platform answers; orders are asked as "orders" or "orders.<field>".
QJsonObject trade_json(const SimTrade& t, const std::set<std::string>& fields) {
  const auto asked = [&](const std::string& name) { return fields.count(name) > 0; };
  QJsonObject trade;
  const std::pair<const char*, QJsonValue> values[] = {{"tid", static_cast<qint64>(std::stoll(t.tid))},
                                                       {"status", q(t.status)},
                                                       {"buyer_nick", q(t.buyer_nick)},
                                                       {"pay_time", q(platform_time(t.paid))}};
  for (const auto& [name, value] : values) {
    if (asked(name)) trade.insert(name, value);
  }
  QJsonArray orders;
  for (const SimOrder& o : t.orders) {
    QJsonObject order;
    const std::pair<const char*, QJsonValue> order_values[] = {{"oid", static_cast<qint64>(std::stoll(o.oid))},
                                                               {"title", q(o.title)},
                                                               {"num", o.num},
                                                               {"refund_status", q(o.refund_status)}};
    for (const auto& [name, value] : order_values) {
      if (asked("orders") || asked(std::string("orders.") + name)) order.insert(name, value);
    }
    if (!order.isEmpty()) orders.append(order);
  }
  if (!orders.isEmpty()) trade.insert("orders", QJsonObject{{"order", orders}});
  return trade;
}

}  // namespace

SimTopShop::SimTopShop(std::string seller_nick, std::chrono::milliseconds redelivery_delay, SimClock clock,
                       std::int64_t first_tid)
    : seller_nick_(std::move(seller_nick)),
      redelivery_delay_(redelivery_delay),
      clock_(std::move(clock)),
      next_tid_(first_tid) {}

std::string SimTopShop::pay(const std::string& buyer_nick, const std::vector<SimItem>& items) {
  std::lock_guard lock(mutex_);
  SimTrade trade;
  trade.tid = std::to_string(next_tid_);
  next_tid_ += 1000;
  trade.buyer_nick = buyer_nick;
  trade.paid = clock_();
  for (size_t i = 0; i < items.size(); ++i)
    trade.orders.push_back({std::to_string(std::stoll(trade.tid) + 1 + static_cast<long long>(i)), items[i].title,
                            items[i].num, "NO_REFUND"});
  if (permitted_) {
    const QJsonObject content{{"tid", static_cast<qint64>(std::stoll(trade.tid))},
                              {"buyer_nick", q(buyer_nick)},
                              {"seller_nick", q(seller_nick_)},
                              {"status", q(trade.status)}};
    messages_.push_back({next_message_id_++, json_text(content), trade.paid, trade.paid});
  }
  trades_.push_back(trade);
  return trade.tid;
}

bool SimTopShop::refund(const std::string& tid, size_t order, const std::string& refund_status) {
  std::lock_guard lock(mutex_);
  SimTrade* trade = find(tid);
  if (!trade || order >= trade->orders.size()) return false;
  trade->orders[order].refund_status = refund_status;
  if (std::all_of(trade->orders.begin(), trade->orders.end(),
                  [](const SimOrder& o) { return o.refund_status == "SUCCESS"; }))
    trade->status = "TRADE_CLOSED";
  return true;
}

std::optional<SimTrade> SimTopShop::trade(const std::string& tid) const {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(trades_.begin(), trades_.end(), [&](const SimTrade& t) { return t.tid == tid; });
  if (it == trades_.end()) return std::nullopt;
  return *it;
}

std::vector<std::string> SimTopShop::shipped() const {
  std::lock_guard lock(mutex_);
  return shipped_;
}

ShippingReport SimTopShop::shipping_report() const {
  std::lock_guard lock(mutex_);
  auto seconds = [](std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
  };
  std::vector<ShipmentTimes> times;
  for (const std::string& tid : shipped_) {
    const auto trade = std::find_if(trades_.begin(), trades_.end(), [&](const SimTrade& t) { return t.tid == tid; });
    if (trade == trades_.end() || !trade->shipped) continue;
    times.push_back({seconds(trade->paid), trade - trades_.begin(), seconds(*trade->shipped)});
  }
  return sandbox::shipping_report(times);
}

void SimTopShop::set_endless_listing(bool endless) {
  std::lock_guard lock(mutex_);
  endless_listing_ = endless;
}

size_t SimTopShop::queued_messages() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

SimTrade* SimTopShop::find(const std::string& tid) {
  const auto it = std::find_if(trades_.begin(), trades_.end(), [&](const SimTrade& t) { return t.tid == tid; });
  return it == trades_.end() ? nullptr : &*it;
}

std::string SimTopShop::answer(const CallParams& params) {
  const std::string method = params.at("method");
  std::lock_guard lock(mutex_);
  if (method == "taobao.trades.sold.get") return trades_sold_get(params);
  if (method == "taobao.trade.fullinfo.get") return fullinfo_get(params);
  if (method == "taobao.logistics.dummy.send") return dummy_send(params);
  if (method == "taobao.tmc.user.permit") return permit();
  if (method == "taobao.tmc.messages.consume") return consume(params);
  if (method == "taobao.tmc.messages.confirm") return confirm(params);
  return error_answer({22, "Invalid method", {}, {}});
}

std::string SimTopShop::trades_sold_get(const CallParams& params) const {
  const std::optional<std::string> fields = param(params, "fields");
  if (!fields) return argument_error(40, "Missing required arguments:", "fields");
  const auto page_no = bounded(param(params, "page_no").value_or("1"), 1, 1000000);
  if (!page_no) return argument_error(41, "Invalid arguments:", "page_no");
  const auto page_size = bounded(param(params, "page_size").value_or("40"), 1, 100);
  if (!page_size) return argument_error(41, "Invalid arguments:", "page_size");
  const std::optional<std::string> status = param(params, "status");
  // Newest payment first, as the platform lists them.
  std::vector<const SimTrade*> listed;
  for (auto it = trades_.rbegin(); it != trades_.rend(); ++it) {
    if (!status || it->status == *status) listed.push_back(&*it);
  }
  const size_t first = static_cast<size_t>((*page_no - 1) * *page_size);
  const size_t end = std::min(listed.size(), first + static_cast<size_t>(*page_size));
  QJsonArray page;
  for (size_t i = first; i < end; ++i) page.append(trade_json(*listed[i], field_set(*fields)));
  QJsonObject body;
  if (param(params, "use_has_next") == "true") {
    body.insert("has_next", endless_listing_ || end < listed.size());
  } else {
    body.insert("total_results", static_cast<qint64>(listed.size()));
  }
  if (!page.isEmpty()) body.insert("trades", QJsonObject{{"trade", page}});
  return response("taobao.trades.sold.get", body);
}

std::string SimTopShop::fullinfo_get(const CallParams& params) const {
  const std::optional<std::string> fields = param(params, "fields");
  if (!fields) return argument_error(40, "Missing required arguments:", "fields");
  const std::optional<std::string> tid = param(params, "tid");
  if (!tid) return argument_error(40, "Missing required arguments:", "tid");
  const auto it = std::find_if(trades_.begin(), trades_.end(), [&](const SimTrade& t) { return t.tid == *tid; });
  if (it == trades_.end()) return business_error("isv.trade-not-exist", "交易不存在");
  return response("taobao.trade.fullinfo.get", QJsonObject{{"trade", trade_json(*it, field_set(*fields))}});
}

std::string SimTopShop::dummy_send(const CallParams& params) {
  const std::optional<std::string> tid = param(params, "tid");
  if (!tid) return argument_error(40, "Missing required arguments:", "tid");
  SimTrade* trade = find(*tid);
  if (!trade) return business_error("isv.logistics-dummy-service-error", "交易不存在");
  if (trade->status != "WAIT_SELLER_SEND_GOODS")
    return business_error("isv.logistics-dummy-service-error", "交易状态不是等待卖家发货");
  if (std::any_of(trade->orders.begin(), trade->orders.end(),
                  [](const SimOrder& o) { return o.refund_status != "NO_REFUND"; }))
    return business_error("isv.logistics-dummy-service-error", "交易有退款，不能发货");
  trade->status = "WAIT_BUYER_CONFIRM_GOODS";
  trade->shipped = clock_();
  shipped_.push_back(trade->tid);
  return response("taobao.logistics.dummy.send", QJsonObject{{"shipping", QJsonObject{{"is_success", true}}}});
}

std::string SimTopShop::permit() {
  permitted_ = true;
  return response("taobao.tmc.user.permit", QJsonObject{{"is_success", true}});
}

std::string SimTopShop::consume(const CallParams& params) {
  const auto quantity = bounded(param(params, "quantity").value_or("100"), 1, 200);
  if (!quantity) return argument_error(41, "Invalid arguments:", "quantity");
  const auto now = clock_();
  QJsonArray handed;
  for (Message& m : messages_) {
    if (handed.size() == *quantity) break;
    if (m.due > now) continue;
    // Not confirmed within the delay, it is handed out again.
    m.due = now + redelivery_delay_;
    handed.append(QJsonObject{{"id", static_cast<qint64>(m.id)},
                              {"topic", "taobao_trade_TradeBuyerPay"},
                              {"content", q(m.content)},
                              {"pub_time", q(platform_time(m.published))},
                              {"user_nick", q(seller_nick_)}});
  }
  QJsonObject body;
  if (!handed.isEmpty()) body.insert("messages", QJsonObject{{"tmc_message", handed}});
  return response("taobao.tmc.messages.consume", body);
}

std::string SimTopShop::confirm(const CallParams& params) {
  const std::optional<std::string> ids = param(params, "s_message_ids");
  if (!ids) return argument_error(40, "Missing required arguments:", "s_message_ids");
  const std::set<std::string> confirmed = field_set(*ids);
  std::erase_if(messages_, [&](const Message& m) { return confirmed.count(std::to_string(m.id)) > 0; });
  return response("taobao.tmc.messages.confirm", QJsonObject{{"is_success", true}});
}

}  // namespace varnel::sandbox::open_api
