#include "market/open_api/open_api_client.h"

#include "market/http_engine.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace varnel::market::open_api {
namespace {

constexpr const char* kTradeFields =
    "tid,status,buyer_nick,pay_time,orders.oid,orders.title,orders.num,orders.refund_status";

std::string joined(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) {
    if (!text.empty()) text += ',';
    text += id;
  }
  return text;
}

}  // namespace

OpenApiClient::OpenApiClient(OpenApiConfig config, Timing timing, LogSink log, WallClock clock,
                             const std::atomic<bool>* cancel)
    : config_(std::move(config)), timing_(timing), log_(std::move(log)), clock_(std::move(clock)), cancel_(cancel) {
  timing_.http_timeout_ms = std::min(timing_.http_timeout_ms, kConnectMs);
  timing_.http_total_ms = std::min(timing_.http_total_ms, kWholeCallMs);
}

template <class T, class Parse>
TopOutcome<T> OpenApiClient::call(const std::string& method, const TopParams& params, Parse parse, bool may_cancel) {
  if (may_cancel && cancel_ && cancel_->load())
    return {std::nullopt, {TopErrorKind::no_answer, 0, "not asked: exit", {}, {}}};
  HttpOptions options;
  options.method = "POST";
  options.body = form_body(signed_params(method, params, config_.credentials, config_.sign_method, clock_()));
  options.ca_file = config_.ca_file;
  bool complete = false;
  options.complete = &complete;
  // A signed call goes to the configured gateway only: a redirect is not followed (it would carry the
  // session elsewhere) and fails the call.
  if (may_cancel) options.cancel = cancel_;
  long status = 0;
  options.status = &status;
  const std::string answer = http_request(config_.gateway, options, timing_);
  TopOutcome<T> outcome;
  if (!complete) {
    outcome.error = {TopErrorKind::no_answer, 0, "no answer from the open platform", {}, {}};
  } else if (status >= 300 && status <= 399) {
    outcome.error = {TopErrorKind::unreadable, 0, "redirect HTTP " + std::to_string(status) + " not followed", {}, {}};
  } else if (status != 200) {
    // A gateway in trouble may say anything in its body; only the platform's own answers count.
    outcome.error = {TopErrorKind::unreadable, 0, "HTTP " + std::to_string(status), {}, {}};
  } else {
    outcome = parse(answer);
  }
  // A call that succeeds is the usual case, thousands a day: only a failure is worth a line.
  if (!outcome.ok()) log_error(method, outcome.error);
  return outcome;
}

void OpenApiClient::log_error(const std::string& method, const TopError& error) {
  if (!log_) return;
  std::string line = "开放平台 " + method + ": " + error_kind_name(error.kind);
  if (error.code != 0) line += " " + std::to_string(error.code);
  if (!error.sub_code.empty()) line += " " + error.sub_code;
  // Our own words for what could not be read; the platform's messages stay out of the log.
  if (error.kind == TopErrorKind::unreadable) line += " (" + error.msg + ")";
  log_(line);
}

TopOutcome<TradesPage> OpenApiClient::waiting_trades() {
  TradesPage waiting;
  std::set<std::string> seen;
  for (int page_no = 1; page_no <= kMaxPages; ++page_no) {
    const TopParams params = {{"status", "WAIT_SELLER_SEND_GOODS"},
                              {"fields", kTradeFields},
                              {"page_no", std::to_string(page_no)},
                              {"page_size", std::to_string(kPageSize)},
                              {"use_has_next", "true"}};
    TopOutcome<TradesPage> page = call<TradesPage>("taobao.trades.sold.get", params, parse_trades_page);
    if (!page.ok()) return {std::nullopt, std::move(page.error)};
    // A trade that moves between pages while they are read would come twice.
    for (TopTrade& trade : page.value->trades) {
      if (seen.insert(trade.tid).second) waiting.trades.push_back(std::move(trade));
    }
    std::ranges::move(page.value->skipped, std::back_inserter(waiting.skipped));
    if (!page.value->has_next) return {std::move(waiting), {}};
  }
  waiting.has_next = true;
  return {std::move(waiting), {}};
}

TopOutcome<TopTrade> OpenApiClient::trade(const std::string& tid) {
  return call<TopTrade>("taobao.trade.fullinfo.get", {{"tid", tid}, {"fields", kTradeFields}}, parse_fullinfo);
}

TopOutcome<bool> OpenApiClient::dummy_send(const std::string& tid) {
  const std::string method = "taobao.logistics.dummy.send";
  return call<bool>(
      method, {{"tid", tid}}, [&](std::string_view a) { return parse_success(a, method); }, false);
}

TopOutcome<bool> OpenApiClient::permit_messages() {
  const std::string method = "taobao.tmc.user.permit";
  return call<bool>(method, {{"topics", kTradeBuyerPayTopic}},
                    [&](std::string_view a) { return parse_success(a, method); });
}

TopOutcome<std::vector<TopMessage>> OpenApiClient::consume_messages(int quantity) {
  return call<std::vector<TopMessage>>("taobao.tmc.messages.consume", {{"quantity", std::to_string(quantity)}},
                                       parse_messages);
}

TopOutcome<bool> OpenApiClient::confirm_messages(const std::vector<std::string>& ids) {
  const std::string method = "taobao.tmc.messages.confirm";
  return call<bool>(method, {{"s_message_ids", joined(ids)}},
                    [&](std::string_view a) { return parse_success(a, method); });
}

}  // namespace varnel::market::open_api
