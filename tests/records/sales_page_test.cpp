#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <memory>
#include <sstream>

#include "records/pages/sales_chart.h"
#include "records/pages/sales_page.h"
#include "records/sales.h"
#include "sales_page_fixture.h"

using namespace varnel;
using varnel::testing::SalesPageTest;

TEST_F(SalesPageTest, ControlsAndCaptions) {
  auto* combo = find<QComboBox>("出售组合框");
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("订单编号"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("买家旺旺"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("订单编号"));
  EXPECT_EQ(find<QPushButton>("出售搜索按钮")->text(), QStringLiteral("搜  索"));
  EXPECT_EQ(find<QPushButton>("出售导出按钮")->text(), QStringLiteral("导出"));
  EXPECT_EQ(find<QCheckBox>("售后查询选择框")->text(), QStringLiteral("选择日期"));
  const char* headers[] = {"序列", "订单号", "商品名称", "买家旺旺"};
  const int widths[] = {40, 135, 250, 120};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list_->headerItem()->text(i), QString::fromUtf8(headers[i]));
    EXPECT_EQ(list_->columnWidth(i), widths[i]);
  }
  EXPECT_EQ(find<QLineEdit>("记录_每页显示编辑框")->text(), QStringLiteral("100"));
  EXPECT_EQ(find<QLabel>("记录_总页数标签")->text(), QString());
}

TEST_F(SalesPageTest, SearchesByBuyerOrderAndDays) {
  const long long month = add_item("月卡");
  const long long week = add_item("周卡");
  add_sale("o1", "buyerA", month, "2026-12-01");
  add_sale("o2", "buyerB", week, "2026-12-02");
  add_sale("o3", "buyerA", week, "2026-12-03");
  add_sale("o4", "buyerA", 999, "2026-12-02");  // its item row is missing
  add_sale("o5", "buyera", month, "2026-12-10");
  struct Case {
    const char* name;
    const char* column;
    const char* text;
    const char* from;
    const char* to;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"every sale",
       "订单编号",
       "",
       nullptr,
       nullptr,
       {"1|o1|月卡|buyerA", "2|o2|周卡|buyerB", "3|o3|周卡|buyerA", "4|o5|月卡|buyera"}},
      {"a buyer, matched whole and by case",
       "买家旺旺",
       "buyerA",
       nullptr,
       nullptr,
       {"1|o1|月卡|buyerA", "2|o3|周卡|buyerA"}},
      {"part of a nick finds nothing", "买家旺旺", "buyer", nullptr, nullptr, {}},
      {"an order", "订单编号", "o2", nullptr, nullptr, {"1|o2|周卡|buyerB"}},
      {"one day", "订单编号", "", "2026-12-02", "2026-12-02", {"1|o2|周卡|buyerB"}},
      {"both ends included",
       "订单编号",
       "",
       "2026-12-01",
       "2026-12-03",
       {"1|o1|月卡|buyerA", "2|o2|周卡|buyerB", "3|o3|周卡|buyerA"}},
      {"a buyer within days", "买家旺旺", "buyerA", "2026-12-02", "2026-12-31", {"1|o3|周卡|buyerA"}},
      {"nothing on those days", "订单编号", "", "2026-11-01", "2026-11-30", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    search(c.column, c.text, c.from, c.to);
    EXPECT_EQ(rows(), c.rows);
    // The count of every sale found, whatever the page shows.
    EXPECT_EQ(find<QLabel>("出售记录数标签")->text().toStdString(),
              c.rows.empty() ? "没有找到记录" : "共" + std::to_string(c.rows.size()) + "条记录");
  }
  EXPECT_EQ(shown(), "0/0");
  EXPECT_TRUE(dialogs.take().empty());

  // A range that ends before it starts is refused, and the list stays as it was.
  search("订单编号", "o2");
  search("订单编号", "", "2026-12-03", "2026-12-01");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"开始日期不能晚于结束日期!"});
  EXPECT_EQ(rows(), std::vector<std::string>{"1|o2|周卡|buyerB"});
  // Every cell shows its whole text as a tool tip, for a column too narrow.
  EXPECT_EQ(list_->topLevelItem(0)->toolTip(1), QStringLiteral("o2"));
  EXPECT_EQ(list_->topLevelItem(0)->toolTip(3), QStringLiteral("buyerB"));

  // Enter in the search box searches.
  find<QCheckBox>("售后查询选择框")->setChecked(false);
  find<QComboBox>("出售组合框")->setCurrentText(QStringLiteral("买家旺旺"));
  find<QLineEdit>("出售编辑框")->setText(QStringLiteral("buyerB"));
  QTest::keyClick(find<QLineEdit>("出售编辑框"), Qt::Key_Return);
  EXPECT_EQ(rows(), std::vector<std::string>{"1|o2|周卡|buyerB"});
  find<QLineEdit>("出售编辑框")->setText(QStringLiteral("buyera"));
  QTest::keyClick(find<QLineEdit>("出售编辑框"), Qt::Key_Return);
  EXPECT_EQ(rows(), std::vector<std::string>{"1|o5|月卡|buyera"});
}

TEST_F(SalesPageTest, PagingRestartsTheRowNumbers) {
  const long long item = add_item("月卡");
  ASSERT_TRUE(db.begin_transaction());
  for (int i = 0; i < 25; ++i) add_sale("o" + std::to_string(i), "b", item, "2026-12-01");
  ASSERT_TRUE(db.commit_transaction());
  find<QLineEdit>("记录_每页显示编辑框")->setText("10");
  search("订单编号", "");
  EXPECT_EQ(shown(), "1/3");
  EXPECT_EQ(find<QLabel>("出售记录数标签")->text(), QStringLiteral("共25条记录"));
  press("记录_下一页按钮");
  EXPECT_EQ(shown(), "2/3");
  EXPECT_EQ(find<QLabel>("出售记录数标签")->text(), QStringLiteral("共25条记录"));
  EXPECT_EQ(rows().front(), "1|o10|月卡|b");
  press("记录_下一页按钮");
  press("记录_下一页按钮");
  EXPECT_EQ(shown(), "3/3");
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"1|o20|月卡|b", "2|o21|月卡|b", "3|o22|月卡|b", "4|o23|月卡|b", "5|o24|月卡|b"}));
  press("记录_上一页按钮");
  EXPECT_EQ(shown(), "2/3");
}

TEST_F(SalesPageTest, ADayRangeListsByDayThenInTheOrderRecorded) {
  // Recorded out of day order (a clock set back): the range lists by day, and a page that starts within a
  // day starts at the right sale of it.
  const long long item = add_item("月卡");
  const char* days[] = {"2026-12-03", "2026-12-01", "2026-12-02", "2026-12-01",
                        "2026-12-03", "2026-11-30", "2026-12-02"};
  for (int i = 0; i < 7; ++i) add_sale("o" + std::to_string(i + 1), "b", item, days[i]);
  find<QLineEdit>("记录_每页显示编辑框")->setText("3");
  search("订单编号", "", "2026-12-01", "2026-12-03");
  EXPECT_EQ(shown(), "1/2");
  const std::vector<std::string> first = {"1|o2|月卡|b", "2|o4|月卡|b", "3|o3|月卡|b"};
  const std::vector<std::string> second = {"1|o7|月卡|b", "2|o1|月卡|b", "3|o5|月卡|b"};
  EXPECT_EQ(rows(), first);
  press("记录_下一页按钮");
  EXPECT_EQ(shown(), "2/2");
  EXPECT_EQ(rows(), second);
  press("记录_上一页按钮");
  EXPECT_EQ(rows(), first);
  type("记录_当前页编辑框", "9");
  press("记录_跳按钮");
  EXPECT_EQ(shown(), "2/2");
  EXPECT_EQ(rows(), second);
  // Without days the order recorded holds.
  search("订单编号", "");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1|o1|月卡|b", "2|o2|月卡|b", "3|o3|月卡|b"}));
}

TEST_F(SalesPageTest, DetailsOfADeliveredSaleAndOfOneWithoutACardKey) {
  const long long item = add_item("月卡\n第二行");
  const long long key = add_key(item, "acc-1", "pw-1");
  add_sale("o1", "买家甲", item, "2026-12-11", "13时5分9秒", key);
  add_sale("o2", "买家乙", item, "2026-12-11");
  search("订单编号", "");
  QDialog* w = open_details(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("详细记录"));
  EXPECT_EQ(label(w, "订单号标签"), "o1");
  EXPECT_EQ(label(w, "买家旺旺标签"), "买家甲");
  EXPECT_EQ(w->findChild<QPlainTextEdit*>("商品名称编辑框")->toPlainText(), QStringLiteral("月卡\n第二行"));
  EXPECT_TRUE(w->findChild<QPlainTextEdit*>("商品名称编辑框")->isReadOnly());
  EXPECT_EQ(label(w, "发货日期标签"), "2026年12月11日13时5分9秒");
  EXPECT_EQ(label(w, "卡密帐号标签"), "acc-1");
  EXPECT_EQ(label(w, "卡密密码标签"), "pw-1");
  EXPECT_EQ(label(w, "状态标签"), "等待买家收货");
  QTest::mouseClick(w->findChild<QPushButton*>("记录关闭按钮"), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  delete w;

  w = open_details(1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(label(w, "订单号标签"), "o2");
  EXPECT_EQ(label(w, "买家旺旺标签"), "买家乙");
  EXPECT_EQ(label(w, "卡密帐号标签"), "非系统发货");
  EXPECT_EQ(label(w, "卡密密码标签"), "非系统发货");
  EXPECT_EQ(label(w, "发货日期标签"), "非系统发货非系统发货");
  EXPECT_EQ(label(w, "状态标签"), "等待买家收货");
  // Escape closes it, wherever the focus is.
  w->activateWindow();
  QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
  delete w;
}

TEST_F(SalesPageTest, ExportWritesTheWholeResultAsCsv) {
  const long long item = add_item("卡,\"引号\"");
  const long long plain = add_item("月卡");
  const long long key = add_key(item, "acc\r\nline", "secret-password");
  add_sale("o1", "a,b", item, "2026-12-11", "13时5分9秒", key);
  add_sale("o2", "say \"hi\"", plain, "2026-12-01", "9时0分0秒");
  add_sale("o3", "gone", 999, "2026-12-01");
  add_sale("o4", "two\nlines", plain, "2026-12-02", "23时59分59秒");
  find<QLineEdit>("记录_每页显示编辑框")->setText("1");
  search("订单编号", "");
  const std::string path = run_dir.file("sales.csv");
  dialogs.paths.push_back(path);
  press("出售导出按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"导出出售记录--成功!3条\n" + path}));
  EXPECT_EQ(log.back(), "导出出售记录--成功!3条");
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(),
            "\xEF\xBB\xBF订单编号,商品名称,买家旺旺,发货日期,发货时间,状态,卡密帐号\r\n"
            "o1,\"卡,\"\"引号\"\"\",\"a,b\",2026-12-11,13:05:09,等待买家收货,\"acc\r\nline\"\r\n"
            "o2,月卡,\"say \"\"hi\"\"\",2026-12-01,09:00:00,等待买家收货,\r\n"
            "o4,月卡,\"two\nlines\",2026-12-02,23:59:59,等待买家收货,\r\n");
  EXPECT_EQ(content.str().find("secret-password"), std::string::npos);

  // A name without a suffix gets ".csv".
  dialogs.paths.push_back(run_dir.file("销售"));
  press("出售导出按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"导出出售记录--成功!3条\n" + run_dir.file("销售.csv")}));
  EXPECT_TRUE(std::filesystem::exists(run_dir.file("销售.csv")));
  EXPECT_FALSE(std::filesystem::exists(run_dir.file("销售")));

  // Cancelled: nothing; a file that cannot be written: a failure.
  dialogs.paths.push_back(std::nullopt);
  press("出售导出按钮");
  EXPECT_TRUE(dialogs.take().empty());
  dialogs.paths.push_back(run_dir.file("no/such/dir/x.csv"));
  press("出售导出按钮");
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"导出出售记录--失败!"}));
  EXPECT_EQ(log.back(), "导出出售记录--失败!");
}

TEST_F(SalesPageTest, TheChartShowsTheLast30DaysOnEnteringAndAfterASearch) {
  auto* chart = find<records::SalesChart>("出售图表");
  ASSERT_EQ(chart->days().size(), 30u);
  EXPECT_EQ(chart->days().front().day, "2026-11-12");
  EXPECT_EQ(chart->days().back().day, "2026-12-11");
  EXPECT_EQ(chart->days().back().sales, 0);
  const long long item = add_item("月卡");
  add_sale("o1", "a", item, "2026-12-11");
  add_sale("o2", "b", item, "2026-12-11");
  add_sale("o3", "c", item, "2026-11-12");
  add_sale("o4", "d", item, "2026-11-11");  // a day before the 30
  add_sale("o5", "e", item, "2026-12-12");  // after today
  search("订单编号", "");
  EXPECT_EQ(chart->days().back().sales, 2);
  EXPECT_EQ(chart->days().front().sales, 1);
  int total = 0;
  for (const auto& d : chart->days()) total += d.sales;
  EXPECT_EQ(total, 3);
  EXPECT_EQ(chart->bar_text(29), QStringLiteral("2026-12-11: 2"));
  EXPECT_EQ(chart->bar_text(1), QStringLiteral("2026-11-13: 0"));
  add_sale("o6", "f", item, "2026-12-01");
  page_->entered();
  EXPECT_EQ(chart->days()[19].sales, 1);
}

TEST_F(SalesPageTest, TheChartNamesEveryFifthDayAndHidesTheListsPaging) {
  auto* chart = find<records::SalesChart>("出售图表");
  auto* views = find<QTabWidget>("出售视图选择夹");
  auto* next_page = find<QPushButton>("记录_下一页按钮");
  EXPECT_TRUE(next_page->isVisible());
  views->setCurrentIndex(views->indexOf(find<QWidget>("出售图表页")));
  EXPECT_FALSE(next_page->isVisible());
  EXPECT_FALSE(find<QLineEdit>("记录_每页显示编辑框")->isVisible());

  ASSERT_TRUE(chart->isVisible());
  const records::SalesChartGeometry g = chart->chart_geometry();
  QStringList names;
  for (const records::ChartLabel& name : g.day_names) names << name.text;
  EXPECT_EQ(names, (QStringList{"11-12", "11-17", "11-22", "11-27", "12-02", "12-07"}));
  for (int i = 0; i < names.size(); ++i) EXPECT_NEAR(g.day_names[i].rect.center().x(), g.bars[5 * i].center().x(), 1.0);

  views->setCurrentIndex(views->indexOf(find<QWidget>("出售列表页")));
  EXPECT_TRUE(next_page->isVisible());
}

TEST(SalesLogic, ClockTime) {
  EXPECT_EQ(records::clock_time("13时5分9秒"), "13:05:09");
  EXPECT_EQ(records::clock_time("0时0分0秒"), "00:00:00");
  EXPECT_EQ(records::clock_time("13:05:09"), "13:05:09");
  EXPECT_EQ(records::clock_time("13时5分"), "13时5分");
  EXPECT_EQ(records::clock_time(""), "");
}
