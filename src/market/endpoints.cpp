#include "market/endpoints.h"

#include "market/url_text.h"
#include "text/ini_file.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace varnel::market {
namespace {

bool all_of(std::string_view s, bool (*ok)(unsigned char)) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return ok(static_cast<unsigned char>(c)); });
}

bool is_digit(unsigned char c) { return std::isdigit(c); }
bool is_host_char(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }
bool is_form_char(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '~' || c == '%';
}
bool is_printable(unsigned char c) { return c >= 0x20 && c != 0x7F; }

bool valid_host(std::string_view value) {
  size_t colon = value.find(':');
  if (!all_of(value.substr(0, colon), is_host_char)) return false;
  if (colon == std::string_view::npos) return true;
  std::string_view port = value.substr(colon + 1);
  if (!all_of(port, is_digit) || port.size() > 5) return false;
  int n = std::stoi(std::string(port));
  return n >= 1 && n <= 65535;
}

using Field = std::string Endpoints::*;
struct Key {
  Field field;
  bool (*valid)(std::string_view);
};

using Keys = std::map<std::string, Key, std::less<>>;

// The seller's session crosses the network only inside TLS: plain http is for this computer (the sandbox).
bool valid_gateway(std::string_view v) {
  return (v.starts_with("https://") || (v.starts_with("http://") && is_loopback_host(url_host(v)))) &&
         all_of(v, is_printable) && v.find(' ') == std::string_view::npos;
}

const Keys& marketplace_keys() {
  static const Keys table = {
      {"scheme", {&Endpoints::scheme, [](std::string_view v) { return v == "http" || v == "https"; }}},
      {"login_host", {&Endpoints::login_host, valid_host}},
      {"trade_host", {&Endpoints::trade_host, valid_host}},
      {"logistics_host", {&Endpoints::logistics_host, valid_host}},
      {"seller_id", {&Endpoints::seller_id, [](std::string_view v) { return all_of(v, is_digit); }}},
      {"tb_token", {&Endpoints::tb_token, [](std::string_view v) { return all_of(v, is_form_char); }}},
      {"tid", {&Endpoints::tid, [](std::string_view v) { return all_of(v, is_form_char); }}},
      {"home_page", {&Endpoints::home_page, [](std::string_view v) { return all_of(v, is_printable); }}},
      {"ca_file", {&Endpoints::ca_file, [](std::string_view v) { return v.empty() || all_of(v, is_printable); }}},
  };
  return table;
}

const Keys& open_api_keys() {
  static const Keys table = {
      {"gateway", {&Endpoints::open_api_gateway, valid_gateway}},
      {"app_key", {&Endpoints::open_api_app_key, [](std::string_view v) { return v.empty() || valid_app_key(v); }}},
  };
  return table;
}

// Lowers `bad_line` to the first line whose key or value is wrong (0: none so far).
void apply(const text::IniSection& values, const Keys& keys, Endpoints& endpoints, int& bad_line) {
  for (const auto& [name, value] : values) {
    const auto key = keys.find(name);
    if (key != keys.end() && key->second.valid(value.value)) {
      endpoints.*(key->second.field) = value.value;
    } else if (bad_line == 0 || value.line < bad_line) {
      bad_line = value.line;
    }
  }
}

// Plain http carries the login and the shop's pages in clear: only to hosts on this computer. The line
// to mend is the host's, or the scheme's when the host is a default.
void require_tls_off_loopback(const text::IniSection& values, const Endpoints& endpoints, int& bad_line) {
  if (endpoints.scheme != "http") return;
  for (const char* name : {"login_host", "trade_host", "logistics_host"}) {
    const std::string& host = endpoints.*(marketplace_keys().at(name).field);
    if (is_loopback_host(url_host(host))) continue;
    const auto given = values.find(name);
    const int line = given != values.end() ? given->second.line : values.at("scheme").line;
    if (bad_line == 0 || line < bad_line) bad_line = line;
  }
}

}  // namespace

bool valid_app_key(std::string_view app_key) { return all_of(app_key, is_digit) && app_key.size() <= 20; }

std::string endpoint_address(const Endpoints& endpoints, std::string_view host, std::string_view path) {
  std::string out = endpoints.scheme;
  out += "://";
  out += host;
  out += path;
  return out;
}

HttpOptions web_request_options(const Endpoints& endpoints) {
  HttpOptions options;
  options.ca_file = endpoints.ca_file;
  for (const std::string* host : {&endpoints.login_host, &endpoints.trade_host, &endpoints.logistics_host}) {
    if (host->empty()) continue;
    const std::string address = endpoint_address(endpoints, *host, "/");
    options.redirect_hosts.push_back(url_host(address) + ":" + std::to_string(url_port(address)));
  }
  return options;
}

std::filesystem::path endpoints_file(const std::filesystem::path& run_dir) {
  return run_dir / "data" / "endpoints.ini";
}

LoadedEndpoints load_endpoints(const std::filesystem::path& file, const LogSink& log) {
  text::IniFile ini = text::read_ini_file(file);
  LoadedEndpoints loaded;
  if (ini.usable()) {
    int bad_line = 0;
    apply(ini.section("marketplace"), marketplace_keys(), loaded.endpoints, bad_line);
    require_tls_off_loopback(ini.section("marketplace"), loaded.endpoints, bad_line);
    apply(ini.section("open_api"), open_api_keys(), loaded.endpoints, bad_line);
    if (bad_line == 0) return loaded;
    ini.read = text::IniFile::Read::bad_line;
    ini.bad_line = bad_line;
  }
  LoadedEndpoints unusable;
  unusable.endpoints.login_host.clear();
  unusable.endpoints.trade_host.clear();
  unusable.endpoints.logistics_host.clear();
  unusable.endpoints.open_api_gateway.clear();
  unusable.error = "市场地址配置 data/endpoints.ini " + ini.fault() + ",请改正后重新启动!";
  if (log) log(unusable.error);
  return unusable;
}

bool save_endpoints(const std::filesystem::path& file, const Endpoints& endpoints) {
  std::ostringstream text;
  text << "[marketplace]\n";
  for (const auto& [name, key] : marketplace_keys()) text << name << " = " << endpoints.*(key.field) << "\n";
  text << "[open_api]\n";
  for (const auto& [name, key] : open_api_keys()) text << name << " = " << endpoints.*(key.field) << "\n";
  return text::write_file_whole(file, text.str());
}

bool save_open_api_endpoint(const std::filesystem::path& file, const Endpoints& endpoints) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& [name, key] : open_api_keys()) values.emplace_back(name, endpoints.*(key.field));
  return text::write_ini_section(file, "open_api", values);
}

}  // namespace varnel::market
