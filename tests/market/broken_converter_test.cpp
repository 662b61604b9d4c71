// The marketplace pages when text cannot be converted at all: no marker can be searched for, so nothing is
// sent and no page passes a test.

#include "broken_gb18030.h"
#include "market/consignment.h"
#include "market/market_login.h"
#include "market/sold_items.h"
#include "market_test_support.h"
#include "raw_server.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace varnel::market {
namespace {

using testing::RawServer;

TEST(MarketPages, NoPageIsJudgedWithoutAConverter) {
  testing::expect_with_broken_gb18030([] {
    auto fails = [](const char* what) {
      std::fprintf(stderr, "%s\n", what);
      return false;
    };
    const std::string page = "<html>\xCE\xD2\xCA\xC7\xC2\xF2\xBC\xD2 ok</html>";  // 我是买家 in GBK
    if (login_page_accepted(page)) return fails("a login page was accepted");
    RawServer server([&](const std::string&, int) { return RawServer::Answer{RawServer::reply(page)}; });
    const Endpoints e = testing::loopback_endpoints(server.port());
    if (market_login("seller", "pw", e, testing::fast_timing()) == LoginAnswer::accepted)
      return fails("the login succeeded");
    if (consign_page_unknown_order(page)) return fails("a consign page said the order was unknown");
    if (consign_dummy("1", page, e, testing::fast_timing()) != ConsignAnswer::refused)
      return fails("a consignment was confirmed");
    if (!server.requests().empty()) return fails("a request was sent");
    if (!cut_sold_items("<html><tr id=\"item1\" class=\"x\"></html>").empty()) return fails("orders were cut");
    return true;
  });
}

}  // namespace
}  // namespace varnel::market
