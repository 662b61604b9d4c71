// The engine types a key only into the buyer's own chat: a chat window that names someone else keeps the order
// waiting (three times in a row: the operator's), one switched during the consignment leaves the message owed,
// and the operator may switch the check off for a client whose caption does not carry the nick.

#include "delivery/delivery_log.h"
#include "delivery_fixture.h"

namespace varnel::testing {
namespace {

using sandbox::OrderState;
using Lines = std::vector<std::string>;

constexpr const char* kGame = "王者荣耀点卡100元";

class ChatCheckTest : public DeliveryTest {
 protected:
  // The windows of a successful initialisation, but a click at the button's point reaches no button: no
  // dialog opens, and the chat window keeps showing what it showed.
  void miss_the_button() {
    im::ImWindows missing = im_windows;
    missing.send_to_user_point = {1, 1};
    engine->set_im(missing);
  }
  // Order 1001 of 买家小王 shipped while the operator brought the chat with 老顾客 in front.
  void ship_with_the_chat_switched() {
    add_keys(kGame, "wz", 1);
    shop.add_paid_order("1001", kGame, "买家小王");
    shop.set_before_reply([&](const sandbox::RecordedRequest& r) {
      if (r.method == "POST" && r.target == "/user/consign.htm?trade_id=1001") client.switch_chat(chat.chat, "老顾客");
    });
    enable();
    engine->detection_pass();
    clear_log();
    engine->delivery_pass(PassMode::queue);
    shop.set_before_reply({});
  }
  OrderList& list_of(PassMode mode) { return mode == PassMode::queue ? engine->queue() : engine->retry_list(); }
  static std::string prefix(PassMode mode) { return mode == PassMode::queue ? "发送卡密--" : "重发送卡密--"; }
};

class WrongChat : public ChatCheckTest, public ::testing::WithParamInterface<PassMode> {};

TEST_P(WrongChat, ThreeInARowPutTheOrderOnTheRetryListAndTellTheOperator) {
  const PassMode mode = GetParam();
  add_keys(kGame, "wz", 1);
  shop.add_paid_order("1001", kGame, "买家小王");
  shop.add_paid_order("1002", kGame, "买家小李");
  client.switch_chat(chat.chat, "老顾客");
  const RowStatus status = mode == PassMode::queue ? RowStatus::none : RowStatus::no_stock;
  const int attempts = mode == PassMode::queue ? 0 : 1;
  list_of(mode).push_back({0, "1001", kGame, "买家小王", status, attempts});
  list_of(mode).push_back({1, "1002", kGame, "买家小李", status, attempts});
  enable();
  miss_the_button();

  const std::string wrong = prefix(mode) + "1001--旺旺聊天窗口不是买家小王,未发送,稍后重试!(聊天窗口标题:老顾客)";
  for (int pass = 0; pass < 2; ++pass) {
    engine->delivery_pass(mode);
    EXPECT_EQ(numbers(list_of(mode)), (Lines{"1001", "1002"}));
  }
  EXPECT_EQ(log(), (Lines{wrong, wrong}));
  clear_log();
  engine->delivery_pass(mode);
  EXPECT_EQ(log(), (Lines{wrong, prefix(mode) + "1001--连续3次未能确认旺旺聊天窗口是买家小王的,已移到待重发!" +
                                     delivery::log_line::kChatCheckHint}));
  if (mode == PassMode::queue) {
    EXPECT_EQ(numbers(engine->queue()), (Lines{"1002"}));
    EXPECT_EQ(engine->retry_list().rows(),
              (std::vector<OrderRow>{{0, "1001", kGame, "买家小王", RowStatus::chat_unconfirmed, 1}}));
  } else {
    EXPECT_EQ(engine->retry_list().rows(),
              (std::vector<OrderRow>{{1, "1002", kGame, "买家小李", RowStatus::no_stock, 1},
                                     {1, "1001", kGame, "买家小王", RowStatus::chat_unconfirmed, 2}}));
  }
  EXPECT_EQ(std::string(delivery::status_text(RowStatus::chat_unconfirmed)), "聊天窗口未确认");
  EXPECT_TRUE(timers.armed(delivery::TimerId::resend));
  // Nothing typed, nothing consigned, the key free for the next buyer.
  EXPECT_EQ(consign_posts(), 0u);
  EXPECT_TRUE(shop.shipped().empty());
  EXPECT_EQ(used_flag("wz1"), "否");
  EXPECT_TRUE(client.transcript().empty());

  // Initialised again, the order behind gets its key.
  engine->set_im(im_windows);
  engine->delivery_pass(mode);
  EXPECT_EQ(shop.shipped(), (Lines{"1002"}));
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小李", "wz1")}));
}

INSTANTIATE_TEST_SUITE_P(BothModes, WrongChat, ::testing::Values(PassMode::queue, PassMode::resend),
                         [](const ::testing::TestParamInfo<PassMode>& info) {
                           return info.param == PassMode::queue ? "queue" : "resend";
                         });

// The operator brings another chat in front while the marketplace ships: the key is the buyer's, so its
// message is owed, and it never goes into the chat in front.
TEST_F(ChatCheckTest, AChatSwitchedDuringTheConsignmentLeavesTheMessageOwed) {
  ship_with_the_chat_switched();
  EXPECT_EQ(log(), (Lines{"发送卡密--1001--已发货,但卡密消息未能发送给买家小王,将自动补发!"}));
  EXPECT_EQ(shop.order_state("1001"), OrderState::shipped);
  EXPECT_EQ(sales().size(), 1u);
  EXPECT_TRUE(client.transcript().empty());
  EXPECT_EQ(client.chat_input_text(chat.chat), "");

  // The owed message checks the chat too; a miss is a try, and the next pass sends it.
  clear_log();
  miss_the_button();
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"补发卡密--1001--第1次失败,旺旺聊天窗口不是买家小王(聊天窗口标题:老顾客)"}));
  engine->set_im(im_windows);
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log().back(), "补发卡密--1001--成功");
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小王", "wz1")}));
}

TEST_F(ChatCheckTest, AnOwedMessageWhoseChatNeverShowsGoesToTheOperatorWithTheHint) {
  ship_with_the_chat_switched();
  miss_the_button();
  clear_log();
  for (int pass = 0; pass < 4; ++pass) engine->delivery_pass(PassMode::queue);
  const std::string failed = "次失败,旺旺聊天窗口不是买家小王(聊天窗口标题:老顾客)";
  EXPECT_EQ(log(),
            (Lines{"补发卡密--1001--第1" + failed, "补发卡密--1001--第2" + failed, "补发卡密--1001--第3" + failed,
                   std::string("补发卡密--1001--连续3次未能发送,请手工发送卡密给买家小王!(出售记录的详细记录中可"
                               "重新发送)") +
                       delivery::log_line::kChatCheckHint,
                   "店铺提醒--订单1001的卡密消息未能发出,请手工发送给买家小王!"}));
  EXPECT_TRUE(client.transcript().empty());
}

// A client whose caption does not carry the nick: the check refuses every chat until the operator switches it
// off, and then the key goes out.
TEST_F(ChatCheckTest, TheCheckSwitchedOffIsHonoured) {
  add_keys(kGame, "wz", 1);
  shop.add_paid_order("1001", kGame, "买家小王");
  set_extra_hook([this](const WsCall&) { desktop.send_set_text(chat.chat, "阿里旺旺 2015"); });
  enable();
  engine->detection_pass();
  clear_log();
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"发送卡密--1001--旺旺聊天窗口不是买家小王,未发送,稍后重试!(聊天窗口标题:阿里旺旺 2015)"}));
  EXPECT_TRUE(shop.shipped().empty());

  state.set_delivery_settings({.confirm_chat = false});
  clear_log();
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"发送卡密--1001--成功"}));
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小王", "wz1")}));
}

}  // namespace
}  // namespace varnel::testing
