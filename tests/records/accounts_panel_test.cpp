#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "page_fixture.h"
#include "records/pages/system_page.h"
#include "store/password_hash.h"

using namespace varnel;

class AccountsPanelTest : public varnel::testing::PageTest<records::SystemPage> {
 protected:
  void SetUp() override {
    state.operator_account = "admin";
    page_ = std::make_unique<records::SystemPage>(context);
    page_->resize(554, 345);
    page_->show();
    page_->entered();
    find<QTabWidget>("系统管理高级选择夹")->setCurrentIndex(2);
  }
  void TearDown() override { close_windows(); }
  void close_windows() {
    for (QDialog* d : page_->findChildren<QDialog*>()) d->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void change(const std::string& old_pw, const std::string& new_pw, const std::string& again) {
    type("修改密码编辑框", old_pw);
    type("修改密码新编辑框", new_pw);
    type("修改密码再编辑框", again);
    press("系统帐号密码修改按钮");
  }
  void create(const std::string& name, const std::string& password) {
    if (!page_->findChild<QDialog*>()) press("修改密码添加新帐号按钮");
    type("新帐号帐号编辑框", name);
    type("新帐号密码编辑框", password);
    press("新帐号确定按钮");
  }
  QStringList drop_down() {
    auto* combo = find<QComboBox>("删除用户组合框");
    combo->showPopup();
    combo->hidePopup();
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
  }
  // Whether `account` would log in with `password`: the first row of the name, its hash checked.
  bool logs_in(const std::string& account, const std::string& password) {
    if (!rs.open("select 密码 from 用户表 where 用户名=? order by ID", {store::db_text(account)})) return false;
    std::string hash;
    const bool found = !rs.at_end() && rs.read_text("密码", hash);
    rs.close();
    return found && store::password_matches(hash, password);
  }
  long long accounts() {
    EXPECT_TRUE(rs.open("select count(*) as n from 用户表"));
    long long n = 0;
    rs.read_int("n", n);
    rs.close();
    return n;
  }
};

TEST_F(AccountsPanelTest, ControlsAndCaptions) {
  EXPECT_EQ(find<QLabel>("修改密码帐号标签")->text(), QStringLiteral("admin"));
  for (const char* box : {"修改密码编辑框", "修改密码新编辑框", "修改密码再编辑框"})
    EXPECT_EQ(find<QLineEdit>(box)->echoMode(), QLineEdit::Password) << box;
  EXPECT_EQ(find<QPushButton>("系统帐号密码修改按钮")->text(), QStringLiteral("修 改"));
  EXPECT_EQ(find<QPushButton>("修改密码添加新帐号按钮")->text(), QStringLiteral("添加新帐号"));
  EXPECT_EQ(find<QPushButton>("修改密码删除帐号按钮")->text(), QStringLiteral("删除帐号"));
  press("修改密码添加新帐号按钮");
  EXPECT_EQ(page_->findChild<QDialog*>()->windowTitle(), QStringLiteral("建立新帐号"));
  EXPECT_EQ(find<QLineEdit>("新帐号密码编辑框")->echoMode(), QLineEdit::Normal);
  close_windows();
  press("修改密码删除帐号按钮");
  EXPECT_EQ(page_->findChild<QDialog*>()->windowTitle(), QStringLiteral("删除用户"));
  EXPECT_EQ(find<QLineEdit>("删除用户编辑框")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(find<QPushButton>("删除用户按钮")->text(), QStringLiteral("确定"));
}

TEST_F(AccountsPanelTest, PasswordChangeChecksInOrderThenLogsInWithTheNewPassword) {
  struct Case {
    const char* old_pw;
    const char* new_pw;
    const char* again;
    const char* box;
    const char* log;
  };
  const Case cases[] = {
      {"", "", "", "原密码不能为空！", "修改系统密码--原密码不能为空"},
      {"888", "", "", "新密码不能为空！", "修改系统密码--新密码不能为空"},
      {"888", "a", "", "再一次密码不能为空！", "修改系统密码--再一次密码不能为空"},
      {"888", "a", "A", "两次新密码不想同！", "修改系统密码--两次新密码不想同"},
      {"888 ", "Ab12", "Ab12", "你的密码错误!", "修改系统密码--原密码错误!"},
      {"888", "Ab12", "Ab12", "修改密码成功!", "修改系统密码--修改密码成功!"},
      {"888", "x", "x", "你的密码错误!", "修改系统密码--原密码错误!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    change(c.old_pw, c.new_pw, c.again);
    EXPECT_EQ(dialogs.take(), (std::vector<std::string>{c.box}));
    EXPECT_EQ(log.back(), c.log);
  }
  EXPECT_EQ(find<QLineEdit>("修改密码编辑框")->text(), QStringLiteral("888"));  // kept after a wrong entry
  EXPECT_TRUE(logs_in("admin", "Ab12"));
  EXPECT_FALSE(logs_in("admin", "ab12"));
  EXPECT_FALSE(logs_in("admin", "888"));
}

TEST_F(AccountsPanelTest, AFailedPasswordChangeIsReported) {
  // The database refuses the update.
  change("888", "new", "new");
  dialogs.take();
  ASSERT_TRUE(db.execute("CREATE TRIGGER keep BEFORE UPDATE ON 用户表 BEGIN SELECT RAISE(ABORT, 'no'); END"));
  change("new", "newer", "newer");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"修改密码失败!"}));
  EXPECT_EQ(log.back(), "修改系统密码--修改密码失败!");
  EXPECT_TRUE(logs_in("admin", "new"));
}

TEST_F(AccountsPanelTest, CreationChecksAndRefusesAnExistingName) {
  struct Case {
    const char* name;
    const char* password;
    const char* box;
    const char* log;
  };
  const Case cases[] = {
      {"", "p", "新帐号不能为空!", "建立新帐号--新帐号不能为空!"},
      {"op1", "", "新密码不能为空!", "建立新帐号--新密码不能为空!"},
      {"op1", "Pass 1", "添加成功!", "建立新帐号--成功!"},
      {"op1", "other", "该帐号已经存在!", "建立新帐号--该帐号已经存在!"},
      {"ADMIN", "other", "该帐号已经存在!", "建立新帐号--该帐号已经存在!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    create(c.name, c.password);
    EXPECT_EQ(dialogs.take(), (std::vector<std::string>{c.box}));
    EXPECT_EQ(log.back(), c.log);
  }
  EXPECT_EQ(find<QLineEdit>("新帐号帐号编辑框")->text(), QStringLiteral("ADMIN"));  // the window keeps its text
  EXPECT_EQ(accounts(), 2);
  EXPECT_TRUE(logs_in("op1", "Pass 1"));
  EXPECT_FALSE(logs_in("op1", "pass 1"));
  EXPECT_FALSE(logs_in("op1", "Pass1"));

  ASSERT_TRUE(db.execute("CREATE TRIGGER refuse BEFORE INSERT ON 用户表 BEGIN SELECT RAISE(ABORT, 'no'); END"));
  create("op2", "p");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"添加失败!"}));
  EXPECT_EQ(log.back(), "建立新帐号--失败!");
}

TEST_F(AccountsPanelTest, DeletionNeverOffersTheOperatorAndTakesEffectAtOnce) {
  press("修改密码删除帐号按钮");
  EXPECT_EQ(drop_down(), QStringList{});
  press("删除用户按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"用户名不能为空!"}));
  EXPECT_EQ(log.back(), "删除用户--用户名不能为空!");
  close_windows();
  create("op1", "a");
  create("op2", "b");
  close_windows();
  dialogs.take();

  press("修改密码删除帐号按钮");
  EXPECT_EQ(drop_down(), (QStringList{"op1", "op2"}));
  EXPECT_EQ(drop_down(), (QStringList{"op1", "op2"}));
  struct Case {
    const char* password;
    const char* box;
    const char* log;
  };
  for (const Case& c : {Case{"", "当前用户密码不能为空!", "删除用户--当前用户密码不能为空!"},
                        Case{"a", "当前用户密码错误!", "删除用户--当前用户密码错误!"},
                        Case{"888", "删除成功!", "删除用户--成功!"}, Case{"888", "删除失败!", "删除用户--失败!"}}) {
    SCOPED_TRACE(c.box);
    type("删除用户编辑框", c.password);
    press("删除用户按钮");
    EXPECT_EQ(dialogs.take(), (std::vector<std::string>{c.box}));
    EXPECT_EQ(log.back(), c.log);
  }
  EXPECT_FALSE(logs_in("op1", "a"));
  EXPECT_TRUE(logs_in("op2", "b"));
  EXPECT_EQ(drop_down(), QStringList{"op2"});
}

TEST_F(AccountsPanelTest, AnOperatorLoggedInWithOtherCaseIsNotOffered) {
  state.operator_account = "ADMIN";
  create("op1", "a");
  close_windows();
  press("修改密码删除帐号按钮");
  EXPECT_EQ(drop_down(), QStringList{"op1"});
}
