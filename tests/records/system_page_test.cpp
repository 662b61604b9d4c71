#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "delivery/delivery_settings.h"
#include "page_fixture.h"
#include "records/pages/system_page.h"
#include "text/encoding.h"

using namespace varnel;

class SystemPageTest : public varnel::testing::PageTest<records::SystemPage> {
 protected:
  void SetUp() override {
    state.operator_account = "admin";
    page_ = std::make_unique<records::SystemPage>(context);
    page_->resize(554, 345);
    page_->show();
    page_->entered();
    piece_ = find<QPlainTextEdit>("旺旺消息编辑框");
    preview_ = find<QPlainTextEdit>("旺旺消息预览编辑框");
    rating_ = find<QPlainTextEdit>("评价消息编辑框");
  }
  void add_piece(const char* text) {
    piece_->setPlainText(QString::fromUtf8(text));
    press("旺旺消息添加按钮");
  }
  std::string preview() const { return preview_->toPlainText().toStdString(); }
  std::string file(const char* name) const {
    std::ifstream in(run_dir.file(std::string("data/") + name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  QPlainTextEdit* piece_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
  QPlainTextEdit* rating_ = nullptr;
};

TEST_F(SystemPageTest, TheTabsAndTheOperatorAccount) {
  auto* tabs = find<QTabWidget>("系统管理高级选择夹");
  ASSERT_EQ(tabs->count(), 7);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("旺旺消息"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("评价"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("系统帐号管理"));
  EXPECT_EQ(tabs->tabText(3), QStringLiteral("数据备份"));
  EXPECT_EQ(tabs->tabText(4), QStringLiteral("发货设置"));
  EXPECT_EQ(tabs->tabText(5), QStringLiteral("提醒设置"));
  EXPECT_EQ(tabs->tabText(6), QStringLiteral("开放平台"));
  auto* account = find<QLabel>("修改密码帐号标签");
  EXPECT_EQ(account->text(), QString());
  tabs->setCurrentIndex(2);
  EXPECT_EQ(account->text(), QStringLiteral("admin"));
  EXPECT_EQ(find<QPushButton>("旺旺消息保存按钮")->text(), QStringLiteral("保  存"));
  EXPECT_EQ(find<QPushButton>("旺旺消息清空按钮")->text(), QStringLiteral("清 空"));
  EXPECT_EQ(find<QPushButton>("评价保存按钮")->text(), QStringLiteral("保 存"));
}

TEST_F(SystemPageTest, ThePreviewIsBuiltOnlyWithTheButtons) {
  EXPECT_TRUE(preview_->isReadOnly());
  add_piece("您好,");
  EXPECT_EQ(piece_->toPlainText(), QString());
  press("旺旺消息添加帐号按钮");
  press("旺旺消息添加帐号按钮");
  add_piece("\n");
  press("旺旺消息添加密码按钮");
  EXPECT_EQ(preview(), "您好,#帐号:123456789##帐号:123456789#\n#密码:123456789#");
  // Emptying asks first; No keeps what was built.
  dialogs.answers = {false, true};
  press("旺旺消息清空按钮");
  EXPECT_EQ(preview(), "您好,#帐号:123456789##帐号:123456789#\n#密码:123456789#");
  press("旺旺消息清空按钮");
  EXPECT_EQ(dialogs.take(),
            (std::vector<std::string>{"确定清空正在编辑的旺旺消息内容吗?", "确定清空正在编辑的旺旺消息内容吗?"}));
  EXPECT_EQ(preview(), "");
  add_piece("谢谢");
  EXPECT_EQ(preview(), "谢谢");
}

TEST_F(SystemPageTest, SavesWriteTheFilesAndTheTexts) {
  add_piece("第一行\n");
  press("旺旺消息添加帐号按钮");
  press("旺旺消息保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功！"});
  EXPECT_EQ(log, std::vector<std::string>{"旺旺消息内容设置--成功！"});
  EXPECT_EQ(file("wx.dat"), text::utf8_to_gb("第一行\r\n#帐号:123456789#").value());
  EXPECT_EQ(state.message_template(), "第一行\r\n#帐号:123456789#");

  rating_->setPlainText("好评\n谢谢");
  press("评价保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  EXPECT_EQ(log.back(), "评价保存--成功!");
  EXPECT_EQ(file("pj.dat"), text::utf8_to_gb("好评\r\n谢谢").value());
  EXPECT_EQ(state.rating_text(), "好评\r\n谢谢");

  // An empty preview is saved as an empty file.
  dialogs.answers = {true};
  press("旺旺消息清空按钮");
  dialogs.take();
  press("旺旺消息保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功！"});
  EXPECT_TRUE(std::filesystem::exists(run_dir.file("data/wx.dat")));
  EXPECT_EQ(file("wx.dat"), "");
  EXPECT_EQ(state.message_template(), "");
}

TEST_F(SystemPageTest, SavesFailWithoutTheDataFolder) {
  state.set_message_template("旧模板");
  state.set_rating_text("旧评价");
  page_->entered();
  db.close();
  std::filesystem::remove_all(run_dir.path() / "data");
  struct Case {
    const char* button;
    const char* box;
    const char* log;
  };
  const Case cases[] = {
      {"旺旺消息保存按钮", "保存失败！", "旺旺消息内容设置--失败！"},
      {"评价保存按钮", "保存失败!", "评价保存--失败!"},
  };
  add_piece("新");
  rating_->setPlainText("新");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    log.clear();
    press(c.button);
    EXPECT_EQ(dialogs.take(), std::vector<std::string>{c.box});
    EXPECT_EQ(log, std::vector<std::string>{c.log});
  }
  EXPECT_EQ(state.message_template(), "旧模板");
  EXPECT_EQ(state.rating_text(), "旧评价");
}

TEST_F(SystemPageTest, EnteringAgainShowsTheSavedTextsWithTheirLineBreaks) {
  const std::string message = text::utf8_to_gb("第一行\r\n\r\n#帐号:123456789# #密码:123456789#\r\n").value();
  const std::string rating = text::utf8_to_gb("好评\r\n").value();
  std::ofstream(run_dir.file("data/wx.dat"), std::ios::binary) << message;
  std::ofstream(run_dir.file("data/pj.dat"), std::ios::binary) << rating;
  records::load_templates(run_dir.str(), state, [](const std::string&) {});
  add_piece("未保存");
  rating_->setPlainText("未保存");
  page_->entered();
  EXPECT_EQ(preview(), "第一行\n\n#帐号:123456789# #密码:123456789#\n");
  EXPECT_EQ(rating_->toPlainText().toStdString(), "好评\n");

  press("旺旺消息保存按钮");
  press("评价保存按钮");
  EXPECT_EQ(file("wx.dat"), message);
  EXPECT_EQ(file("pj.dat"), rating);
}

TEST_F(SystemPageTest, TheDeliverySettingsAreSavedWholeAndShownAgain) {
  find<QTabWidget>("系统管理高级选择夹")->setCurrentIndex(4);
  auto* detection = find<QSpinBox>("发货设置检测间隔框");
  auto* delivery = find<QSpinBox>("发货设置发货间隔框");
  auto* im_wait = find<QSpinBox>("发货设置旺旺等待框");
  auto* oldest_first = find<QCheckBox>("发货设置先付款先发货框");
  auto* confirm_chat = find<QCheckBox>("发货设置核对聊天窗口框");
  auto* status = find<QLabel>("发货设置提示标签");
  // The defaults, within the ranges the file allows.
  EXPECT_EQ((std::vector<int>{detection->value(), detection->minimum(), detection->maximum()}),
            (std::vector<int>{60, 10, 3600}));
  EXPECT_EQ((std::vector<int>{delivery->value(), delivery->minimum(), delivery->maximum()}),
            (std::vector<int>{5, 0, 60}));
  EXPECT_EQ((std::vector<int>{im_wait->value(), im_wait->minimum(), im_wait->maximum()}),
            (std::vector<int>{1000, 100, 5000}));
  EXPECT_FALSE(oldest_first->isChecked());
  EXPECT_TRUE(confirm_chat->isChecked());

  const std::filesystem::path settings_file = delivery::settings_file(run_dir.path());
  std::ofstream(settings_file) << "; the shop's own\n[alerts]\nwebhook = x\n";
  delivery->setValue(0);
  im_wait->setValue(250);
  oldest_first->setChecked(true);
  confirm_chat->setChecked(false);
  press("发货设置保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  EXPECT_EQ(log, std::vector<std::string>{
                     "发货设置--已保存:检测间隔60秒,发货间隔0秒,旺旺等待250毫秒,先付款先发货:是,核对聊天窗口:否"});
  const delivery::DeliverySettings saved{60, 0, 250, true, false};
  EXPECT_EQ(state.delivery_settings(), saved);
  EXPECT_EQ(delivery::load_delivery_settings(settings_file).settings, saved);
  EXPECT_EQ(file("settings.ini").substr(0, 38), "; the shop's own\n[alerts]\nwebhook = x\n");

  // A file broken by hand: what is wrong shows, and the boxes hold the settings in force.
  std::ofstream(settings_file) << "[delivery]\nim_wait_ms = 9\n";
  page_->entered();
  EXPECT_EQ(status->text().toStdString(), "发货设置 data/settings.ini 第2行有误,请改正后再开始自动发货!");
  EXPECT_EQ(im_wait->value(), 250);
  press("发货设置默认按钮");
  EXPECT_EQ(im_wait->value(), 1000);
  // Saving mends it.
  press("发货设置保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  EXPECT_EQ(status->text(), QString());
  EXPECT_EQ(delivery::load_delivery_settings(settings_file).settings, delivery::DeliverySettings{});

  // A file that cannot be replaced: nothing changes.
  std::filesystem::remove(settings_file);
  std::filesystem::create_directories(settings_file / "x");
  log.clear();
  im_wait->setValue(300);
  press("发货设置保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存失败!"});
  EXPECT_EQ(log, std::vector<std::string>{"发货设置--保存失败!"});
  EXPECT_EQ(state.delivery_settings(), delivery::DeliverySettings{});
}
