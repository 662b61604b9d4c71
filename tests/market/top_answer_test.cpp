#include "market/open_api/top_answer.h"

#include <gtest/gtest.h>

namespace varnel::market::open_api {
namespace {

struct ErrorCase {
  const char* answer;
  TopErrorKind kind;
  int code;
  const char* sub_code;
};

TEST(TopAnswer, ErrorsAreSortedByWhatTheCallerMustDo) {
  const ErrorCase cases[] = {
      {R"({"error_response":{"code":27,"msg":"Invalid session","sub_code":"invalid-sessionkey"}})",
       TopErrorKind::auth_expired, 27, "invalid-sessionkey"},
      {R"({"error_response":{"code":7,"msg":"App Call Limited","sub_code":"accesscontrol.limited-by-app-access-count"}})",
       TopErrorKind::call_limit, 7, "accesscontrol.limited-by-app-access-count"},
      {R"({"error_response":{"code":25,"msg":"Invalid signature"}})", TopErrorKind::bad_signature, 25, ""},
      {R"({"error_response":{"code":15,"msg":"Remote service error","sub_code":"isp.top-remote-connection-timeout"}})",
       TopErrorKind::retry_later, 15, "isp.top-remote-connection-timeout"},
      {R"({"error_response":{"code":15,"msg":"Remote service error","sub_code":"isv.trade-not-exist"}})",
       TopErrorKind::refused, 15, "isv.trade-not-exist"},
      {R"({"error_response":{"code":40,"msg":"Missing required arguments:tid"}})", TopErrorKind::refused, 40, ""},
      {R"({"error_response":{"msg":"no code"}})", TopErrorKind::unreadable, 0, ""},
      {"<html>502 Bad Gateway</html>", TopErrorKind::unreadable, 0, ""},
      {"", TopErrorKind::unreadable, 0, ""},
      {"[1,2]", TopErrorKind::unreadable, 0, ""},
      {R"({"trade_fullinfo_get_response":{"trade":{"tid":1}}})", TopErrorKind::unreadable, 0, ""},
      {R"({"trades_sold_get_response":{"trades":[{"tid":1,"status":"WAIT_SELLER_SEND_GOODS"}]}})",
       TopErrorKind::unreadable, 0, ""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.answer);
    // The same reading serves every call: the error shows whichever call it answers.
    const TopOutcome<TradesPage> page = parse_trades_page(c.answer);
    const TopOutcome<TopTrade> trade = parse_fullinfo(c.answer);
    ASSERT_FALSE(page.ok());
    ASSERT_FALSE(trade.ok());
    EXPECT_EQ(trade.error.kind, c.kind);
    EXPECT_EQ(trade.error.code, c.code);
    EXPECT_EQ(trade.error.sub_code, c.sub_code);
  }
}

TEST(TopAnswer, TradesPageKeepsLongIdsExactAndEveryOrder) {
  const char* answer = R"({"trades_sold_get_response":{"has_next":true,"trades":{"trade":[
      {"tid":4100000000000000123,"status":"WAIT_SELLER_SEND_GOODS","buyer_nick":"买家 一","pay_time":"2026-03-05 13:05:09",
       "orders":{"order":[{"oid":4100000000000000124,"title":"月卡","num":3,"refund_status":"NO_REFUND"},
                          {"oid":4100000000000000125,"title":"周卡","num":1,"refund_status":"WAIT_SELLER_AGREE"}]}}]}}})";
  const TopOutcome<TradesPage> page = parse_trades_page(answer);
  ASSERT_TRUE(page.ok()) << page.error.msg;
  EXPECT_TRUE(page.value->has_next);
  ASSERT_EQ(page.value->trades.size(), 1u);
  const TopTrade& t = page.value->trades[0];
  EXPECT_EQ(t.tid, "4100000000000000123");
  EXPECT_EQ(t.buyer_nick, "买家 一");
  EXPECT_EQ(t.pay_time, "2026-03-05 13:05:09");
  ASSERT_EQ(t.orders.size(), 2u);
  EXPECT_EQ(t.orders[0].oid, "4100000000000000124");
  EXPECT_EQ(t.orders[0].num, 3);
  EXPECT_EQ(t.orders[1].title, "周卡");
  EXPECT_EQ(t.orders[1].refund_status, "WAIT_SELLER_AGREE");
}

TEST(TopAnswer, AListingLeavesOutEachTradeItCannotReadAndSaysWhich) {
  // A tid read through a double would turn 1001.5 into order 1002, another buyer's.
  const char* answer = R"({"trades_sold_get_response":{"has_next":false,"trades":{"trade":[
      {"tid":4100000000000000123,"status":"WAIT_SELLER_SEND_GOODS","buyer_nick":"甲","orders":{"order":[{"oid":1,"title":"月卡","num":1}]}},
      {"tid":1001.5,"status":"WAIT_SELLER_SEND_GOODS","buyer_nick":"乙","orders":{"order":[{"oid":2,"title":"月卡","num":1}]}},
      {"tid":1e3,"status":"WAIT_SELLER_SEND_GOODS","buyer_nick":"丙","orders":{"order":[{"oid":3,"title":"月卡","num":1}]}},
      {"tid":-5,"status":"WAIT_SELLER_SEND_GOODS","buyer_nick":"丁","orders":{"order":[{"oid":4,"title":"月卡","num":1}]}},
      {"tid":1234567890123456789012345,"status":"WAIT_SELLER_SEND_GOODS","orders":{"order":[{"oid":5,"title":"月卡","num":1}]}},
      {"tid":"10x1","status":"WAIT_SELLER_SEND_GOODS","orders":{"order":[{"oid":6,"title":"月卡","num":1}]}},
      {"status":"WAIT_SELLER_SEND_GOODS","orders":{"order":[{"oid":7,"title":"月卡","num":1}]}},
      {"tid":1008,"status":"WAIT_SELLER_SEND_GOODS"},
      {"tid":1009,"status":"WAIT_SELLER_SEND_GOODS","orders":{"order":[{"oid":9,"title":"月卡","num":"1"}]}},
      {"tid" : 12345678901234567890,"status":"WAIT_SELLER_SEND_GOODS","buyer_nick":"戊","orders":{"order":[{"oid":10,"title":"月卡","num":2}]}}
      ]}}})";
  const TopOutcome<TradesPage> page = parse_trades_page(answer);
  ASSERT_TRUE(page.ok()) << page.error.msg;
  std::vector<std::string> read;
  for (const TopTrade& t : page.value->trades) read.push_back(t.tid);
  EXPECT_EQ(read, (std::vector<std::string>{"4100000000000000123", "12345678901234567890"}));
  const std::vector<SkippedTrade> skipped = {{2, "1001.5", "交易号无效"}, {3, "1e3", "交易号无效"},
                                             {4, "-5", "交易号无效"},     {5, "123456789012345678901234", "交易号无效"},
                                             {6, "10x1", "交易号无效"},   {7, "", "交易号无效"},
                                             {8, "1008", "没有子订单"},   {9, "1009", "子订单无法读取"}};
  EXPECT_EQ(page.value->skipped, skipped);

  EXPECT_FALSE(
      parse_fullinfo(R"({"trade_fullinfo_get_response":{"trade":{"tid":1001.5,"status":"WAIT_SELLER_SEND_GOODS",
      "orders":{"order":[{"oid":2,"title":"月卡","num":1}]}}}})")
          .ok());
}

TEST(TopAnswer, AbsentListsAreEmpty) {
  const TopOutcome<TradesPage> page = parse_trades_page(R"({"trades_sold_get_response":{"has_next":false}})");
  ASSERT_TRUE(page.ok());
  EXPECT_TRUE(page.value->trades.empty());
  const TopOutcome<std::vector<TopMessage>> messages = parse_messages(R"({"tmc_messages_consume_response":{}})");
  ASSERT_TRUE(messages.ok());
  EXPECT_TRUE(messages.value->empty());
}

TEST(TopAnswer, MessageContentIsReadForTheTradeAndAnUnreadableOneOnlyLosesIt) {
  const char* answer = R"({"tmc_messages_consume_response":{"messages":{"tmc_message":[
      {"id":9000000000000000001,"topic":"taobao_trade_TradeBuyerPay","pub_time":"2026-03-05 13:05:09",
       "user_nick":"卖家","content":"{\"tid\":4100000000000000001,\"buyer_nick\":\"买家\"}"},
      {"id":9000000000000000002,"topic":"taobao_trade_TradeBuyerPay","content":"not json"}]}}})";
  const TopOutcome<std::vector<TopMessage>> messages = parse_messages(answer);
  ASSERT_TRUE(messages.ok()) << messages.error.msg;
  ASSERT_EQ(messages.value->size(), 2u);
  const TopMessage& m = (*messages.value)[0];
  EXPECT_EQ(m.id, "9000000000000000001");
  EXPECT_EQ(m.topic, "taobao_trade_TradeBuyerPay");
  EXPECT_EQ(m.tid, "4100000000000000001");
  EXPECT_EQ(m.buyer_nick, "买家");
  EXPECT_EQ(m.user_nick, "卖家");
  EXPECT_EQ((*messages.value)[1].id, "9000000000000000002");
  EXPECT_TRUE((*messages.value)[1].tid.empty());
  EXPECT_TRUE((*messages.value)[1].unreadable_tid.empty());

  const TopOutcome<std::vector<TopMessage>> fractional = parse_messages(R"({"tmc_messages_consume_response":{"messages":
      {"tmc_message":[{"id":9000000000000000003,"content":"{\"tid\":1001.5}"}]}}})");
  ASSERT_TRUE(fractional.ok()) << fractional.error.msg;
  EXPECT_TRUE(fractional.value->at(0).tid.empty());
  EXPECT_EQ(fractional.value->at(0).unreadable_tid, "1001.5");
}

TEST(TopAnswer, SuccessIsReadWhereEachCallPutsIt) {
  const TopOutcome<bool> shipped = parse_success(
      R"({"logistics_dummy_send_response":{"shipping":{"is_success":true}}})", "taobao.logistics.dummy.send");
  ASSERT_TRUE(shipped.ok());
  EXPECT_TRUE(*shipped.value);
  const TopOutcome<bool> confirmed =
      parse_success(R"({"tmc_messages_confirm_response":{"is_success":false}})", "taobao.tmc.messages.confirm");
  ASSERT_TRUE(confirmed.ok());
  EXPECT_FALSE(*confirmed.value);
  // Another call's answer is not this call's success.
  EXPECT_EQ(
      parse_success(R"({"tmc_user_permit_response":{"is_success":true}})", "taobao.logistics.dummy.send").error.kind,
      TopErrorKind::unreadable);
}

}  // namespace
}  // namespace varnel::market::open_api
