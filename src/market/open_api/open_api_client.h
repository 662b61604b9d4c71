#pragma once
// The open platform's calls the delivery needs, one function each, over the project's HTTP engine.
// A call that fails writes one line to the log sink: the method and its error code, never the secret, the
// session or the signature. One that succeeds writes none.
//
// Synchronous like the HTTP engine: run it on a worker thread. One client serves one thread at a time.
// Every call is bounded: kConnectMs to connect, and as long without a byte moving; kWholeCallMs in all (or the
// timing's own figures where they are shorter). The exit flag ends a query at once; a shipment once asked for
// is never cut by it, only by its time limits.

#include "base/log_sink.h"
#include "base/timing.h"
#include "market/open_api/top_answer.h"
#include "market/open_api/top_request.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace varnel::market::open_api {

inline constexpr const char* kGateway = "https://eco.taobao.com/router/rest";
inline constexpr const char* kTradeBuyerPayTopic = "taobao_trade_TradeBuyerPay";

struct OpenApiConfig {
  std::string gateway = kGateway;
  TopCredentials credentials;
  SignMethod sign_method = SignMethod::hmac_sha256;
  std::string ca_file;  // trusted authorities for https instead of the system's; empty: the system's
};

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// The platform answers in well under a second: a call that takes far longer is given up, so that one trade
// the platform keeps silent about never holds the others back for long.
inline constexpr int kConnectMs = 5000;
inline constexpr int kWholeCallMs = 10000;

class OpenApiClient {
 public:
  // `cancel`, when set and true, ends any query at once and keeps every later call from starting.
  OpenApiClient(OpenApiConfig config, Timing timing, LogSink log, WallClock clock,
                const std::atomic<bool>* cancel = nullptr);

  // Every trade waiting for the seller to ship, over the pages of taobao.trades.sold.get up to kMaxPages, with
  // those that could not be read; has_next when the platform listed more than that.
  TopOutcome<TradesPage> waiting_trades();
  TopOutcome<TopTrade> trade(const std::string& tid);
  // taobao.logistics.dummy.send: true when the platform shipped the trade.
  TopOutcome<bool> dummy_send(const std::string& tid);
  // taobao.tmc.user.permit for the trade payment topic, once for the seller.
  TopOutcome<bool> permit_messages();
  TopOutcome<std::vector<TopMessage>> consume_messages(int quantity);
  TopOutcome<bool> confirm_messages(const std::vector<std::string>& ids);

  static constexpr int kPageSize = 100;
  // 5,000 trades waiting at once is more than a shop of card keys ever has: a platform that lists more is
  // not read further (each page costs a call of the day's allowance).
  static constexpr int kMaxPages = 50;

 private:
  template <class T, class Parse>
  TopOutcome<T> call(const std::string& method, const TopParams& params, Parse parse, bool may_cancel = true);
  void log_error(const std::string& method, const TopError& error);

  OpenApiConfig config_;
  Timing timing_;
  LogSink log_;
  WallClock clock_;
  const std::atomic<bool>* cancel_;
};

}  // namespace varnel::market::open_api
