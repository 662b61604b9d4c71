// The simulated gateway's own checks, against requests signed by the client's code.

#include "sandbox/open_api/gateway_check.h"

#include "market/open_api/top_request.h"

#include <gtest/gtest.h>

namespace varnel::sandbox::open_api {
namespace {

using market::open_api::signed_params;
using market::open_api::SignMethod;
using market::open_api::TopParams;
using std::chrono::system_clock;

const system_clock::time_point kNow(std::chrono::seconds(1772687109));  // 2026-03-05 13:05:09 UTC+8
const GatewayKeys kKeys{"23000001", "秘密 secret&=", std::chrono::seconds(300)};

CallParams signed_call(const TopParams& call, SignMethod method, system_clock::time_point at = kNow) {
  const TopParams p =
      signed_params("taobao.trade.fullinfo.get", call, {kKeys.app_key, kKeys.secret, "sess"}, method, at);
  return CallParams(p.begin(), p.end());
}

TEST(GatewayCheck, AcceptsTheClientsSignatureForEveryMethodAndOddValues) {
  const TopParams values[] = {
      {{"tid", "4100000000000000001"}, {"fields", "tid,status,orders.num"}},
      {{"tid", "1"}, {"buyer_nick", "中文 买家"}, {"memo", "a&b=c d+e%20"}},
      {{"tid", "1"}, {"dropped", ""}, {"x", "\xE2\x9C\x93 ✓ 🙂"}},
  };
  for (SignMethod method : {SignMethod::md5, SignMethod::hmac, SignMethod::hmac_sha256}) {
    for (const TopParams& call : values) {
      SCOPED_TRACE(std::string(market::open_api::sign_method_name(method)) + " " + call.begin()->second);
      const CallParams params = signed_call(call, method);
      EXPECT_EQ(params.count("dropped"), 0u);
      const std::optional<GatewayError> error = check_common(params, kKeys, kNow);
      EXPECT_FALSE(error) << error->code << " " << error->msg;
    }
  }
}

TEST(GatewayCheck, PublishedExampleIsVerifiedIndependently) {
  const CallParams example = {{"app_key", "12345678"},
                              {"fields", "num_iid,title,nick,price,num"},
                              {"format", "json"},
                              {"method", "taobao.item.seller.get"},
                              {"num_iid", "11223344"},
                              {"session", "test"},
                              {"sign_method", "md5"},
                              {"timestamp", "2016-01-01 12:00:00"},
                              {"v", "2.0"}};
  EXPECT_EQ(expected_signature(example, "helloworld", "md5"), "66987CB115214E59E6EC978214934FB8");
  EXPECT_FALSE(expected_signature(example, "helloworld", "sha1"));
}

struct BadCase {
  const char* name;
  std::function<void(CallParams&)> change;
  int code;
};

TEST(GatewayCheck, EachBadRequestGetsThePlatformsCode) {
  const BadCase cases[] = {
      {"value changed after signing", [](CallParams& p) { p["tid"] = "2"; }, 25},
      {"parameter added after signing", [](CallParams& p) { p["extra"] = "1"; }, 25},
      {"sign method changed", [](CallParams& p) { p["sign_method"] = "md5"; }, 25},
      {"lower-case signature",
       [](CallParams& p) {
         for (char& c : p["sign"]) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
       },
       25},
      {"no signature", [](CallParams& p) { p.erase("sign"); }, 24},
      {"unknown sign method", [](CallParams& p) { p["sign_method"] = "sha1"; }, 41},
      {"no method", [](CallParams& p) { p.erase("method"); }, 21},
      {"no app key", [](CallParams& p) { p.erase("app_key"); }, 28},
      {"other app key", [](CallParams& p) { p["app_key"] = "23000002"; }, 29},
      {"no timestamp", [](CallParams& p) { p.erase("timestamp"); }, 30},
      {"xml", [](CallParams& p) { p["format"] = "xml"; }, 23},
      {"no version", [](CallParams& p) { p.erase("v"); }, 32},
      {"old version", [](CallParams& p) { p["v"] = "1.0"; }, 34},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallParams params = signed_call({{"tid", "1"}}, SignMethod::hmac_sha256);
    c.change(params);
    const std::optional<GatewayError> error = check_common(params, kKeys, kNow);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, c.code);
  }
}

TEST(GatewayCheck, TimestampMustBeThePlatformsTimeWithinTolerance) {
  using namespace std::chrono_literals;
  for (auto offset : {-299s, 0s, 299s}) {
    EXPECT_FALSE(check_common(signed_call({}, SignMethod::md5, kNow + offset), kKeys, kNow)) << offset.count();
  }
  // Eight hours off is a client that wrote UTC instead of the platform's time.
  for (std::chrono::seconds offset : {-301s, 301s, std::chrono::seconds(-8h), std::chrono::seconds(8h)}) {
    const auto error = check_common(signed_call({}, SignMethod::md5, kNow + offset), kKeys, kNow);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 31);
  }
}

TEST(GatewayCheck, TimestampTextIsReadStrictly) {
  EXPECT_EQ(parse_top_timestamp("2026-03-05 13:05:09"), kNow);
  for (const char* bad : {"2026-3-05 13:05:09", "2026-02-30 12:00:00", "2026-03-05T13:05:09", "2026-03-05 13:05:9 ",
                          "2026-03-05 24:00:00", "", "20260305130509"}) {
    EXPECT_FALSE(parse_top_timestamp(bad)) << bad;
  }
}

}  // namespace
}  // namespace varnel::sandbox::open_api
