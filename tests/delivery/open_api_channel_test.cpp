// The open platform as delivery's channel, against the simulated platform over loopback: what detection
// lists, how an order's state reads, and every way a shipment ends.

#include "delivery/open_api_channel.h"

#include "delivery/channel_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "manual_wall_clock.h"
#include "sandbox/open_api/open_api_sandbox.h"

namespace varnel::delivery {
namespace {

using sandbox::open_api::OpenApiSandbox;

class OpenApiChannelTest : public ::testing::Test {
 protected:
  OpenApiChannelTest()
      : platform_({}, clock_.clock()),
        channel_(config(platform_.gateway()), log(), clock_.clock(), steady(), kDefaultPullMaxSeconds * 1000) {
    timing_.http_timeout_ms = 2000;
  }

  market::open_api::OpenApiConfig config(const std::string& gateway) const {
    const auto& c = platform_.config();
    return {gateway, {c.app_key, c.secret, c.session}, market::open_api::SignMethod::hmac_sha256, {}};
  }
  LogSink log() {
    return [this](const std::string& line) { log_.push_back(line); };
  }
  std::string pay(const std::string& buyer, const std::string& item) {
    clock_.advance(std::chrono::seconds(1));
    return platform_.pay(buyer, {{item, 1}});
  }
  CallLimits limits() const { return {timing_, exiting_}; }
  std::function<long long()> steady() {
    return [this] { return now_ms_.load(); };
  }

  testing::ManualWallClock clock_;
  OpenApiSandbox platform_;
  std::vector<std::string> log_;
  OpenApiChannel channel_;
  Timing timing_;
  std::atomic<bool> exiting_{false};
  std::atomic<long long> now_ms_{0};  // the steady clock of the holds and of the log's minutes
};

TEST_F(OpenApiChannelTest, ListsThePaidTradesWaitingForShipmentNewestFirst) {
  const std::string first = pay("买家甲", "月卡");
  const std::string shipped = pay("买家乙", "周卡");
  const std::string last = pay("买家丙", "年卡");
  ASSERT_EQ(channel_.consign(shipped, limits(), [] { return true; }), DeliveryOutcome::delivered);

  const PaidListing listing = channel_.paid_orders(limits());
  EXPECT_TRUE(listing.recognised);
  ASSERT_EQ(listing.orders.size(), 2u);
  EXPECT_EQ(listing.orders[0].order_number, last);
  EXPECT_EQ(listing.orders[0].position, 1);
  EXPECT_EQ(listing.orders[0].item_name, "年卡");
  EXPECT_EQ(listing.orders[0].buyer_nick, "买家丙");
  EXPECT_EQ(listing.orders[1].order_number, first);
  EXPECT_EQ(listing.orders[1].position, 2);

  platform_.expire_session();
  const PaidListing refused = channel_.paid_orders(limits());
  EXPECT_FALSE(refused.recognised);
  EXPECT_TRUE(refused.orders.empty());
}

TEST_F(OpenApiChannelTest, AnOrdersStateIsItsTradesStatusShippedAndClosedToldApart) {
  const std::string tid = pay("买家甲", "月卡");
  EXPECT_EQ(channel_.order_state(tid, limits()), OrderState::waits_for_shipment);
  ASSERT_EQ(channel_.consign(tid, limits(), [] { return true; }), DeliveryOutcome::delivered);
  EXPECT_EQ(channel_.order_state(tid, limits()), OrderState::shipped);
  // Closed by a refund, shipped or not: no key is to go to its buyer.
  ASSERT_TRUE(platform_.refund(tid, 0, "SUCCESS"));
  EXPECT_EQ(channel_.order_state(tid, limits()), OrderState::closed);

  OpenApiChannel nowhere(config("http://127.0.0.1:1/router/rest"), log(), clock_.clock(), steady(),
                         kDefaultPullMaxSeconds * 1000);
  EXPECT_EQ(nowhere.order_state(tid, limits()), OrderState::unknown);
}

TEST_F(OpenApiChannelTest, ATradesUnitsAreTheSumOfItsOrdersAndATradeOfSeveralItemsIsLeftToTheOperator) {
  clock_.advance(std::chrono::seconds(1));
  const std::string mixed = platform_.pay("买家甲", {{"月卡", 1}, {"周卡", 2}});
  clock_.advance(std::chrono::seconds(1));
  const std::string split = platform_.pay("买家乙", {{"月卡", 2}, {"月卡", 1}});
  clock_.advance(std::chrono::seconds(1));
  const std::string three = platform_.pay("买家丙", {{"周卡", 3}});
  const std::string one = pay("买家丁", "年卡");

  for (int listing_read = 0; listing_read < 2; ++listing_read) {
    const PaidListing listing = channel_.paid_orders(limits());
    ASSERT_EQ(listing.orders.size(), 3u);
    EXPECT_EQ(listing.orders[0].order_number, one);
    EXPECT_EQ(listing.orders[0].units, 1);
    EXPECT_EQ(listing.orders[1].order_number, three);
    EXPECT_EQ(listing.orders[1].units, 3);
    EXPECT_EQ(listing.orders[2].order_number, split);
    EXPECT_EQ(listing.orders[2].item_name, "月卡");
    EXPECT_EQ(listing.orders[2].units, 3);
  }
  // Said once, not at every reading of the listing.
  const std::string refusal = "开放平台--订单:" + mixed + "--含多种商品或数量不明,不自动发货,请手工处理!";
  EXPECT_EQ(std::ranges::count(log_, refusal), 1);
}

// Each case on a platform of its own, so that one case's expired authorisation or fault stays there.
TEST_F(OpenApiChannelTest, EveryWayAShipmentEnds) {
  struct Case {
    const char* name;
    std::function<void(OpenApiSandbox&, OpenApiChannel&, const std::string& tid)> arrange;
    bool posting_answers;
    bool fault_at_the_shipment;
    DeliveryOutcome outcome;
    bool asked_to_post;
    bool shipped;
  };
  auto nothing = [](OpenApiSandbox&, OpenApiChannel&, const std::string&) {};
  const Case cases[] = {
      {"waiting", nothing, true, false, DeliveryOutcome::delivered, true, true},
      {"a refund under way", [](OpenApiSandbox& p, OpenApiChannel&, const std::string& tid) { p.refund(tid, 0); }, true,
       false, DeliveryOutcome::order_gone, false, false},
      {"already shipped",
       [this](OpenApiSandbox&, OpenApiChannel& c, const std::string& tid) {
         c.consign(tid, limits(), [] { return true; });
       },
       true, false, DeliveryOutcome::order_gone, false, true},
      {"the journal cannot note the posting", nothing, false, false, DeliveryOutcome::consign_failed, true, false},
      {"an expired authorisation", [](OpenApiSandbox& p, OpenApiChannel&, const std::string&) { p.expire_session(); },
       true, false, DeliveryOutcome::consign_failed, false, false},
      {"the platform's fault at the shipment", nothing, true, true, DeliveryOutcome::consign_failed, true, false},
      {"exit before asking", [this](OpenApiSandbox&, OpenApiChannel&, const std::string&) { exiting_ = true; }, true,
       false, DeliveryOutcome::abandoned, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exiting_ = false;
    OpenApiSandbox platform({}, clock_.clock());
    OpenApiChannel channel(config(platform.gateway()), log(), clock_.clock(), steady(), kDefaultPullMaxSeconds * 1000);
    const std::string tid = platform.pay("买家甲", {{"月卡", 1}});
    c.arrange(platform, channel, tid);
    bool asked = false;
    const DeliveryOutcome outcome = channel.consign(tid, limits(), [&] {
      asked = true;
      if (c.fault_at_the_shipment) platform.inject_isp_fault(1);
      return c.posting_answers;
    });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(asked, c.asked_to_post);
    EXPECT_EQ(platform.shipped(), c.shipped ? std::vector<std::string>{tid} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace varnel::delivery
