#pragma once
// Where the marketplace is: its three hosts, the seller's numeric ID and the fixed login form values.
// Built-in defaults, overridden by data/endpoints.ini of the run directory:
//
//   [marketplace]
//   scheme = https                 (or http, for hosts on this computer only: the sandbox)
//   login_host = login.taobao.com  (host or host:port; likewise trade_host, logistics_host)
//   seller_id = 12345678
//   tb_token, tid, home_page, ca_file  (rarely needed)
//   [open_api]
//   gateway = https://eco.taobao.com/router/rest  (the open platform's, for the shop that delivers through it;
//             http only to this computer)
//   app_key = 12345678
//
// Lines starting with ";" or "#" are comments; other sections are ignored. A file that is there but cannot
// be read whole (a wrong line, a lone CR, a control character, a line over 4096 bytes) is an error, never
// a reason to fall back to the real marketplace.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include "base/log_sink.h"
#include "market/http_engine.h"

namespace varnel::market {

struct Endpoints {
  std::string scheme = "https";
  std::string login_host = "login.taobao.com";
  std::string trade_host = "trade.taobao.com";
  std::string logistics_host = "wuliu.taobao.com";
  std::string seller_id = "12345678";
  // Fixed values of the login form.
  std::string tb_token = "7c1b9f2d06e4a";
  std::string tid = "XOR_1_000000000000000000000000000000_B1D4F09A7C2E8136D5A0F47C";
  std::string home_page = "http://www.taobao.com/";
  // Trusted certificate authorities for https; empty means the system's.
  std::string ca_file;
  // The open platform: its gateway and the program's app key there (its secret is kept in the database).
  std::string open_api_gateway = "https://eco.taobao.com/router/rest";
  std::string open_api_app_key;

  bool operator==(const Endpoints&) const = default;
};

// scheme "://" host path
std::string endpoint_address(const Endpoints& endpoints, std::string_view host, std::string_view path);

// What every request to the marketplace's web pages starts from: its certificate authorities, and redirects
// followed only among its own three hosts.
HttpOptions web_request_options(const Endpoints& endpoints);

std::filesystem::path endpoints_file(const std::filesystem::path& run_dir);

struct LoadedEndpoints {
  // The defaults overridden by the file; when the file cannot be used, endpoints without any host, so
  // that no request can leave the machine.
  Endpoints endpoints;
  // Empty, or what is wrong with the file, for the operation log and the marketplace login window.
  std::string error;
};

// The defaults when the file does not exist. A file that cannot be read whole, or holds anything but
// comments, sections and known keys with valid values, gives the error, reported once through `log`.
LoadedEndpoints load_endpoints(const std::filesystem::path& file, const LogSink& log);

// Writes every value, creating the folder. False when the file cannot be written.
[[nodiscard]] bool save_endpoints(const std::filesystem::path& file, const Endpoints& endpoints);
// Writes the [open_api] section only, every other line of the file kept. False, with the file as it was, when
// it cannot be read or written.
[[nodiscard]] bool save_open_api_endpoint(const std::filesystem::path& file, const Endpoints& endpoints);
// Whether the text can be an app key of the open platform (digits).
bool valid_app_key(std::string_view app_key);

}  // namespace varnel::market
