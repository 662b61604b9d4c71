#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "records/pages/system_page.h"
#include "records_fixture.h"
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
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("旺旺消息"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("评价"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("系统帐号管理"));
  EXPECT_EQ(tabs->tabText(3), QStringLiteral("数据备份"));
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
  press("旺旺消息清空按钮");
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
  press("旺旺消息清空按钮");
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
