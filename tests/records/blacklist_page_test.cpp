#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "page_fixture.h"
#include "records/pages/blacklist_page.h"

using namespace varnel;

class BlacklistPageTest : public varnel::testing::PageTest<records::BlacklistPage> {
 protected:
  void SetUp() override {
    context.clock = [] { return text::LocalTime{2024, 3, 5, 13, 5, 9}; };
    page_ = std::make_unique<records::BlacklistPage>(context);
    page_->resize(554, 345);
    page_->show();
    page_->entered();
    list_ = find<QTreeWidget>("黑名单超级列表框");
    nick_ = find<QLineEdit>("黑名单编辑框");
  }
  void add(const std::string& nick) {
    type("黑名单编辑框", nick);
    press("黑名单添加按钮");
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = list_->topLevelItem(i);
      out.push_back((it->text(0) + "|" + it->text(1) + "|" + it->text(2)).toStdString());
    }
    return out;
  }
  void add_sale(const std::string& order, const std::string& buyer) {
    ASSERT_TRUE(
        db.execute("INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID) VALUES (?, ?, '等待买家收货', 1)",
                   {store::db_text(buyer), store::db_text(order)}));
  }
  QRect row_rect(int row) const { return list_->visualItemRect(list_->topLevelItem(row)); }

  QTreeWidget* list_ = nullptr;
  QLineEdit* nick_ = nullptr;
};

TEST_F(BlacklistPageTest, ControlsAndCaptions) {
  EXPECT_EQ(list_->headerItem()->text(0), QStringLiteral("序号"));
  EXPECT_EQ(list_->headerItem()->text(1), QStringLiteral("买家旺旺"));
  EXPECT_EQ(list_->headerItem()->text(2), QStringLiteral("加入黑名单日期"));
  EXPECT_EQ(list_->columnWidth(0), 50);
  EXPECT_EQ(list_->columnWidth(1), 150);
  EXPECT_EQ(list_->columnWidth(2), 200);
  EXPECT_EQ(find<QPushButton>("黑名单添加按钮")->text(), QStringLiteral("确定"));
  EXPECT_EQ(find<QPushButton>("黑名单订单查询按钮")->text(), QStringLiteral("查询"));
  EXPECT_EQ(find<QPushButton>("黑名单查询按钮")->text(), QStringLiteral("确定"));
  ASSERT_EQ(page_->menu()->actions().size(), 1);
  EXPECT_EQ(page_->menu()->actions()[0]->text(), QStringLiteral("删除"));
}

TEST_F(BlacklistPageTest, AddingThenTheDuplicateLeavesNoTransactionOpen) {
  add("买家甲");
  add("buyer2");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"添加成功！", "添加成功！"}));
  EXPECT_EQ(log, (std::vector<std::string>{"添加黑名单--成功！", "添加黑名单--成功！"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"1|买家甲|2024年3月5日-13时5分9秒", "2|buyer2|2024年3月5日-13时5分9秒"}));
  EXPECT_EQ(nick_->text(), QString());

  // A click copies the nick; "确定" then finds it listed.
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, row_rect(1).center());
  EXPECT_EQ(nick_->text(), QStringLiteral("buyer2"));
  press("黑名单添加按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"该名称已经在黑名单里！"}));
  EXPECT_EQ(log.back(), "添加黑名单--该名称已经在黑名单里！");
  EXPECT_EQ(rows().size(), 2u);
  // No transaction was left open: one can begin.
  ASSERT_TRUE(db.begin_transaction());
  EXPECT_TRUE(db.commit_transaction());

  // Moving the selection by keyboard copies the nick too.
  list_->setFocus();
  QTest::keyClick(list_, Qt::Key_Up);
  EXPECT_EQ(nick_->text(), QStringLiteral("买家甲"));

  // An empty box does nothing.
  add("");
  EXPECT_TRUE(dialogs.take().empty());
}

TEST_F(BlacklistPageTest, OrderLookupThenAdd) {
  add_sale("1001", "买家乙");
  add_sale("1001", "另一个");
  type("黑名单订单查询编辑框", "9999");
  press("黑名单订单查询按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"出售记录查询不到该订单!"}));
  EXPECT_EQ(log.back(), "黑名单订单查询--出售记录查询不到该订单!");
  type("黑名单订单查询编辑框", "1001");
  press("黑名单订单查询按钮");
  EXPECT_TRUE(dialogs.take().empty());
  EXPECT_EQ(log.back(), "黑名单订单查询--成功!");
  EXPECT_EQ(nick_->text(), QStringLiteral("买家乙"));
  press("黑名单添加按钮");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1|买家乙|2024年3月5日-13时5分9秒"}));
}

TEST_F(BlacklistPageTest, QueryBothWays) {
  add("Abc");
  dialogs.take();
  struct Case {
    const char* nick;
    const char* box;
    const char* log;
  };
  for (const Case& c :
       {Case{"Abc", "该用户已经在黑名单!", "黑名单查询--成功"}, Case{"abc", "该用户不在黑名单!", "黑名单查询--失败"},
        Case{"Abc ", "该用户不在黑名单!", "黑名单查询--失败"}}) {
    SCOPED_TRACE(c.nick);
    type("黑名单查询编辑框", c.nick);
    press("黑名单查询按钮");
    EXPECT_EQ(dialogs.take(), (std::vector<std::string>{c.box}));
    EXPECT_EQ(log.back(), c.log);
  }
}

TEST_F(BlacklistPageTest, DeleteThroughTheMenu) {
  add("甲");
  add("乙");
  dialogs.take();
  // With no row selected the right-click pops nothing up.
  list_->setCurrentItem(nullptr);
  list_->clearSelection();
  emit list_->customContextMenuRequested(QPoint(5, 5));
  EXPECT_FALSE(page_->menu()->isVisible());

  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, row_rect(0).center());
  emit list_->customContextMenuRequested(row_rect(0).center());
  EXPECT_TRUE(page_->menu()->isVisible());
  page_->menu()->hide();
  // Asked first; No keeps the buyer listed.
  dialogs.answers = {false, true, true};
  page_->menu()->actions()[0]->trigger();
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"确定将 甲 从黑名单中删除吗?"}));
  EXPECT_EQ(rows().size(), 2u);
  page_->menu()->actions()[0]->trigger();
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"确定将 甲 从黑名单中删除吗?", "删除成功!"}));
  EXPECT_EQ(log.back(), "黑名单--删除-甲-成功!");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1|乙|2024年3月5日-13时5分9秒"}));

  // The row was deleted meanwhile: the statement matches nothing, which is a failure.
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, row_rect(0).center());
  ASSERT_TRUE(db.execute("DELETE FROM 黑名单表"));
  page_->menu()->actions()[0]->trigger();
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"确定将 乙 从黑名单中删除吗?", "删除失败!"}));
  EXPECT_EQ(log.back(), "黑名单--删除-乙-失败!");
  EXPECT_TRUE(rows().empty());
}
