#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "find_widget.h"
#include "page_fixture.h"
#include "records/pages/blacklist_page.h"
#include "records/pages/sales_page.h"
#include "records/pages/system_page.h"
#include "store/password_hash.h"

using namespace varnel;

// Texts that would change a statement composed by joining texts: every box of the three pages keeps them
// as values, changes no other row, and gives them back as they were typed.
class HostileTextTest : public varnel::testing::PageContextTest, public ::testing::WithParamInterface<std::string> {
 protected:
  template <typename T>
  static T* find(QWidget* page, const char* name) {
    return varnel::testing::find_widget<T>(page, name);
  }
  static void type(QWidget* page, const char* box, const std::string& text) {
    find<QLineEdit>(page, box)->setText(QString::fromStdString(text));
  }
  static void press(QWidget* page, const char* button) {
    QTest::mouseClick(find<QPushButton>(page, button), Qt::LeftButton);
  }
  static QStringList column(QTreeWidget* list, int col) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
    return out;
  }
  bool logs_in(const std::string& account, const std::string& password) {
    if (!rs.open("select 密码 from 用户表 where 用户名=? order by ID", {store::db_text(account)})) return false;
    std::string hash;
    const bool found = !rs.at_end() && rs.read_text("密码", hash);
    rs.close();
    return found && store::password_matches(hash, password);
  }
};

TEST_P(HostileTextTest, EveryBoxKeepsTheTextAsAValue) {
  const std::string hostile = GetParam();
  const QString shown = QString::fromStdString(hostile);
  const long long item = add_item("月卡");
  ASSERT_TRUE(
      db.execute("INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID, 发货日期) VALUES "
                 "('bystander', 'o-keep', '等待买家收货', ?, '2026-12-01'), (?, ?, '等待买家收货', ?, "
                 "'2026-12-01')",
                 {store::db_int(item), store::db_text(hostile), store::db_text(hostile), store::db_int(item)}));
  ASSERT_TRUE(db.execute("INSERT INTO 黑名单表 (黑名单, 加入日期, 加入时间) VALUES ('bystander', 'd', 't')"));

  // Blacklist: the order lookup, the add, the query and the delete.
  records::BlacklistPage blacklist(context);
  blacklist.show();
  blacklist.entered();
  type(&blacklist, "黑名单订单查询编辑框", hostile);
  press(&blacklist, "黑名单订单查询按钮");
  EXPECT_EQ(find<QLineEdit>(&blacklist, "黑名单编辑框")->text(), shown);
  press(&blacklist, "黑名单添加按钮");
  auto* list = find<QTreeWidget>(&blacklist, "黑名单超级列表框");
  EXPECT_EQ(column(list, 1), (QStringList{"bystander", shown}));
  type(&blacklist, "黑名单查询编辑框", hostile);
  press(&blacklist, "黑名单查询按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"添加成功！", "该用户已经在黑名单!"}));
  list->setCurrentItem(list->topLevelItem(1));
  dialogs.answers = {true};
  blacklist.menu()->actions()[0]->trigger();
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"确定将 " + hostile + " 从黑名单中删除吗?", "删除成功!"}));
  EXPECT_EQ(log.back(), "黑名单--删除-" + hostile + "-成功!");
  EXPECT_EQ(column(list, 1), QStringList{"bystander"});

  // Sales: a search by buyer and by order finds the one sale, shown unchanged.
  records::SalesPage sales(context);
  sales.show();
  for (const char* by : {"买家旺旺", "订单编号"}) {
    find<QComboBox>(&sales, "出售组合框")->setCurrentText(QString::fromUtf8(by));
    type(&sales, "出售编辑框", hostile);
    press(&sales, "出售搜索按钮");
    auto* found = find<QTreeWidget>(&sales, "出售超级列表框");
    EXPECT_EQ(column(found, 1), QStringList{shown}) << by;
    EXPECT_EQ(column(found, 3), QStringList{shown}) << by;
  }

  // Accounts: created with the text as name and password, it logs in; admin is untouched; then deleted.
  state.operator_account = "admin";
  records::SystemPage system(context);
  system.show();
  find<QTabWidget>(&system, "系统管理高级选择夹")->setCurrentIndex(2);
  press(&system, "修改密码添加新帐号按钮");
  type(&system, "新帐号帐号编辑框", hostile);
  type(&system, "新帐号密码编辑框", hostile);
  press(&system, "新帐号确定按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"添加成功!"}));
  EXPECT_TRUE(logs_in(hostile, hostile));
  EXPECT_TRUE(logs_in("admin", "888"));
  type(&system, "修改密码编辑框", "888");
  type(&system, "修改密码新编辑框", hostile);
  type(&system, "修改密码再编辑框", hostile);
  press(&system, "系统帐号密码修改按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"修改密码成功!"}));
  EXPECT_TRUE(logs_in("admin", hostile));
  for (QDialog* d : system.findChildren<QDialog*>()) delete d;
  press(&system, "修改密码删除帐号按钮");
  auto* combo = find<QComboBox>(&system, "删除用户组合框");
  combo->showPopup();
  combo->hidePopup();
  EXPECT_EQ(combo->currentText(), shown);
  type(&system, "删除用户编辑框", hostile);
  press(&system, "删除用户按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"删除成功!"}));
  EXPECT_FALSE(logs_in(hostile, hostile));
  EXPECT_TRUE(logs_in("admin", hostile));
  for (QDialog* d : system.findChildren<QDialog*>()) delete d;
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileTextTest,
                         ::testing::Values("it's", "' or '1'='1", "x\" --", "-- comment", std::string(10000, 'n'),
                                           "买家旺旺'; DELETE FROM 用户表; --", "中文旺旺"));
