#pragma once
// The open platform's calls the delivery needs, one function each, over the project's HTTP engine.
// Each call writes one line to the log sink: the method and its outcome or error code, never the secret,
// the session or the signature.
//
// Synchronous like the HTTP engine: run it on a worker thread. One client serves one thread at a time.

#include "base/log_sink.h"
#include "base/timing.h"
#include "market/open_api/top_answer.h"
#include "market/open_api/top_request.h"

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

class OpenApiClient {
 public:
  OpenApiClient(OpenApiConfig config, Timing timing, LogSink log, WallClock clock);

  // Every trade waiting for the seller to ship, over all pages of taobao.trades.sold.get, with those that
  // could not be read.
  TopOutcome<TradesPage> waiting_trades();
  TopOutcome<TopTrade> trade(const std::string& tid);
  // taobao.logistics.dummy.send: true when the platform shipped the trade.
  TopOutcome<bool> dummy_send(const std::string& tid);
  // taobao.tmc.user.permit for the trade payment topic, once for the seller.
  TopOutcome<bool> permit_messages();
  TopOutcome<std::vector<TopMessage>> consume_messages(int quantity);
  TopOutcome<bool> confirm_messages(const std::vector<std::string>& ids);

  static constexpr int kPageSize = 100;
  // A platform that keeps saying has_next beyond this many pages is not believed.
  static constexpr int kMaxPages = 500;

 private:
  template <class T, class Parse>
  TopOutcome<T> call(const std::string& method, const TopParams& params, Parse parse);
  void log_outcome(const std::string& method, const TopError* error);

  OpenApiConfig config_;
  Timing timing_;
  LogSink log_;
  WallClock clock_;
};

}  // namespace varnel::market::open_api
