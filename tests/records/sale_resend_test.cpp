#include <QPushButton>
#include <QTest>

#include <mutex>

#include "delivery/delivery_log.h"
#include "im/find_top_window.h"
#include "im/initialise_im.h"
#include "im/recording_window_system.h"
#include "records/sale_resend.h"
#include "sales_page_fixture.h"
#include "sandbox/im/sim_im_client.h"

using namespace varnel;

namespace {

constexpr const char* kDeliveryTemplate = "感谢购买#帐号:123456789##密码:123456789#祝您愉快";

// "详细记录" over the simulated IM client with one chat window found by initialisation, reached through the
// page context as the main window fills it.
class SaleResendTest : public varnel::testing::SalesPageTest {
 protected:
  void SetUp() override {
    varnel::testing::SalesPageTest::SetUp();
    chat_ = client_.open_chat_window({{300, 120}, {100, 5}, "老顾客"});
    ASSERT_EQ(im::initialise_im(desktop_, im_, "seller", {}), im::ImInitOutcome::succeeded);
    // The client answers each post before the resend goes on, whatever the machine's load.
    ws_.set_after_post([this] { client_.wait_idle(); });
    give_im();
    state.set_message_template(kDeliveryTemplate);
    item_ = add_item("月卡");
  }

  // The IM client as the main window gives it; opening a chat takes no wait.
  void give_im() {
    Timing timing;
    timing.chat_open_wait_ms = 0;
    context.im.emplace(records::ImAccess{ws_, [this] { return im_; }, timing, waits_});
  }

  // The details of a new sale, the last one listed.
  QDialog* details_of(const std::string& order, const std::string& buyer, std::optional<long long> key) {
    add_sale(order, buyer, item_, "2026-12-11", "13时5分9秒", key);
    search("订单编号", "");
    return open_details(list_->topLevelItemCount() - 1);
  }
  QPushButton* resend_button(QDialog* w) { return w->findChild<QPushButton*>("重新发送"); }
  // Presses "重新发送" and lets the window thread run until the send has told its outcome.
  std::vector<std::string> resend(QDialog* w) {
    QTest::mouseClick(resend_button(w), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.boxes.empty(); }, 30000));
    return dialogs.take();
  }
  std::vector<sandbox::TranscriptEntry> transcript() const {
    std::vector<sandbox::TranscriptEntry> out;
    for (const std::string& line : client_.transcript()) out.push_back(sandbox::read_transcript_line(line));
    return out;
  }

  sandbox::SimDesktop desktop_;
  sandbox::SimImClient client_{desktop_, run_dir.str()};
  varnel::testing::RecordingWindowSystem ws_{desktop_};
  sandbox::ChatWindowHandles chat_;
  im::ImWindows im_;
  im::CancelToken waits_;
  long long item_ = 0;
};

TEST_F(SaleResendTest, SendsTheKeyInTheCurrentTemplateToTheBuyer) {
  QDialog* w = details_of("o1", "买家甲", add_key(item_, "帐号-甲1", "密码:乙2"));
  ASSERT_NE(w, nullptr);
  ASSERT_NE(resend_button(w), nullptr);
  EXPECT_EQ(resend_button(w)->text(), QStringLiteral("重新发送"));
  // The operator saves another template while the window is open: the resend uses it.
  state.set_message_template("您的卡密:\r\n#帐号:123456789#\r\n#密码:123456789#\r\n谢谢!");
  EXPECT_EQ(resend(w), (std::vector<std::string>{"重新发送卡密成功!"}));
  EXPECT_EQ(log.back(), "重新发送卡密--o1--成功");
  const auto sent = transcript();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].nick, "买家甲");
  EXPECT_EQ(sent[0].text, "您的卡密:\n帐号:帐号-甲1\n密码:密码:乙2\n谢谢!");
  EXPECT_EQ(client_.chat_partner(chat_.chat), "买家甲");
  EXPECT_TRUE(resend_button(w)->isEnabled());
  // Again, with a template without markers: the key follows the text.
  state.set_message_template("");
  EXPECT_EQ(resend(w), (std::vector<std::string>{"重新发送卡密成功!"}));
  ASSERT_EQ(transcript().size(), 2u);
  EXPECT_EQ(transcript()[1].text, "帐号:帐号-甲1密码:密码:乙2");
}

TEST_F(SaleResendTest, AnOrderOfSeveralUnitsShowsAndSendsEveryKeyInOneMessage) {
  for (int unit = 1; unit <= 3; ++unit) {
    const std::string n = std::to_string(unit);
    add_sale("o1", "买家甲", item_, "2026-12-11", "13时5分9秒", add_key(item_, "acc-" + n, "pw-" + n));
  }
  search("订单编号", "");
  QDialog* w = open_details(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(label(w, "卡密帐号标签"), "acc-1\nacc-2\nacc-3");
  EXPECT_EQ(label(w, "卡密密码标签"), "pw-1\npw-2\npw-3");
  EXPECT_EQ(resend(w), (std::vector<std::string>{"重新发送卡密成功!"}));
  const auto sent = transcript();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(
      sent[0].text,
      "感谢购买帐号:acc-1密码:pw-1祝您愉快\n感谢购买帐号:acc-2密码:pw-2祝您愉快\n感谢购买帐号:acc-3密码:pw-3祝您愉快");
}

TEST_F(SaleResendTest, RefusalsSendNothing) {
  struct Case {
    const char* name;
    bool has_key;
    std::function<void()> arrange;
    std::string box;
    std::string reason;
  };
  // The last three leave the IM client or the waits unusable.
  const Case cases[] = {
      {"no IM windows known", true, [this] { context.im->windows = [] { return im::ImWindows{}; }; }, "请初始化旺旺!",
       "旺旺未初始化!"},
      {"no IM client at all", true, [this] { context.im.reset(); }, "请初始化旺旺!", "旺旺未初始化!"},
      {"a sale without a card key", false, [] {}, "该订单没有卡密,不能重新发送!", "该订单没有卡密!"},
      {"a template that cannot be read", true, [this] { state.set_message_template_unreadable(); },
       "旺旺消息模板无法识别,请在系统管理中重新保存!", "旺旺消息模板无法识别,请在系统管理中重新保存!"},
      // The chat window keeps showing 老顾客: nothing goes there.
      {"a click that misses the button", true,
       [this] {
         im_.send_to_user_point = {1, 1};
       },
       std::string("旺旺聊天窗口不是买家甲,未发送!\n") + delivery::log_line::kChatCheckHint,
       std::string("旺旺聊天窗口不是买家甲!") + delivery::log_line::kChatCheckHint},
      {"the IM client closed since its initialisation", true, [this] { client_.close_chat_window(chat_.chat); },
       "旺旺窗口已关闭,请重新初始化旺旺!", "旺旺窗口已关闭,请重新初始化旺旺!"},
      {"exit under way", true, [this] { waits_.cancel(); }, "程序正在退出,卡密未发送!", "程序正在退出!"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string order = "o" + std::to_string(++n);
    QDialog* w = details_of(order, "买家甲", c.has_key ? std::optional(add_key(item_, "acc", "pw")) : std::nullopt);
    ASSERT_NE(w, nullptr);
    c.arrange();
    EXPECT_EQ(resend(w), (std::vector<std::string>{c.box}));
    EXPECT_EQ(log.back(), "重新发送卡密--" + order + "--失败," + c.reason);
    EXPECT_TRUE(transcript().empty());
    delete w;
    give_im();
    state.set_message_template(kDeliveryTemplate);
  }
}

TEST_F(SaleResendTest, ABuyerWhoRequiresVerificationGetsNothing) {
  QDialog* w = details_of("o1", "verify-买家乙", add_key(item_, "acc", "pw"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(resend(w), (std::vector<std::string>{"verify-买家乙 设置了验证,发送失败!"}));
  EXPECT_EQ(log.back(), "重新发送卡密--o1--失败,verify-买家乙 设置了验证!");
  EXPECT_TRUE(transcript().empty());
  EXPECT_LE(im::find_top_window(desktop_, "", "#32770", "添加好友"), 0);  // closed again
  for (const auto& [window, text] : ws_.texts_set()) EXPECT_NE(window, im_.chat_input);
}

TEST_F(SaleResendTest, WaitsForADeliveryPassWithoutHoldingUpTheWindow) {
  QDialog* w = details_of("o1", "买家甲", add_key(item_, "acc", "pw"));
  ASSERT_NE(w, nullptr);
  std::unique_lock pass(state.delivery_lock);
  QTest::mouseClick(resend_button(w), Qt::LeftButton);
  QTest::qWait(200);
  EXPECT_FALSE(resend_button(w)->isEnabled());
  EXPECT_TRUE(ws_.posted().empty());
  // The window thread runs meanwhile; the window stays until the send has ended.
  w->close();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"重新发送卡密中,不能关闭!"}));
  pass.unlock();
  QTRY_VERIFY_WITH_TIMEOUT(!dialogs.boxes.empty(), 30000);
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"重新发送卡密成功!"}));
  ASSERT_EQ(transcript().size(), 1u);
  EXPECT_EQ(transcript()[0].text, "感谢购买帐号:acc密码:pw祝您愉快");
  w->close();
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
