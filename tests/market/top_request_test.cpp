#include "market/open_api/top_request.h"

#include <gtest/gtest.h>

namespace varnel::market::open_api {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

const TopParams kPublishedExample = {{"app_key", "12345678"},
                                     {"fields", "num_iid,title,nick,price,num"},
                                     {"format", "json"},
                                     {"method", "taobao.item.seller.get"},
                                     {"num_iid", "11223344"},
                                     {"session", "test"},
                                     {"sign_method", "md5"},
                                     {"timestamp", "2016-01-01 12:00:00"},
                                     {"v", "2.0"}};

TEST(TopSign, PublishedMd5Example) {
  EXPECT_EQ(top_sign(kPublishedExample, "helloworld", SignMethod::md5), "66987CB115214E59E6EC978214934FB8");
}

TEST(TopSign, SignAndEmptyValuesDoNotCount) {
  TopParams padded = kPublishedExample;
  padded["sign"] = "0123";
  padded["a_empty_one"] = "";
  for (SignMethod method : {SignMethod::md5, SignMethod::hmac, SignMethod::hmac_sha256})
    EXPECT_EQ(top_sign(padded, "helloworld", method), top_sign(kPublishedExample, "helloworld", method));
}

TEST(TopSign, EachMethodGivesItsOwnDigestLength) {
  EXPECT_EQ(top_sign(kPublishedExample, "helloworld", SignMethod::hmac).size(), 32u);
  EXPECT_EQ(top_sign(kPublishedExample, "helloworld", SignMethod::hmac_sha256).size(), 64u);
  EXPECT_NE(top_sign(kPublishedExample, "helloworld", SignMethod::hmac),
            top_sign(kPublishedExample, "helloworld", SignMethod::md5));
}

TEST(TopTimestamp, IsUtcPlusEightWhateverTheMachineZone) {
  const system_clock::time_point noon_beijing(seconds(1451620800));  // 2016-01-01 04:00:00 UTC
  EXPECT_EQ(top_timestamp(noon_beijing), "2016-01-01 12:00:00");
  // Late evening UTC is already the next day, and here the next year, on the platform's clock.
  EXPECT_EQ(top_timestamp(system_clock::time_point(seconds(1483216205))), "2017-01-01 04:30:05");
}

TEST(SignedParams, AddsTheCommonOnesDropsEmptyValuesAndSignsLast) {
  const TopCredentials credentials{"12345678", "helloworld", "test"};
  const system_clock::time_point noon_beijing(seconds(1451620800));
  TopParams call = {
      {"fields", "num_iid,title,nick,price,num"}, {"num_iid", "11223344"}, {"empty", ""}, {"sign", "forged"}};
  const TopParams sent = signed_params("taobao.item.seller.get", call, credentials, SignMethod::md5, noon_beijing);
  TopParams expected = kPublishedExample;
  expected["sign"] = "66987CB115214E59E6EC978214934FB8";
  EXPECT_EQ(sent, expected);
}

TEST(SignedParams, NoSessionMeansNoSessionParameter) {
  const TopParams sent = signed_params("taobao.time.get", {}, {"1", "s", ""}, SignMethod::hmac_sha256, {});
  EXPECT_EQ(sent.count("session"), 0u);
  EXPECT_EQ(sent.at("sign_method"), "hmac-sha256");
}

TEST(FormBody, PercentEncodesUtf8BytesAndLeavesOutEmptyValues) {
  const TopParams params = {{"a b", "x&y=z 中"}, {"empty", ""}, {"plain", "A-z_0.9~"}};
  EXPECT_EQ(form_body(params), "a%20b=x%26y%3Dz%20%E4%B8%AD&plain=A-z_0.9~");
}

}  // namespace
}  // namespace varnel::market::open_api
