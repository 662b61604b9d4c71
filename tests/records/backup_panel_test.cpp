#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "page_fixture.h"
#include "records/backup_restore.h"
#include "records/pages/backup_panel.h"
#include "records/pages/system_page.h"
#include "temp_dir.h"

using namespace varnel;
namespace fs = std::filesystem;

class BackupPanelTest : public varnel::testing::PageTest<records::SystemPage> {
 protected:
  void SetUp() override {
    page_ = std::make_unique<records::SystemPage>(context);
    page_->resize(554, 345);
    page_->show();
    page_->findChild<QTabWidget*>(QStringLiteral("系统管理高级选择夹"))->setCurrentIndex(3);
    label_ = find<QLabel>("系统管理标签");
    list_ = find<QTreeWidget>("系统管理超级列表框");
  }
  // The operation's box arrives on the window thread once its thread is done.
  void wait_for_box() { QTRY_VERIFY_WITH_TIMEOUT(!dialogs.boxes.empty(), 30000); }
  std::vector<std::string> row(int i) const {
    std::vector<std::string> r;
    for (int c = 0; c < list_->columnCount(); ++c) r.push_back(list_->topLevelItem(i)->text(c).toStdString());
    return r;
  }

  QLabel* label_ = nullptr;
  QTreeWidget* list_ = nullptr;
  varnel::testing::TempDir elsewhere;
};

TEST_F(BackupPanelTest, TheControlsAndTheEmptyListAtStart) {
  EXPECT_EQ(find<QPushButton>("系统管理备份按钮")->text(), QStringLiteral("备 份 数 据"));
  EXPECT_EQ(find<QPushButton>("系统管理恢复按钮")->text(), QStringLiteral("恢 复 数 据"));
  ASSERT_EQ(list_->columnCount(), 3);
  EXPECT_EQ(list_->headerItem()->text(0), QStringLiteral("事 件"));
  EXPECT_EQ(list_->headerItem()->text(1), QStringLiteral("日 期"));
  EXPECT_EQ(list_->headerItem()->text(2), QStringLiteral("(备 份 / 恢 复)   地 址"));
  EXPECT_EQ(list_->columnWidth(0), 50);
  EXPECT_EQ(list_->columnWidth(1), 175);
  EXPECT_EQ(list_->columnWidth(2), 200);
  EXPECT_EQ(list_->topLevelItemCount(), 0);
  EXPECT_TRUE(label_->text().isEmpty());
}

TEST_F(BackupPanelTest, ABackupShowsItsLabelThenItsBoxLogLineAndTheList) {
  dialogs.paths.push_back(elsewhere.str());
  press("系统管理备份按钮");
  ASSERT_EQ(dialogs.dialogs.size(), 1u);
  EXPECT_EQ(dialogs.dialogs[0].caption, "选择备份的地址");
  EXPECT_EQ(label_->text(), QStringLiteral("正在备份数据，请稍等．．．"));
  wait_for_box();
  EXPECT_TRUE(label_->text().isEmpty());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "提示");
  EXPECT_EQ(dialogs.boxes[0].text, "备份成功");
  EXPECT_EQ(dialogs.boxes[0].icon, ui::BoxIcon::information);
  EXPECT_EQ(log, std::vector<std::string>{"系统管理--备份数据成功!"});
  const std::string today = text::date_text(text::local_now());
  ASSERT_EQ(list_->topLevelItemCount(), 1);
  EXPECT_EQ(row(0), (std::vector<std::string>{"备份", today, elsewhere.str() + "/" + today + "数据\\data.mdb"}));
  // A list of records, not a tree: the first column's text starts at the column's edge, as in the other lists.
  EXPECT_EQ(list_->visualRect(list_->model()->index(0, 0)).left(), 0);
  EXPECT_EQ(list_->topLevelItem(0)->toolTip(2).toStdString(), row(0)[2]);  // the path wider than its column
}

TEST_F(BackupPanelTest, ARestoreAsksForADatabaseFileAndTellsItsOutcome) {
  const std::string not_a_database = elsewhere.file("notes.mdb");
  std::ofstream(not_a_database) << "text";
  // Answered No, the restore does not happen.
  dialogs.paths.push_back(not_a_database);
  dialogs.answers.push_back(false);
  press("系统管理恢复按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{records::kRestoreQuestion});
  EXPECT_TRUE(label_->text().isEmpty());

  dialogs.paths.push_back(not_a_database);
  dialogs.answers.push_back(true);
  press("系统管理恢复按钮");
  ASSERT_EQ(dialogs.dialogs.size(), 2u);
  EXPECT_EQ(dialogs.dialogs[1].text, "数据库|*.mdb");
  EXPECT_EQ(label_->text(), QStringLiteral("正在恢复数据，请稍等．．．"));
  dialogs.boxes.clear();
  wait_for_box();
  EXPECT_TRUE(label_->text().isEmpty());
  EXPECT_EQ(dialogs.boxes[0].caption, "提示");
  EXPECT_EQ(dialogs.boxes[0].text, "恢复失败！\n文件不是本程序的数据库");
  EXPECT_EQ(dialogs.boxes[0].icon, ui::BoxIcon::information);
  EXPECT_EQ(log, std::vector<std::string>{"系统管理--恢复数据失败!文件不是本程序的数据库"});
  EXPECT_EQ(list_->topLevelItemCount(), 0);

  // A sound copy then comes back.
  dialogs.boxes.clear();
  ASSERT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), text::local_now()), records::BackupOutcome::done);
  const std::string copy = records::backup_copy_path(elsewhere.str(), text::local_now());
  dialogs.paths.push_back(copy);
  dialogs.answers.push_back(true);
  press("系统管理恢复按钮");
  dialogs.boxes.clear();
  wait_for_box();
  EXPECT_EQ(dialogs.boxes[0].text, "恢复成功！");
  EXPECT_EQ(log.back(), "系统管理--恢复数据成功!");
  ASSERT_EQ(list_->topLevelItemCount(), 2);
  EXPECT_EQ(row(1)[0], "恢复");
  EXPECT_EQ(row(1)[2], copy);
}

TEST_F(BackupPanelTest, ACancelledDialogCancelsTheOperation) {
  for (const char* button : {"系统管理备份按钮", "系统管理恢复按钮"}) {
    SCOPED_TRACE(button);
    dialogs.paths.push_back(std::nullopt);
    press(button);
    EXPECT_TRUE(dialogs.paths.empty());
    EXPECT_TRUE(label_->text().isEmpty());
  }
  // Nothing runs behind the cancelled dialogs: no box ever comes, nothing is written.
  QTest::qWait(200);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(fs::exists(run_dir.file("data/Database.dat")));
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}
