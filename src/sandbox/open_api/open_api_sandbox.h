#pragma once
// The simulated open platform: a real HTTP server on 127.0.0.1 whose gateway (/router/rest) checks every
// request as the platform does (signature, common parameters, timestamp, app key, session) in front of
// one seller's shop. Tests and the sandbox mode pay orders, refund them and provoke the platform's
// errors at any time. Thread-safe.

#include "sandbox/open_api/sim_top_shop.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varnel::sandbox {
class LoopbackServer;
}  // namespace varnel::sandbox

namespace varnel::sandbox::open_api {

struct OpenApiSandboxConfig {
  std::string app_key = "23000001";
  std::string secret = "sandbox-app-secret";
  std::string session = "sandbox-seller-session";
  std::string seller_nick = "模拟卖家";
  std::chrono::milliseconds redelivery_delay{60000};
  std::chrono::seconds timestamp_tolerance{300};
  std::int64_t first_tid = 4100000000000000001;  // beyond a double's exact integers, as real tids are
};

class OpenApiSandbox {
 public:
  // Starts serving on a free port; running() tells whether that worked.
  explicit OpenApiSandbox(OpenApiSandboxConfig config = {}, SimClock clock = std::chrono::system_clock::now);
  ~OpenApiSandbox();
  OpenApiSandbox(const OpenApiSandbox&) = delete;
  OpenApiSandbox& operator=(const OpenApiSandbox&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:<port>/router/rest"
  std::string gateway() const;
  const OpenApiSandboxConfig& config() const { return config_; }

  std::string pay(const std::string& buyer_nick, const std::vector<SimItem>& items) {
    return shop_.pay(buyer_nick, items);
  }
  bool refund(const std::string& tid, size_t order, const std::string& refund_status = "WAIT_SELLER_AGREE") {
    return shop_.refund(tid, order, refund_status);
  }
  // The trade as the shop holds it: its payment and shipment times are the simulator's clock.
  std::optional<SimTrade> trade(const std::string& tid) const { return shop_.trade(tid); }
  std::vector<std::string> shipped() const { return shop_.shipped(); }
  size_t queued_messages() const { return shop_.queued_messages(); }
  ShippingReport shipping_report() const { return shop_.shipping_report(); }

  // From now on the seller's session is answered with 27.
  void expire_session();
  // Lets `calls` more calls through, then answers 7 until the limit is lifted (nothing).
  void set_call_limit(std::optional<int> calls);
  // The next `calls` calls fail with an isp.* fault.
  void inject_isp_fault(int calls);

  // The platform's faults as seen from outside:
  // `taobao.logistics.dummy.send` for the trade is not carried out and not answered: the request is held for
  // kSilence (or until the simulator stops), then gets a bare 504;
  void silence_shipping(const std::string& tid);
  // every page of `taobao.trades.sold.get` says there is another;
  void set_endless_listing(bool endless);
  // every call is refused with code 15 and this isv.* sub-code until it is lifted (nothing).
  void set_lasting_refusal(std::optional<std::string> sub_code);

  // Called on the server's thread once a call has been answered and before the answer goes out, so a test can
  // act at the instant the platform has done its part (kill the caller, for one).
  void set_before_reply(std::function<void(const CallParams&)> hook);

  // Changes an answer before it goes out: a platform that answers badly.
  void set_rewrite_answer(std::function<void(const CallParams&, std::string& answer)> rewrite);

  // The parameters of the most recent requests (up to kKeptCalls) that reached the gateway, oldest first.
  std::vector<CallParams> calls() const;
  static constexpr size_t kKeptCalls = 10000;
  static constexpr std::chrono::seconds kSilence{120};

 private:
  void record(const CallParams& params);
  std::string handle(const CallParams& params);
  // Holds a silenced shipping call until the simulator stops; false for any other call.
  bool held_silent(const CallParams& params);
  std::optional<GatewayError> check_session_and_faults(const CallParams& params);

  const OpenApiSandboxConfig config_;
  const SimClock clock_;
  SimTopShop shop_;
  std::unique_ptr<LoopbackServer> server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  bool session_expired_ = false;
  std::optional<int> calls_left_;
  int isp_faults_ = 0;
  std::set<std::string> silenced_;
  std::optional<std::string> lasting_refusal_;
  bool stopping_ = false;
  std::condition_variable stop_;
  std::vector<CallParams> calls_;
  std::function<void(const CallParams&)> before_reply_;
  std::function<void(const CallParams&, std::string&)> rewrite_answer_;
};

}  // namespace varnel::sandbox::open_api
