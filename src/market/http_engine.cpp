#include "market/http_engine.h"

#include "market/curl_transfer.h"

namespace varnel::market {

std::string http_request(std::string_view address, const HttpOptions& options, const Timing& timing) {
  return detail::curl_transfer(address, options, timing);
}

std::string http_fetch(std::string_view address, HttpOptions options, const Timing& timing) {
  for (auto* option : {&options.method, &options.proxy, &options.extra_headers, &options.body}) {
    if (!*option) *option = std::string();
  }
  return http_request(address, options, timing);
}

}  // namespace varnel::market
