// The card-key window as the operator uses it: real widgets found by name, the real database of a run
// directory, the import on its own thread.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "card_key_fixture.h"
#include "find_widget.h"
#include "page_fixture.h"
#include "records/backup_restore.h"
#include "records/pages/card_key_window.h"
#include "text/encoding.h"

namespace varnel::testing {
namespace {

constexpr const char* kItem = "点卡 100元";
constexpr const char* kStarted = "导入卡密进行中....";

class CardKeyWindowTest : public WithPageContext<CardKeyTest> {
 protected:
  CardKeyWindowTest() { window->show(); }
  void TearDown() override {
    if (window && window->import_running()) wait_for_import();
    window.reset();
  }

  template <typename T>
  T* find(const char* name) {
    return find_widget<T>(window.get(), name);
  }
  QLineEdit* box(const char* name) { return find<QLineEdit>(name); }
  void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
  void type(const char* name, const std::string& text) { box(name)->setText(QString::fromStdString(text)); }
  std::string text(const char* name) { return box(name)->text().toStdString(); }

  // Chooses the file through "浏览" and fills the item name.
  void choose(const std::string& path, const std::string& item = kItem) {
    dialogs.paths.push_back(path);
    click("卡密浏览按钮");
    type("卡密宝贝名称编辑框", item);
  }
  void wait_for_import() {
    if (!window->import_running()) return;
    QSignalSpy finished(window.get(), &records::CardKeyWindow::import_finished);
    ASSERT_TRUE(finished.wait(120000));
  }
  // Imports the file's bytes and returns the boxes shown.
  std::vector<std::string> import(const std::string& bytes, const std::string& separator = "@") {
    choose(write_file("keys.txt", bytes));
    type("卡密分割编辑框", separator);
    click("卡密添加导入按钮");
    wait_for_import();
    return dialogs.take();
  }
  std::unique_ptr<records::CardKeyWindow> window = std::make_unique<records::CardKeyWindow>(context);
};

using Texts = std::vector<std::string>;

TEST_F(CardKeyWindowTest, ShowsEveryControlWithItsCaption) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("添加卡密"));
  EXPECT_EQ(find<QPushButton>("卡密浏览按钮")->text(), "浏览");
  EXPECT_EQ(find<QPushButton>("卡密添加导入按钮")->text(), "导入");
  EXPECT_EQ(find<QPushButton>("卡密添加取消按钮")->text(), "取消");
  EXPECT_EQ(find<QPushButton>("卡密添加手动按钮")->text(), "添加");
  EXPECT_EQ(text("卡密分割编辑框"), "@");
  type("卡密添加手动密码编辑框", "abc");
  EXPECT_EQ(box("卡密添加手动密码编辑框")->displayText(), "***");
  EXPECT_EQ(find<QGroupBox>("手动添加区")->title(), "手动添加区");
  EXPECT_NE(find<QComboBox>("卡密宝贝名称组合框"), nullptr);
  EXPECT_NE(box("卡密浏览编辑框"), nullptr);
  EXPECT_NE(box("卡密宝贝名称编辑框"), nullptr);
  EXPECT_NE(box("卡密添加手动名称编辑框"), nullptr);
  EXPECT_FALSE(find<QLabel>("卡密透明标签")->isVisible());
  Texts captions;
  for (QLabel* label : window->findChildren<QLabel*>())
    if (!label->text().isEmpty()) captions.push_back(label->text().toStdString());
  std::sort(captions.begin(), captions.end());
  Texts expected = {"卡密文件",
                    "分割帐号密码的符号：",
                    "示例：帐号@密码  取中间的符号\"@\"，每行一个帐号密码",
                    "对应宝贝名称",
                    "宝贝名称",
                    "注：宝贝名称在上面的\"对应宝贝名称\"里输入！",
                    "帐 号",
                    "密 码"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(captions, expected);
}

TEST_F(CardKeyWindowTest, NothingIsClippedAtTheFixedSize) {
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->parentWidget()) continue;
    const char* name = w->metaObject()->className();
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->objectName().toStdString() << " " << name;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
      EXPECT_LE(w->sizeHint().width(), w->width()) << w->objectName().toStdString();
    }
  }
}

TEST_F(CardKeyWindowTest, TheFileDialogOffersTextFilesAndKeepsThePathOnCancel) {
  choose(run_dir.file("a.txt"));
  EXPECT_EQ(dialogs.dialogs.back().text, "文本文件(*.txt)|*.txt");
  EXPECT_EQ(text("卡密浏览编辑框"), run_dir.file("a.txt"));
  dialogs.paths.push_back(std::nullopt);
  click("卡密浏览按钮");
  EXPECT_EQ(text("卡密浏览编辑框"), run_dir.file("a.txt"));
}

TEST_F(CardKeyWindowTest, ImportsAFileOnItsOwnThreadWithTheWindowCovered) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += text::utf8_to_gb("帐号" + std::to_string(i) + "@密码\r\n").value();
  choose(write_file("keys.txt", bytes));
  QSignalSpy progress(find<QProgressBar>("卡密导入进度条"), &QProgressBar::valueChanged);
  click("卡密添加导入按钮");
  EXPECT_TRUE(window->import_running());
  EXPECT_EQ(window->windowTitle().toStdString(), records::kImportingTitle);
  EXPECT_TRUE(find<QLabel>("卡密透明标签")->isVisible());
  EXPECT_TRUE(find<QProgressBar>("卡密导入进度条")->isVisible());
  EXPECT_FALSE(find<QPushButton>("卡密添加导入按钮")->isEnabled());
  EXPECT_EQ(take_log(), Texts{kStarted});
  wait_for_import();
  EXPECT_EQ(dialogs.take(), Texts{"导入成功!"});
  EXPECT_EQ(take_log(), Texts{"导入卡密--成功!"});
  EXPECT_EQ(window->windowTitle(), QStringLiteral("添加卡密"));
  EXPECT_FALSE(find<QLabel>("卡密透明标签")->isVisible());
  EXPECT_TRUE(find<QPushButton>("卡密添加导入按钮")->isEnabled());
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.back().at(0).toInt(), 20000);
  EXPECT_EQ(stock().size(), 20000u);
  EXPECT_EQ(stock().front(), (StockRow{kItem, "帐号0", "密码", "否"}));
}

TEST_F(CardKeyWindowTest, ClosingIsRefusedWhileAnImportRuns) {
  choose(write_file("keys.txt", "a@b\r\n"));
  click("卡密添加导入按钮");
  window->close();
  QTest::keyClick(window.get(), Qt::Key_Escape);
  click("卡密添加取消按钮");  // covered
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(dialogs.take(), Texts(2, "卡密导入中,不能退出!"));
  wait_for_import();
  EXPECT_EQ(dialogs.take(), Texts{"导入成功!"});
  click("卡密添加取消按钮");
  EXPECT_FALSE(window->isVisible());
}

TEST_F(CardKeyWindowTest, EachFileFormImportsItsKeys) {
  struct Case {
    const char* what;
    std::string bytes, separator;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  const Case cases[] = {
      {"GBK, Chinese next to @",
       text::utf8_to_gb("张三丂@密码乙\r\n丂@口令\r\n").value(),
       "@",
       {{"张三丂", "密码乙"}, {"丂", "口令"}}},
      {"UTF-8 with BOM", "\xEF\xBB\xBF李四@密码\r\n", "@", {{"李四", "密码"}}},
      {"four hyphens", "a@1----b-2\r\n", "----", {{"a@1", "b-2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db.execute("DELETE FROM 卡密表"));
    EXPECT_EQ(import(c.bytes, c.separator), Texts{"导入成功!"});
    std::vector<StockRow> expected;
    for (const auto& [a, p] : c.keys) expected.push_back({kItem, a, p, "否"});
    EXPECT_EQ(stock(), expected);
  }
}

TEST_F(CardKeyWindowTest, EachFailureIsToldLoggedAndStoresNothing) {
  add_key("其他", "x", "y");
  const std::vector<StockRow> before = stock();
  struct Case {
    const char* what;
    std::string bytes;
    std::string message, log_line;
  };
  const Case cases[] = {
      {"a blank line", "a@b\r\n\r\nc@d\r\n", "文本分隔出错!,请确保分隔符能否识别!", "导入卡密--文本分隔出错!"},
      {"ends with the separator", "a@b\r\nc@\r\n", "文本分隔出错!,请确保分隔符能否识别!", "导入卡密--文本分隔出错!"},
      {"neither GBK nor UTF-8", "a@b\r\n\xFF\xFE@\x80\r\n", "卡密文件编码无法识别!,请保存为GBK或UTF-8编码的文本文件!",
       "导入卡密--卡密文件编码无法识别!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(import(c.bytes), Texts{c.message});
    EXPECT_EQ(take_log(), (Texts{kStarted, c.log_line}));
    EXPECT_EQ(stock(), before);
    EXPECT_EQ(items(), Texts{"其他"});
    EXPECT_EQ(text("卡密分割编辑框"), "@");
  }
  refuse_insert("卡密表", "NEW.帐号 = 'boom'");
  EXPECT_EQ(import("a@b\r\nboom@c\r\n"), Texts{"数据保存出错!"});
  EXPECT_EQ(take_log(), (Texts{kStarted, "导入卡密--数据库保存出错!"}));
  EXPECT_EQ(stock(), before);
  EXPECT_EQ(items(), Texts{"其他"});
}

TEST_F(CardKeyWindowTest, TheFileBoxShowsExactlyTheFileThatIsRead) {
  const std::string chosen = write_file("chosen.txt", "chosen@1");
  write_file("typed.txt", "typed@2");
  choose(chosen);
  // Typing over the box changes nothing: only "浏览" chooses.
  QLineEdit* file_box = box("卡密浏览编辑框");
  EXPECT_TRUE(file_box->isReadOnly());
  file_box->setFocus();
  file_box->selectAll();
  QTest::keyClicks(file_box, "typed.txt");
  EXPECT_EQ(text("卡密浏览编辑框"), chosen);
  type("卡密分割编辑框", "@");
  click("卡密添加导入按钮");
  wait_for_import();
  EXPECT_EQ(dialogs.take(), Texts{"导入成功!"});
  ASSERT_EQ(stock().size(), 1u);
  EXPECT_EQ(stock().front(), (StockRow{kItem, "chosen", "1", "否"}));
}

TEST_F(CardKeyWindowTest, ChecksBeforeStarting) {
  // A path typed by hand is not the file chosen.
  type("卡密浏览编辑框", write_file("typed.txt", "a@b"));
  type("卡密宝贝名称编辑框", kItem);
  click("卡密添加导入按钮");
  EXPECT_EQ(dialogs.take(), Texts{"卡密文件不存在，请重新选择！"});
  EXPECT_EQ(take_log(), Texts{"导入卡密--卡密文件不存在!"});

  std::filesystem::create_directory(run_dir.file("folder.txt"));
  choose(run_dir.file("folder.txt"));
  click("卡密添加导入按钮");
  EXPECT_EQ(dialogs.take(), Texts{"卡密文件不存在，请重新选择！"});
  take_log();

  for (const char* emptied : {"卡密分割编辑框", "卡密宝贝名称编辑框", "卡密浏览编辑框"}) {
    choose(write_file("keys.txt", "a@b"));
    type("卡密分割编辑框", "@");
    type(emptied, "");
    box("卡密添加手动名称编辑框")->setFocus();
    click("卡密添加导入按钮");
    EXPECT_EQ(dialogs.take(), Texts{"分隔符号不能为空!"}) << emptied;
    EXPECT_EQ(take_log(), Texts{"导入卡密--分隔符号不能为空!"});
    EXPECT_EQ(window->focusWidget(), box("卡密分割编辑框"));
  }
  EXPECT_FALSE(window->import_running());
  EXPECT_TRUE(stock().empty());
}

TEST_F(CardKeyWindowTest, DuplicatesAreAskedAboutOnceEitherWay) {
  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip);
    ASSERT_TRUE(db.execute("DELETE FROM 卡密表"));
    add_key(kItem, "k1", "p1", "是");
    dialogs.answers.push_back(skip);
    const Texts boxes = import("k1@p1\r\nk2@p2\r\nk2@p2\r\n");
    const std::string question = "有2个卡密与库存或文件中的卡密重复，是否跳过重复的卡密？";
    if (skip) {
      EXPECT_EQ(boxes, (Texts{question, "导入成功!\n跳过重复卡密2个"}));
      EXPECT_EQ(take_log(), (Texts{kStarted, "导入卡密--成功!", "导入卡密--跳过重复卡密2个"}));
      EXPECT_EQ(stock().size(), 2u);
    } else {
      EXPECT_EQ(boxes, (Texts{question, "导入成功!"}));
      EXPECT_EQ(take_log(), (Texts{kStarted, "导入卡密--成功!"}));
      EXPECT_EQ(stock().size(), 4u);
    }
  }
}

// Keys checked against one database must not land in another that a restore put in its place.
TEST_F(CardKeyWindowTest, ARestoreIsRefusedWhileAnImportRunsAndGoesAheadAfterIt) {
  const std::string copy = write_file("old.mdb", "");
  std::filesystem::copy_file(VARNEL_SHIPPED_DB, copy, std::filesystem::copy_options::overwrite_existing);
  const text::LocalTime today{2026, 3, 5, 14, 7, 9};
  dialogs.answers.push_back(true);
  choose(write_file("keys.txt", "k1@p1\r\nk1@p1\r\n"));
  click("卡密添加导入按钮");
  // The import holds its lock until the duplicates question, which waits for this thread, is answered.
  while (state.import_lock.try_lock()) {
    state.import_lock.unlock();
    std::this_thread::yield();
  }
  EXPECT_EQ(records::run_restore(run_dir.str(), copy, today, state.delivery_lock, state.import_lock),
            records::RestoreOutcome::import_running);
  wait_for_import();
  EXPECT_EQ(stock().size(), 1u);

  EXPECT_EQ(records::run_restore(run_dir.str(), copy, today, state.delivery_lock, state.import_lock),
            records::RestoreOutcome::done);
  EXPECT_EQ(stock().size(), 0u);
}

TEST_F(CardKeyWindowTest, TheItemListIsFilledWhenItDropsDown) {
  add_key("月卡", "a", "b");
  auto* combo = find<QComboBox>("卡密宝贝名称组合框");
  combo->showPopup();
  combo->hidePopup();
  ASSERT_EQ(combo->count(), 1);
  add_key("周卡", "c", "d");
  combo->showPopup();
  combo->hidePopup();
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), "周卡");
  emit combo->activated(1);
  EXPECT_EQ(text("卡密宝贝名称编辑框"), "周卡");
}

class ManualEntry : public CardKeyWindowTest {
 protected:
  Texts add(const std::string& account, const std::string& password, const std::string& item = kItem) {
    type("卡密宝贝名称编辑框", item);
    type("卡密添加手动名称编辑框", account);
    type("卡密添加手动密码编辑框", password);
    click("卡密添加手动按钮");
    return dialogs.take();
  }
};

TEST_F(ManualEntry, StoresOneUnusedKeyAndKeepsTheBoxes) {
  EXPECT_EQ(add(" 帐号 ", "密码"), Texts{"手动导入成功!"});
  EXPECT_EQ(take_log(), Texts{"手动导入卡密--成功!"});
  EXPECT_EQ(stock(), (std::vector<StockRow>{{kItem, " 帐号 ", "密码", "否"}}));
  EXPECT_EQ(text("卡密添加手动名称编辑框"), " 帐号 ");
  EXPECT_FALSE(find<QLabel>("卡密透明标签")->isVisible());
}

TEST_F(ManualEntry, AnEmptyBoxStopsWithoutAWord) {
  EXPECT_TRUE(add("", "pw").empty());
  EXPECT_TRUE(add("a", "").empty());
  EXPECT_TRUE(add("a", "pw", "").empty());
  EXPECT_TRUE(take_log().empty());
  EXPECT_TRUE(stock().empty());
}

TEST_F(ManualEntry, AKeyAlreadyInStockIsAskedAbout) {
  add_key(kItem, "a", "pw", "是");
  dialogs.answers = {true, false};
  const std::string question = "有1个卡密与库存或文件中的卡密重复，是否跳过重复的卡密？";
  EXPECT_EQ(add("a", "pw"), (Texts{question, "该卡密已存在,未添加!"}));
  EXPECT_EQ(take_log(), (Texts{"手动导入卡密--该卡密已存在,未添加!"}));
  EXPECT_EQ(stock().size(), 1u);
  EXPECT_EQ(add("a", "pw"), (Texts{question, "手动导入成功!"}));
  EXPECT_EQ(stock().size(), 2u);
  EXPECT_EQ(add("a", "pw2"), Texts{"手动导入成功!"});
}

TEST_F(ManualEntry, EachFailureIsToldAndRolledBack) {
  add_key("其他", "x", "y");
  const std::vector<StockRow> before = stock();
  refuse_insert("商品名表", "1");
  EXPECT_EQ(add("a", "b"), Texts{"数据保存出错!!"});
  EXPECT_EQ(take_log(), Texts{"手动导入卡密--数据库保存出错!"});
  ASSERT_TRUE(db.execute("DROP TRIGGER refuse"));
  // The name is stored but under another spelling, so the lookup after the insert finds nothing.
  ASSERT_TRUE(
      db.execute("CREATE TRIGGER rename AFTER INSERT ON 商品名表 BEGIN UPDATE 商品名表 SET 商品名称 = "
                 "商品名称 || '*' WHERE ID = NEW.ID; END"));
  EXPECT_EQ(add("a", "b"), Texts{"数据保存出错!"});
  EXPECT_EQ(take_log(), Texts{"手动导入卡密--数据库保存出错!"});
  ASSERT_TRUE(db.execute("DROP TRIGGER rename"));
  refuse_insert("卡密表", "1");
  EXPECT_EQ(add("a", "b"), Texts{"数据保存出错!!!"});
  EXPECT_EQ(take_log(), Texts{"手动导入卡密--数据库保存出错!"});
  EXPECT_EQ(stock(), before);
  EXPECT_EQ(items(), Texts{"其他"});
}

TEST_F(ManualEntry, AClosedDatabaseIsToldAndTheEntryFails) {
  db.close();
  EXPECT_EQ(add("a", "b"), (Texts{"数据库没有连接", "数据保存出错!!"}));
  EXPECT_EQ(take_log(), Texts{"手动导入卡密--数据库保存出错!"});
  EXPECT_EQ(add("", ""), Texts{"数据库没有连接"});
}

}  // namespace
}  // namespace varnel::testing
