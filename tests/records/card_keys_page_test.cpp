#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "page_fixture.h"
#include "records/pages/card_keys_page.h"
#include "records/pages/list_pager_controls.h"

using namespace varnel;

class CardKeysPageTest : public varnel::testing::PageTest<records::CardKeysPage> {
 protected:
  void SetUp() override {
    month_ = add_item("月卡");
    add_keys(month_, 250, false, "m");
    const long long week = add_item("周卡");
    add_keys(week, 2, false, "w");
    add_keys(week, 30, true, "wu");
    add_item("年卡");
    add_keys(999, 7, false, "orphan");  // its item row is gone
    page_ = std::make_unique<records::CardKeysPage>(context);
    page_->resize(554, 345);
    page_->show();
    page_->entered();
    combo_ = find<QComboBox>("卡密查看组合框");
    list_ = find<QTreeWidget>("卡密超级列表框");
    page_size_ = find<QLineEdit>("卡_每页显示编辑框");
    page_count_ = find<QLabel>("卡_总页数标签");
    current_ = find<QLineEdit>("卡_当前页编辑框");
    used_ = find<QCheckBox>("是否以使用选择框");
    stock_ = find<QLabel>("卡_库存标签");
  }

  // Drops the combo's list down and picks an entry with the keyboard, as the operator does.
  void choose(const char* item) {
    combo_->showPopup();
    const int index = combo_->findText(QString::fromUtf8(item));
    ASSERT_GE(index, 0) << item;
    combo_->view()->setCurrentIndex(combo_->model()->index(index, 0));
    QTest::keyClick(combo_->view(), Qt::Key_Return);
    ASSERT_EQ(combo_->currentText(), QString::fromUtf8(item));
  }
  void type_page(const char* page) {
    current_->clear();
    QTest::keyClicks(current_, QString::fromUtf8(page));
  }
  std::vector<std::string> column(int c) const {
    std::vector<std::string> cells;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) cells.push_back(list_->topLevelItem(i)->text(c).toStdString());
    return cells;
  }
  // Row numbers 1..n and accounts prefix<first>.. in order.
  void expect_rows(int count, const std::string& prefix, int first) {
    ASSERT_EQ(list_->topLevelItemCount(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(list_->topLevelItem(i)->text(0).toStdString(), std::to_string(i + 1));
      EXPECT_EQ(list_->topLevelItem(i)->text(1).toStdString(), prefix + std::to_string(first + i));
      EXPECT_EQ(list_->topLevelItem(i)->text(2).toStdString(), "p-" + prefix + std::to_string(first + i));
    }
  }
  std::string shown() const { return current_->text().toStdString() + "/" + page_count_->text().toStdString(); }

  long long month_ = 0;
  QComboBox* combo_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLineEdit* page_size_ = nullptr;
  QLabel* page_count_ = nullptr;
  QLineEdit* current_ = nullptr;
  QCheckBox* used_ = nullptr;
  QLabel* stock_ = nullptr;
};

TEST_F(CardKeysPageTest, ControlsAndTheItemCombo) {
  EXPECT_EQ(list_->headerItem()->text(1), QStringLiteral("帐号"));
  EXPECT_EQ(list_->columnWidth(0), 40);
  EXPECT_EQ(list_->columnWidth(1), 250);
  EXPECT_EQ(list_->columnWidth(2), 250);
  EXPECT_EQ(page_size_->text(), QStringLiteral("100"));
  EXPECT_EQ(page_count_->text(), QString());
  EXPECT_EQ(current_->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(used_->text(), QStringLiteral("是否以使用"));
  EXPECT_EQ(find<QPushButton>("添加卡密按钮")->text(), QStringLiteral("添加卡密"));
  EXPECT_EQ(combo_->count(), 1);
  EXPECT_EQ(combo_->currentText(), QStringLiteral("请选择"));

  combo_->showPopup();
  QStringList entries;
  for (int i = 0; i < combo_->count(); ++i) entries << combo_->itemText(i);
  EXPECT_EQ(entries, (QStringList{"全部", "月卡", "周卡", "年卡"}));
  combo_->hidePopup();

  // Before the first listing the paging buttons do nothing.
  type_page("2");
  for (const char* b : {"卡_上一页按钮", "卡_跳按钮", "卡_下一页按钮"}) press(b);
  EXPECT_EQ(list_->topLevelItemCount(), 0);
  EXPECT_EQ(page_count_->text(), QString());
}

TEST_F(CardKeysPageTest, PagingFollowsTheTypedPageAndLandsWithinTheResult) {
  enum Action { choose_month, next, previous, jump };
  struct Step {
    const char* name;
    Action action;
    const char* typed;  // typed into the current-page box first, unless null
    const char* page_size;
    std::string shown;  // current page / page count afterwards
    int rows;
    int first;  // number of the first key listed
  };
  const Step steps[] = {
      {"250 keys in pages of 100", choose_month, nullptr, "100", "1/3", 100, 0},
      {"page 2", next, nullptr, nullptr, "2/3", 100, 100},
      {"page 3", next, nullptr, nullptr, "3/3", 50, 200},
      {"next on the last page", next, nullptr, nullptr, "3/3", 50, 200},
      {"7 jumps to the last page", jump, "7", nullptr, "3/3", 50, 200},
      {"0 jumps to the first", jump, "0", nullptr, "1/3", 100, 0},
      {"previous on page 1", previous, nullptr, nullptr, "1/3", 100, 0},
      {"a size typed now waits for the next listing", next, nullptr, "10", "2/3", 100, 100},
      {"previous", previous, nullptr, nullptr, "1/3", 100, 0},
      {"pages of 28", choose_month, nullptr, "28", "1/9", 28, 0},
      {"next counts from a typed 5", next, "5", nullptr, "6/9", 28, 140},
      {"previous counts from a typed 5", previous, "5", nullptr, "4/9", 28, 84},
      {"12.7 gives pages of 12", choose_month, nullptr, "12.7", "1/21", 12, 0},
      {"the last of them", jump, "21", nullptr, "21/21", 10, 240},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.page_size) page_size_->setText(QString::fromUtf8(s.page_size));
    if (s.typed) type_page(s.typed);
    switch (s.action) {
      case choose_month:
        choose("月卡");
        break;
      case next:
        press("卡_下一页按钮");
        break;
      case previous:
        press("卡_上一页按钮");
        break;
      case jump:
        press("卡_跳按钮");
        break;
    }
    EXPECT_EQ(shown(), s.shown);
    expect_rows(s.rows, "m", s.first);
  }
}

TEST_F(CardKeysPageTest, APageSizeBelowOneIsRefusedAndTheListStaysAsItWas) {
  // Before any listing the box gets back the size it showed at start.
  page_size_->setText("0");
  choose("月卡");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{records::kPageSizeRefused});
  EXPECT_EQ(page_size_->text(), QStringLiteral("100"));
  EXPECT_EQ(list_->topLevelItemCount(), 0);

  page_size_->setText("12");
  choose("月卡");
  press("卡_下一页按钮");
  for (const char* typed : {"0", "-3", "", "0.9"}) {
    SCOPED_TRACE(typed);
    page_size_->setText(QString::fromUtf8(typed));
    choose("月卡");
    EXPECT_EQ(dialogs.take(), std::vector<std::string>{records::kPageSizeRefused});
    EXPECT_EQ(page_size_->text(), QStringLiteral("12"));
    EXPECT_EQ(shown(), "2/21");
    expect_rows(12, "m", 12);
  }
}

TEST_F(CardKeysPageTest, AButtonThatDoesNothingListsNothingAnew) {
  choose("月卡");
  press("卡_下一页按钮");
  press("卡_下一页按钮");
  // The check box takes effect at the next listing; a button that does nothing shows no used keys.
  used_->setChecked(true);
  press("卡_下一页按钮");
  EXPECT_EQ(shown(), "3/3");
  expect_rows(50, "m", 200);
  type_page("1");
  press("卡_上一页按钮");
  expect_rows(50, "m", 200);
  press("卡_跳按钮");
  EXPECT_EQ(shown(), "0/0");  // 月卡 has no used keys
  EXPECT_EQ(list_->topLevelItemCount(), 0);
}

TEST_F(CardKeysPageTest, AllItemsUsedKeysAndTheStockLine) {
  page_size_->setText("1000");
  choose("全部");
  EXPECT_EQ(shown(), "1/1");
  EXPECT_EQ(list_->topLevelItemCount(), 252);  // the orphans are left out
  EXPECT_EQ(column(1).back(), "w1");
  EXPECT_EQ(stock_->text(), QStringLiteral("未使用: 252   已使用: 30"));

  used_->setChecked(true);
  choose("周卡");
  expect_rows(30, "wu", 0);
  EXPECT_EQ(stock_->text(), QStringLiteral("未使用: 2   已使用: 30"));

  // Every listing counts again: a key delivered meanwhile shows at the next page change.
  ASSERT_TRUE(db.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE 帐号='w0'"));
  press("卡_跳按钮");
  EXPECT_EQ(list_->topLevelItemCount(), 31);
  EXPECT_EQ(column(1).front(), "w0");  // listed in the order the keys were added
  EXPECT_EQ(stock_->text(), QStringLiteral("未使用: 1   已使用: 31"));

  choose("年卡");
  EXPECT_EQ(shown(), "0/0");
  EXPECT_EQ(list_->topLevelItemCount(), 0);
  EXPECT_EQ(stock_->text(), QStringLiteral("未使用: 0   已使用: 0"));
}

// The listing follows the data: entering the page lists the same page again, and while the page shows, a
// change made by a delivery on another connection is listed within seconds.
TEST_F(CardKeysPageTest, TheListingIsListedAgainWhenThePageShowsAndWhenTheDataChanges) {
  choose("月卡");
  press("卡_下一页按钮");
  store::DbConnection delivery;
  ASSERT_TRUE(delivery.open(run_dir.database(), store::kDatabasePassword));
  ASSERT_TRUE(delivery.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE 帐号 IN ('m100', 'm101')"));
  page_->entered();
  EXPECT_EQ(combo_->currentText(), QStringLiteral("月卡"));
  EXPECT_EQ(shown(), "2/3");
  expect_rows(100, "m", 102);
  EXPECT_EQ(stock_->text(), QStringLiteral("未使用: 248   已使用: 2"));

  ASSERT_TRUE(delivery.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE 帐号 = 'm0'"));
  QTRY_COMPARE(stock_->text(), QStringLiteral("未使用: 247   已使用: 3"));
  expect_rows(100, "m", 103);

  // Before any listing, entering offers only "请选择" until the list drops down.
  records::CardKeysPage fresh(context);
  fresh.entered();
  auto* fresh_combo = fresh.findChild<QComboBox*>("卡密查看组合框");
  EXPECT_EQ(fresh_combo->count(), 1);
  EXPECT_EQ(fresh_combo->currentText(), QStringLiteral("请选择"));
}

// "全部" shows each item's stock above the keys, the items below the low-stock threshold in red.
TEST_F(CardKeysPageTest, AllItemsShowsEachItemsStockAboveTheKeys) {
  context.low_stock_threshold = [] { return 5; };
  auto* summary = find<QTreeWidget>("库存概览列表框");
  choose("月卡");
  EXPECT_FALSE(summary->isVisible());
  const QRect whole = list_->geometry();
  choose("全部");
  ASSERT_TRUE(summary->isVisible());
  EXPECT_EQ(summary->headerItem()->text(3), QStringLiteral("提醒下限"));
  std::vector<std::string> lines;
  for (int i = 0; i < summary->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = summary->topLevelItem(i);
    lines.push_back(row->text(0).toStdString() + " " + row->text(1).toStdString() + " " + row->text(2).toStdString() +
                    " " + row->text(3).toStdString() + (row->foreground(0).color() == Qt::red ? " red" : ""));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"月卡 250 0 5", "周卡 2 30 5 red", "年卡 0 0 5 red"}));
  EXPECT_GE(list_->geometry().top(), summary->geometry().bottom());
  EXPECT_EQ(list_->geometry().bottom(), whole.bottom());
  choose("周卡");
  EXPECT_FALSE(summary->isVisible());
  EXPECT_EQ(list_->geometry(), whole);
}

TEST_F(CardKeysPageTest, AFailingStatementLeavesTheListEmptyAndTheLabelsAsTheyWere) {
  choose("月卡");
  const std::string stock = stock_->text().toStdString();
  db.close();
  press("卡_下一页按钮");
  EXPECT_EQ(list_->topLevelItemCount(), 0);
  EXPECT_EQ(shown(), "1/3");
  EXPECT_EQ(stock_->text().toStdString(), stock);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(log.empty());
}

// The sales list pages through the same recordset with controls of its own: whichever list started a
// listing last set the page size for both.
// Another list (the sales list) pages through a recordset of its own: its page size is not this list's.
TEST_F(CardKeysPageTest, AnotherListsPageSizeIsNotThisOnes) {
  QLineEdit size, current;
  QLabel count;
  QPushButton previous, jump, next;
  int listed_page = 0;
  store::DbRecordset sales_rs;
  sales_rs.attach(db);
  records::ListPagerControls sales(
      {&size, &count, &current, &previous, &jump, &next}, sales_rs,
      [&](int page) {
        listed_page = page;
        return std::optional<records::PageShown>({page, 1});
      },
      dialogs);
  choose("月卡");
  const int own = page_size_->text().toInt();
  ASSERT_NE(own, 7);
  size.setText("7");
  sales.start();
  EXPECT_EQ(listed_page, 1);
  EXPECT_EQ(count.text(), QStringLiteral("1"));
  press("卡_下一页按钮");
  EXPECT_EQ(shown(), "2/" + std::to_string((250 + own - 1) / own));
  expect_rows(own, "m", own);
}

TEST_F(CardKeysPageTest, AddCardKeysOpensTheCardKeyWindowModally) {
  QString opened;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    opened = modal->objectName();
    modal->close();
  });
  press("添加卡密按钮");
  EXPECT_EQ(opened, QStringLiteral("CardKeyWindow"));
}
