#include "sandbox/market/market_sandbox.h"

#include "market/endpoints.h"

#include "sandbox/market/loopback_server.h"

#include <algorithm>
#include <cctype>

namespace varnel::sandbox {
namespace {

bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

MarketSandbox::MarketSandbox(SellerAccount account)
    : shop_(std::move(account)), server_(std::make_unique<LoopbackServer>()) {
  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded{req.method, req.target, {req.headers.begin(), req.headers.end()}, req.body};
    record(recorded);
    const size_t q = req.target.find('?');
    ShopRequest shop_request{req.method, req.path, q == std::string::npos ? "" : req.target.substr(q + 1),
                             req.get_header_value("Cookie"), req.body};
    ShopResponse answer = shop_.handle(shop_request);
    std::function<void(const RecordedRequest&)> before_reply;
    std::function<bool(const RecordedRequest&)> drop_answer;
    std::function<void(const RecordedRequest&, std::string&)> rewrite_answer;
    {
      std::lock_guard lock(hook_mutex_);
      before_reply = before_reply_;
      drop_answer = drop_answer_;
      rewrite_answer = rewrite_answer_;
    }
    if (before_reply) before_reply(recorded);
    if (rewrite_answer) rewrite_answer(recorded, answer.body);
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    if (drop_answer && drop_answer(recorded)) {
      // A provider that gives up makes the server close the connection before any byte of the body.
      res.set_content_provider(answer.body.size() + 1, "text/html; charset=GBK",
                               [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    res.set_content(answer.body, "text/html; charset=GBK");
  };
  server_->http().Get(".*", serve);
  server_->http().Post(".*", serve);
  port_ = server_->listen();
}

// The handlers use the shop and the hooks: the server goes first.
MarketSandbox::~MarketSandbox() { server_.reset(); }

std::string MarketSandbox::host() const { return "127.0.0.1:" + std::to_string(port_); }

void MarketSandbox::record(RecordedRequest request) {
  std::lock_guard lock(requests_mutex_);
  if (requests_.size() >= kKeptRequests) requests_.erase(requests_.begin());
  requests_.push_back(std::move(request));
}

void MarketSandbox::set_before_reply(std::function<void(const RecordedRequest&)> hook) {
  std::lock_guard lock(hook_mutex_);
  before_reply_ = std::move(hook);
}

void MarketSandbox::set_drop_answer(std::function<bool(const RecordedRequest&)> drop) {
  std::lock_guard lock(hook_mutex_);
  drop_answer_ = std::move(drop);
}

void MarketSandbox::set_rewrite_answer(std::function<void(const RecordedRequest&, std::string&)> rewrite) {
  std::lock_guard lock(hook_mutex_);
  rewrite_answer_ = std::move(rewrite);
}

std::vector<RecordedRequest> MarketSandbox::requests() const {
  std::lock_guard lock(requests_mutex_);
  return requests_;
}

void MarketSandbox::clear_requests() {
  std::lock_guard lock(requests_mutex_);
  requests_.clear();
}

bool write_sandbox_endpoints(const std::filesystem::path& run_dir, const MarketSandbox& sandbox) {
  market::Endpoints endpoints;
  endpoints.scheme = "http";  // the simulated marketplace is on this computer and speaks no TLS
  endpoints.login_host = endpoints.trade_host = endpoints.logistics_host = sandbox.host();
  endpoints.seller_id = sandbox.seller_id();
  return save_endpoints(market::endpoints_file(run_dir), endpoints);
}

}  // namespace varnel::sandbox
