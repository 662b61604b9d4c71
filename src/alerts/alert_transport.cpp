#include "alerts/alert_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace varnel::alerts {
namespace {

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;
using Slist = std::unique_ptr<curl_slist, SlistFree>;

int on_progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;  // non-zero aborts the transfer
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t on_read(char* buffer, size_t size, size_t count, void* user) {
  auto* rest = static_cast<std::string_view*>(user);
  const size_t n = std::min(size * count, rest->size());
  std::copy_n(rest->data(), n, buffer);
  rest->remove_prefix(n);
  return n;
}

Easy easy_handle(const std::string& url, const char* protocols, const TryLimits& limits,
                 const std::atomic<bool>& cancel) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  Easy easy(initialised ? curl_easy_init() : nullptr);
  if (!easy) return easy;
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // As the marketplace client does: a proxy of the environment is never used.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(1, limits.connect.count())));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, limits.whole.count())));
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));
  return easy;
}

bool append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) return false;
  list.release();
  list.reset(grown);
  return true;
}

std::string reason_for(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "无法解析主机名";
    case CURLE_COULDNT_CONNECT:
      return "无法连接";
    case CURLE_OPERATION_TIMEDOUT:
      return "超时";
    case CURLE_ABORTED_BY_CALLBACK:
      return "已取消";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "证书验证失败";
    case CURLE_SSL_CONNECT_ERROR:
      return "TLS连接失败";
    case CURLE_USE_SSL_FAILED:
      return "服务器不支持STARTTLS";
    case CURLE_LOGIN_DENIED:
      return "登录被拒绝";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return "连接中断";
    default:
      return std::string("发送失败(") + curl_easy_strerror(code) + ")";
  }
}

// The host of a URL, without user, port or path ("[::1]" keeps its brackets).
std::string_view url_host(std::string_view url) {
  const size_t scheme_end = url.find("://");
  std::string_view rest = scheme_end == std::string_view::npos ? url : url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (rest.starts_with('[')) return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

bool is_loopback(std::string_view host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

}  // namespace

TryResult post_webhook(const std::string& url, const std::string& body, const TryLimits& limits,
                       const std::atomic<bool>& cancel) {
  Easy easy = easy_handle(url, "http,https", limits, cancel);
  Slist headers;
  // "Expect:" keeps curl from waiting for a 100 Continue that a small receiver never sends.
  if (!easy || !append(headers, "Content-Type: application/json") || !append(headers, "Expect:"))
    return {false, "无法发送"};
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) return {false, reason_for(code)};
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 200 && status <= 299) return {true, {}};
  return {false, "HTTP " + std::to_string(status)};
}

TryResult send_mail(const SmtpAccount& account, const MailEnvelope& envelope, const std::string& message,
                    const TryLimits& limits, const std::atomic<bool>& cancel) {
  Easy easy = easy_handle(account.url, "smtp,smtps", limits, cancel);
  Slist recipients;
  bool listed = static_cast<bool>(easy);
  for (const std::string& address : envelope.to) listed = listed && append(recipients, "<" + address + ">");
  if (!listed) return {false, "无法发送"};
  CURL* h = easy.get();
  // smtp:// must turn to TLS (STARTTLS) before the password or the message goes out. Only on the loopback,
  // where nothing crosses a network, may it stay plain when the server offers no TLS (a local relay, the tests).
  const bool plain_allowed = account.url.starts_with("smtp://") && is_loopback(url_host(account.url));
  curl_easy_setopt(h, CURLOPT_USE_SSL, plain_allowed ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  if (!account.user.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, account.password.c_str());
  }
  const std::string from = "<" + envelope.from + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
  std::string_view rest = message;
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, on_read);
  curl_easy_setopt(h, CURLOPT_READDATA, &rest);
  const CURLcode code = curl_easy_perform(h);
  if (code == CURLE_OK) return {true, {}};
  long reply = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
  if (code != CURLE_LOGIN_DENIED && reply >= 400) return {false, "服务器拒绝(" + std::to_string(reply) + ")"};
  return {false, reason_for(code)};
}

}  // namespace varnel::alerts
