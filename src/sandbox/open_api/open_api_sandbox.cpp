#include "sandbox/open_api/open_api_sandbox.h"

#include "sandbox/market/form_text.h"

#include "sandbox/market/loopback_server.h"

namespace varnel::sandbox::open_api {

OpenApiSandbox::OpenApiSandbox(OpenApiSandboxConfig config, SimClock clock)
    : config_(std::move(config)),
      clock_(std::move(clock)),
      shop_(config_.seller_nick, config_.redelivery_delay, clock_, config_.first_tid),
      server_(std::make_unique<LoopbackServer>()) {
  server_->http().Post("/router/rest", [this](const httplib::Request& req, httplib::Response& res) {
    // The platform takes the parameters from the query and the form body alike.
    const size_t q = req.target.find('?');
    CallParams params = parse_form(req.body);
    if (q != std::string::npos) params.merge(parse_form(std::string_view(req.target).substr(q + 1)));
    record(params);
    if (held_silent(params)) {
      res.status = 504;
      return;
    }
    std::string answer = handle(params);
    std::function<void(const CallParams&)> before_reply;
    std::function<void(const CallParams&, std::string&)> rewrite_answer;
    {
      std::lock_guard lock(mutex_);
      before_reply = before_reply_;
      rewrite_answer = rewrite_answer_;
    }
    if (before_reply) before_reply(params);
    if (rewrite_answer) rewrite_answer(params, answer);
    res.set_content(answer, "application/json;charset=UTF-8");
  });
  port_ = server_->listen();
}

// The handlers use the shop and the faults: the server goes first, once no handler is held.
OpenApiSandbox::~OpenApiSandbox() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  server_.reset();
}

bool OpenApiSandbox::held_silent(const CallParams& params) {
  const auto method = params.find("method");
  const auto tid = params.find("tid");
  if (method == params.end() || method->second != "taobao.logistics.dummy.send" || tid == params.end()) return false;
  std::unique_lock lock(mutex_);
  if (!silenced_.contains(tid->second)) return false;
  // Not for ever: each held call keeps one of the server's threads.
  stop_.wait_for(lock, kSilence, [this] { return stopping_; });
  return true;
}

void OpenApiSandbox::silence_shipping(const std::string& tid) {
  std::lock_guard lock(mutex_);
  silenced_.insert(tid);
}

void OpenApiSandbox::set_endless_listing(bool endless) { shop_.set_endless_listing(endless); }

void OpenApiSandbox::set_lasting_refusal(std::optional<std::string> sub_code) {
  std::lock_guard lock(mutex_);
  lasting_refusal_ = std::move(sub_code);
}

std::string OpenApiSandbox::gateway() const { return "http://127.0.0.1:" + std::to_string(port_) + "/router/rest"; }

void OpenApiSandbox::expire_session() {
  std::lock_guard lock(mutex_);
  session_expired_ = true;
}

void OpenApiSandbox::set_call_limit(std::optional<int> calls) {
  std::lock_guard lock(mutex_);
  calls_left_ = calls;
}

void OpenApiSandbox::inject_isp_fault(int calls) {
  std::lock_guard lock(mutex_);
  isp_faults_ = calls;
}

void OpenApiSandbox::set_before_reply(std::function<void(const CallParams&)> hook) {
  std::lock_guard lock(mutex_);
  before_reply_ = std::move(hook);
}

void OpenApiSandbox::set_rewrite_answer(std::function<void(const CallParams&, std::string&)> rewrite) {
  std::lock_guard lock(mutex_);
  rewrite_answer_ = std::move(rewrite);
}

std::vector<CallParams> OpenApiSandbox::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void OpenApiSandbox::record(const CallParams& params) {
  std::lock_guard lock(mutex_);
  if (calls_.size() >= kKeptCalls) calls_.erase(calls_.begin());
  calls_.push_back(params);
}

std::string OpenApiSandbox::handle(const CallParams& params) {
  const GatewayKeys keys{config_.app_key, config_.secret, config_.timestamp_tolerance};
  if (auto error = check_common(params, keys, clock_())) return error_answer(*error);
  if (auto error = check_session_and_faults(params)) return error_answer(*error);
  return shop_.answer(params);
}

std::optional<GatewayError> OpenApiSandbox::check_session_and_faults(const CallParams& params) {
  const auto session = params.find("session");
  if (session == params.end() || session->second.empty()) return GatewayError{26, "Missing session", {}, {}};
  std::lock_guard lock(mutex_);
  if (session->second != config_.session || session_expired_)
    return GatewayError{27, "Invalid session", "invalid-sessionkey", "SessionKey非法"};
  if (calls_left_) {
    if (*calls_left_ <= 0)
      return GatewayError{7, "App Call Limited", "accesscontrol.limited-by-app-access-count",
                          "This ban will last for 1 more seconds"};
    --*calls_left_;
  }
  if (lasting_refusal_) return GatewayError{15, "Remote service error", *lasting_refusal_, "拒绝调用"};
  if (isp_faults_ > 0) {
    --isp_faults_;
    return GatewayError{15, "Remote service error", "isp.top-remote-connection-timeout", "调用后端服务超时"};
  }
  return std::nullopt;
}

}  // namespace varnel::sandbox::open_api
