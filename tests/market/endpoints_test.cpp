#include "market/endpoints.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace varnel::market {
namespace {

struct EndpointsFile : ::testing::Test {
  LoadedEndpoints load() {
    return load_endpoints(endpoints_file(dir.path()), [this](const std::string& line) { log.push_back(line); });
  }
  LoadedEndpoints load(const std::string& text) {
    std::filesystem::create_directories(dir.path() / "data");
    std::ofstream(endpoints_file(dir.path()), std::ios::binary) << text;
    return load();
  }
  testing::TempDir dir;
  std::vector<std::string> log;
};

TEST_F(EndpointsFile, MissingFileGivesTheDefaultsSilently) {
  const LoadedEndpoints loaded = load();
  EXPECT_EQ(loaded.endpoints, Endpoints{});
  EXPECT_TRUE(loaded.error.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(EndpointsFile, ValuesOverrideTheDefaults) {
  const LoadedEndpoints loaded = load(
      "\xEF\xBB\xBF; sandbox\r\n[other]\r\nlogin_host = ignored\r\n[marketplace]\r\n"
      "scheme=https\r\n login_host = 127.0.0.1:4711 \r\ntrade_host = trade.example\r\n"
      "logistics_host = wuliu-2.example:8080\r\n# comment\r\nseller_id = 87654321\r\n");
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(loaded.error.empty());
  const Endpoints& e = loaded.endpoints;
  EXPECT_EQ(e.scheme, "https");
  EXPECT_EQ(e.login_host, "127.0.0.1:4711");
  EXPECT_EQ(e.trade_host, "trade.example");
  EXPECT_EQ(e.logistics_host, "wuliu-2.example:8080");
  EXPECT_EQ(e.seller_id, "87654321");
  EXPECT_EQ(e.tb_token, Endpoints{}.tb_token);
  EXPECT_EQ(endpoint_address(e, e.login_host, "/member/login.jhtml"), "https://127.0.0.1:4711/member/login.jhtml");
}

TEST_F(EndpointsFile, PlainHttpStaysOnThisComputer) {
  const LoadedEndpoints loaded = load(
      "[marketplace]\nscheme = http\nlogin_host = 127.0.0.1:4711\ntrade_host = localhost\nlogistics_host = 127.0.0.2\n"
      "[open_api]\ngateway = http://127.0.0.1:4712/router/rest\n");
  EXPECT_TRUE(loaded.error.empty()) << loaded.error;
  EXPECT_EQ(loaded.endpoints.trade_host, "localhost");
  EXPECT_EQ(Endpoints{}.scheme, "https");
}

// A mistyped file must never send the login to the real marketplace: it is an error that names its line,
// and the endpoints it gives lead nowhere.
TEST_F(EndpointsFile, AFileThatCannotBeReadWholeIsAnError) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const std::string section = "[marketplace]\n";
  const Case cases[] = {
      {"noise", std::string("\x8F\x01\xFEQ\x7F\x00 z\x92=\n", 11) + section, 1},
      {"a 10 MB line", section + "login_host = " + std::string(10 << 20, 'a') + "\n", 2},
      {"a lone CR hides a section in a comment", "; sandbox\r[marketplace]\rlogin_host = 127.0.0.1:5000\n", 1},
      {"a lone CR in a value", section + "login_host = 127.0.0.1:5000\rtrade_host = 127.0.0.1:5000\n", 2},
      {"a control character in a comment", section + "# \x1B[2J\nlogin_host = 127.0.0.1:5000\n", 2},
      {"a host with a space", section + "login_host = 127.0.0.1 5000\n", 2},
      {"port 99999", section + "; test set-up\ntrade_host = a.example:99999\n", 3},
      {"port 0", section + "trade_host = a.example:0\n", 2},
      {"scheme ftp", section + "scheme = ftp\n", 2},
      {"no section", "seller_id = 99999999\n" + section, 1},
      {"no \"=\"", section + "login_host\n", 2},
      {"unknown key", section + "login_hots = a.example\n", 2},
      {"a path after the host", section + "login_host = a.example/x\n", 2},
      {"no host before the port", section + "logistics_host = :80\n", 2},
      {"a letter in the seller ID", section + "seller_id = 1234x\n", 2},
      {"an empty seller ID", section + "seller_id =\n", 2},
      {"a form value with \"&\"", section + "tb_token = a&b\n", 2},
      {"an unclosed section", "[marketplace\nseller_id = 1\n", 1},
      {"a gateway that is no web address", section + "[open_api]\ngateway = eco.taobao.com/router/rest\n", 3},
      {"an app key with a letter", "[open_api]\napp_key = 1234x\n" + section + "seller_id = 1x\n", 2},
      // The session and the password cross the network only inside TLS.
      {"plain http to a host off this computer",
       section + "scheme = http\nlogin_host = 127.0.0.1:5000\ntrade_host = 192.0.2.10\nlogistics_host = localhost:81\n",
       4},
      {"plain http to the built-in hosts", section + "; sandbox\nscheme = http\n", 3},
      {"a plain-http gateway off this computer", "[open_api]\ngateway = http://192.0.2.10/router/rest\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    const LoadedEndpoints loaded = load(c.text);
    const std::string error =
        "市场地址配置 data/endpoints.ini 第" + std::to_string(c.line) + "行有误,请改正后重新启动!";
    EXPECT_EQ(loaded.error, error);
    EXPECT_EQ(log, std::vector<std::string>{error});
    for (const std::string* host : {&loaded.endpoints.login_host, &loaded.endpoints.trade_host,
                                    &loaded.endpoints.logistics_host, &loaded.endpoints.open_api_gateway}) {
      EXPECT_TRUE(host->empty()) << host->substr(0, 40);
    }
  }
}

TEST_F(EndpointsFile, AFileThatCannotBeOpenedIsAnError) {
  std::filesystem::create_directories(endpoints_file(dir.path()));  // a folder where the file belongs
  const LoadedEndpoints loaded = load();
  EXPECT_EQ(loaded.error, "市场地址配置 data/endpoints.ini 无法读取,请改正后重新启动!");
  EXPECT_EQ(log, std::vector<std::string>{loaded.error});
  EXPECT_TRUE(loaded.endpoints.login_host.empty());
}

TEST_F(EndpointsFile, SavedValuesLoadBack) {
  Endpoints e;
  e.scheme = "https";
  e.login_host = e.trade_host = e.logistics_host = "127.0.0.1:5000";
  e.seller_id = "10203040";
  e.ca_file = "/tmp/ca file.pem";
  e.open_api_gateway = "http://127.0.0.1:5001/router/rest";
  e.open_api_app_key = "12345678";
  ASSERT_TRUE(save_endpoints(endpoints_file(dir.path()), e));
  EXPECT_EQ(load().endpoints, e);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace varnel::market
