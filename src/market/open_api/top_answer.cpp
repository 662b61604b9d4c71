#include "market/open_api/top_answer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <variant>

namespace varnel::market::open_api {
namespace {

TopError unreadable(std::string why) { return {TopErrorKind::unreadable, 0, std::move(why), {}, {}}; }

std::string text_of(const QJsonValue& value) { return value.toString().toStdString(); }

// The JSON parser reads a number as a double, or as an integer when it is one, and so turns 1e3 into 1000 and
// loses a long id's last digits. Ids are only ever names: their numbers are turned into strings of exactly the
// characters written, before parsing, and judged as text. A quote that is a key's is never escaped, so the keys
// inside a string (a message's content) are left for that string's own parsing.
QByteArray ids_as_text(std::string_view json) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(json.size() + 64));
  size_t copied = 0;
  for (size_t at = json.find('"'); at != std::string_view::npos; at = json.find('"', at + 1)) {
    size_t after = std::string_view::npos;
    for (std::string_view key : {"\"tid\"", "\"oid\"", "\"id\""}) {
      if (json.substr(at, key.size()) == key) after = at + key.size();
    }
    if (after == std::string_view::npos || (at > 0 && json[at - 1] == '\\')) continue;
    size_t value = json.find_first_not_of(" \t\r\n", after);
    if (value == std::string_view::npos || json[value] != ':') continue;
    value = json.find_first_not_of(" \t\r\n", value + 1);
    if (value == std::string_view::npos ||
        !(std::isdigit(static_cast<unsigned char>(json[value])) || json[value] == '-'))
      continue;
    const size_t end = json.find_first_not_of("0123456789+-.eE", value);
    const std::string_view number = json.substr(value, (end == std::string_view::npos ? json.size() : end) - value);
    out.append(json.data() + copied, static_cast<qsizetype>(value - copied));
    out.append('"').append(number.data(), static_cast<qsizetype>(number.size())).append('"');
    copied = value + number.size();
    at = copied - 1;
  }
  out.append(json.data() + copied, static_cast<qsizetype>(json.size() - copied));
  return out;
}

QJsonDocument parse_json(std::string_view json, QJsonParseError* error = nullptr) {
  return QJsonDocument::fromJson(ids_as_text(json), error);
}

bool all_digits(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// An id as written, numbers included (see ids_as_text): 1001.5 is no id, never 1002, another buyer's order.
std::optional<std::string> id_of(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  std::string id = value.toString().toStdString();
  if (!all_digits(id) || id.size() > static_cast<size_t>(kMaxIdDigits) || id.front() == '0') return std::nullopt;
  return id;
}

// A value as the answer wrote it, short, for naming a trade that cannot be read.
std::string shown(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  if (value.isString()) return value.toString().left(kMaxIdDigits + 4).toStdString();
  const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return json.mid(1, json.size() - 2).left(kMaxIdDigits + 4).toStdString();
}

// "<method without 'taobao.', dots as underscores>_response".
QString response_name(std::string_view method) {
  std::string name(method);
  if (name.starts_with("taobao.")) name.erase(0, 7);
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return QString::fromStdString(name + "_response");
}

// The answer's object for `method`, or its error.
std::variant<QJsonObject, TopError> response_object(std::string_view answer, std::string_view method) {
  QJsonParseError parse{};
  const QJsonDocument doc = parse_json(answer, &parse);
  if (parse.error != QJsonParseError::NoError || !doc.isObject()) return unreadable("the answer is not JSON");
  const QJsonObject root = doc.object();
  if (root.value("error_response").isObject()) {
    const QJsonObject e = root.value("error_response").toObject();
    const QJsonValue code = e.value("code");
    if (!code.isDouble()) return unreadable("an error answer without a code");
    return classify_error(code.toInt(), text_of(e.value("msg")), text_of(e.value("sub_code")),
                          text_of(e.value("sub_msg")));
  }
  const QJsonValue body = root.value(response_name(method));
  if (!body.isObject()) return unreadable("no " + response_name(method).toStdString() + " in the answer");
  return body.toObject();
}

// The elements of TOP's wrapped list {"<list>": {"<element>": [...]}}; absent means none.
std::optional<QJsonArray> wrapped_list(const QJsonObject& parent, const char* list, const char* element) {
  const QJsonValue wrapper = parent.value(list);
  if (wrapper.isUndefined() || wrapper.isNull()) return QJsonArray();
  if (!wrapper.isObject()) return std::nullopt;
  const QJsonValue items = wrapper.toObject().value(element);
  if (items.isUndefined()) return QJsonArray();
  if (!items.isArray()) return std::nullopt;
  return items.toArray();
}

std::optional<TopOrder> order_of(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  const std::optional<std::string> oid = id_of(o.value("oid"));
  if (!value.isObject() || !oid || !o.value("num").isDouble()) return std::nullopt;
  return TopOrder{*oid, text_of(o.value("title")), o.value("num").toInt(), text_of(o.value("refund_status"))};
}

// The trade, or why it cannot be read.
std::variant<TopTrade, std::string> trade_of(const QJsonValue& value) {
  if (!value.isObject()) return std::string("不是一笔交易");
  const QJsonObject t = value.toObject();
  const std::optional<std::string> tid = id_of(t.value("tid"));
  if (!tid) return std::string("交易号无效");
  if (!t.value("status").isString()) return std::string("没有交易状态");
  const std::optional<QJsonArray> orders = wrapped_list(t, "orders", "order");
  // Every trade has an order: one without is not an answer to the fields asked for.
  if (!orders || orders->isEmpty()) return std::string("没有子订单");
  TopTrade trade{*tid, text_of(t.value("status")), text_of(t.value("buyer_nick")), text_of(t.value("pay_time")), {}};
  for (const QJsonValue& o : *orders) {
    std::optional<TopOrder> order = order_of(o);
    if (!order) return std::string("子订单无法读取");
    trade.orders.push_back(std::move(*order));
  }
  return trade;
}

std::optional<TopMessage> message_of(const QJsonValue& value) {
  const QJsonObject m = value.toObject();
  const std::optional<std::string> id = id_of(m.value("id"));
  if (!value.isObject() || !id) return std::nullopt;
  TopMessage message{
      *id, text_of(m.value("topic")), text_of(m.value("pub_time")), text_of(m.value("user_nick")), {}, {}, {}};
  const QJsonDocument content = parse_json(m.value("content").toString().toStdString());
  if (content.isObject()) {
    const QJsonValue tid = content.object().value("tid");
    message.tid = id_of(tid).value_or("");
    if (message.tid.empty()) message.unreadable_tid = shown(tid);
    message.buyer_nick = text_of(content.object().value("buyer_nick"));
  }
  return message;
}

template <class T>
TopOutcome<T> failed(TopError error) {
  return {std::nullopt, std::move(error)};
}

}  // namespace

const char* error_kind_name(TopErrorKind kind) {
  switch (kind) {
    case TopErrorKind::auth_expired:
      return "auth_expired";
    case TopErrorKind::call_limit:
      return "call_limit";
    case TopErrorKind::bad_signature:
      return "bad_signature";
    case TopErrorKind::retry_later:
      return "retry_later";
    case TopErrorKind::refused:
      return "refused";
    case TopErrorKind::unreadable:
      return "unreadable";
    case TopErrorKind::no_answer:
      return "no_answer";
  }
  return "unreadable";
}

TopError classify_error(int code, std::string msg, std::string sub_code, std::string sub_msg) {
  TopErrorKind kind = TopErrorKind::refused;
  if (code == 27) {
    kind = TopErrorKind::auth_expired;
  } else if (code == 7) {
    kind = TopErrorKind::call_limit;
  } else if (code == 25) {
    kind = TopErrorKind::bad_signature;
  } else if (sub_code.starts_with("isp.")) {
    kind = TopErrorKind::retry_later;
  }
  return {kind, code, std::move(msg), std::move(sub_code), std::move(sub_msg)};
}

TopOutcome<TradesPage> parse_trades_page(std::string_view answer) {
  auto body = response_object(answer, "taobao.trades.sold.get");
  if (auto* error = std::get_if<TopError>(&body)) return failed<TradesPage>(std::move(*error));
  const QJsonObject& o = std::get<QJsonObject>(body);
  const std::optional<QJsonArray> list = wrapped_list(o, "trades", "trade");
  if (!list) return failed<TradesPage>(unreadable("the trades are not a list"));
  TradesPage page{{}, {}, o.value("has_next").toBool()};
  for (const QJsonValue& t : *list) {
    std::variant<TopTrade, std::string> trade = trade_of(t);
    if (auto* why = std::get_if<std::string>(&trade)) {
      const int position = static_cast<int>(page.trades.size() + page.skipped.size()) + 1;
      page.skipped.push_back({position, shown(t.toObject().value("tid")), std::move(*why)});
      continue;
    }
    page.trades.push_back(std::get<TopTrade>(std::move(trade)));
  }
  return {std::move(page), {}};
}

TopOutcome<TopTrade> parse_fullinfo(std::string_view answer) {
  auto body = response_object(answer, "taobao.trade.fullinfo.get");
  if (auto* error = std::get_if<TopError>(&body)) return failed<TopTrade>(std::move(*error));
  std::variant<TopTrade, std::string> trade = trade_of(std::get<QJsonObject>(body).value("trade"));
  if (auto* why = std::get_if<std::string>(&trade)) return failed<TopTrade>(unreadable(std::move(*why)));
  return {std::get<TopTrade>(std::move(trade)), {}};
}

TopOutcome<std::vector<TopMessage>> parse_messages(std::string_view answer) {
  using Messages = std::vector<TopMessage>;
  auto body = response_object(answer, "taobao.tmc.messages.consume");
  if (auto* error = std::get_if<TopError>(&body)) return failed<Messages>(std::move(*error));
  const std::optional<QJsonArray> list = wrapped_list(std::get<QJsonObject>(body), "messages", "tmc_message");
  if (!list) return failed<Messages>(unreadable("the messages are not a list"));
  Messages messages;
  for (const QJsonValue& m : *list) {
    std::optional<TopMessage> message = message_of(m);
    if (!message) return failed<Messages>(unreadable("a message without an id"));
    messages.push_back(std::move(*message));
  }
  return {std::move(messages), {}};
}

TopOutcome<bool> parse_success(std::string_view answer, std::string_view method) {
  auto body = response_object(answer, method);
  if (auto* error = std::get_if<TopError>(&body)) return failed<bool>(std::move(*error));
  QJsonObject o = std::get<QJsonObject>(body);
  if (method == "taobao.logistics.dummy.send") o = o.value("shipping").toObject();
  const QJsonValue success = o.value("is_success");
  if (!success.isBool()) return failed<bool>(unreadable("no is_success in the answer"));
  return {success.toBool(), {}};
}

}  // namespace varnel::market::open_api
