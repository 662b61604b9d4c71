#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <vector>

#include "records/pages/sales_chart.h"
#include "records/pages/sales_chart_geometry.h"

using namespace varnel;
using records::SalesChartGeometry;

namespace {

// 30 days ending 2026-12-11 with the given sales on the given days (index 0 is 2026-11-12).
std::vector<records::DayCount> month(const std::vector<std::pair<int, int>>& sales) {
  std::vector<records::DayCount> days;
  for (int i = 0; i < 30; ++i) {
    const QDate d = QDate(2026, 11, 12).addDays(i);
    days.push_back({d.toString(Qt::ISODate).toStdString(), 0});
  }
  for (auto [day, count] : sales) days[day].sales = count;
  return days;
}

std::vector<long long> tick_counts(const SalesChartGeometry& g) {
  std::vector<long long> out;
  for (const records::CountTick& t : g.ticks) out.push_back(t.count);
  return out;
}

struct ChartCase {
  const char* name;
  std::vector<std::pair<int, int>> sales;  // (day, count)
  std::vector<long long> ticks;
};
void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.name; }

class SalesChartTest : public ::testing::TestWithParam<ChartCase> {
 protected:
  void SetUp() override {
    chart.resize(554, 300);
    chart.show();
    chart.show_days(month(GetParam().sales));
  }
  records::SalesChart chart;
};

// What the chart will paint: the count axis in whole steps from 0 to at least the busiest day, each bar as
// high as its count on that axis (a day with any sale at least a sliver), every fifth day named under its bar,
// and no label over another or off the chart's card.
TEST_P(SalesChartTest, PaintsEveryDayOnAWholeCountAxis) {
  const SalesChartGeometry g = chart.chart_geometry();
  EXPECT_TRUE(chart.rect().contains(g.panel));
  EXPECT_TRUE(g.panel.contains(g.plot));
  ASSERT_EQ(tick_counts(g), GetParam().ticks);
  EXPECT_EQ(g.ticks.front().y, g.plot.bottom());
  EXPECT_EQ(g.ticks.back().y, g.plot.top());
  for (size_t i = 0; i < g.ticks.size(); ++i) {
    EXPECT_EQ(g.ticks[i].label.text, QString::number(g.ticks[i].count));
    EXPECT_TRUE(g.panel.contains(g.ticks[i].label.rect));
    EXPECT_LT(g.ticks[i].label.rect.right(), g.plot.left());
    if (i > 0) EXPECT_FALSE(g.ticks[i].label.rect.intersects(g.ticks[i - 1].label.rect));
  }

  const std::vector<records::DayCount> days = chart.days();
  ASSERT_EQ(g.bars.size(), 30u);
  const double span = g.plot.bottom() - g.plot.top();
  const double top = static_cast<double>(g.ticks.back().count);
  for (size_t i = 0; i < g.bars.size(); ++i) {
    const QRectF& bar = g.bars[i];
    EXPECT_DOUBLE_EQ(bar.bottom(), g.plot.bottom()) << i;
    EXPECT_GE(bar.top(), g.plot.top()) << i;
    EXPECT_GE(bar.width(), 10.0) << i;
    if (i > 0) EXPECT_GT(bar.left(), g.bars[i - 1].right()) << i;
    if (days[i].sales == 0)
      EXPECT_EQ(bar.height(), 0.0) << i;
    else
      EXPECT_NEAR(bar.height(), std::max(2.0, span * days[i].sales / top), 1e-9) << i;
    for (const records::CountTick& t : g.ticks)
      if (t.count == days[i].sales) EXPECT_NEAR(bar.top(), t.y, 0.5) << i;
    EXPECT_EQ(records::chart_day_at(g, bar.center().toPoint()), static_cast<int>(i));
  }

  ASSERT_EQ(g.day_names.size(), 6u);
  for (size_t i = 0; i < g.day_names.size(); ++i) {
    const QRect& r = g.day_names[i].rect;
    EXPECT_EQ(g.day_names[i].text, QString::fromStdString(days[5 * i].day.substr(5)));
    EXPECT_NEAR(r.center().x(), g.bars[5 * i].center().x(), 1.0);
    EXPECT_GT(r.top(), g.plot.bottom());
    EXPECT_TRUE(g.panel.contains(r));
    EXPECT_FALSE(r.intersects(g.ticks.front().label.rect));
    if (i > 0) EXPECT_FALSE(r.intersects(g.day_names[i - 1].rect));
  }
}

INSTANTIATE_TEST_SUITE_P(Sales, SalesChartTest,
                         ::testing::Values(ChartCase{"none", {}, {0, 1}}, ChartCase{"one", {{29, 1}}, {0, 1}},
                                           ChartCase{"four", {{0, 4}, {3, 1}}, {0, 1, 2, 3, 4}},
                                           ChartCase{"seven", {{10, 7}, {11, 6}}, {0, 2, 4, 6, 8}},
                                           ChartCase{
                                               "hundreds", {{28, 345}, {29, 1}, {5, 100}}, {0, 100, 200, 300, 400}},
                                           ChartCase{"thousands", {{12, 1001}}, {0, 500, 1000, 1500}}),
                         [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

TEST(SalesChartAxis, StepsAreWholeAndAtMostFive) {
  for (long long most : {0LL, 1LL, 5LL, 6LL, 9LL, 11LL, 99LL, 250LL, 251LL, 100000LL, 2147483647LL}) {
    const records::CountAxis axis = records::count_axis(most);
    EXPECT_GE(axis.step, 1) << most;
    EXPECT_EQ(axis.top % axis.step, 0) << most;
    EXPECT_GE(axis.top, std::max(most, 1LL)) << most;
    EXPECT_LE(axis.top / axis.step, 5) << most;
    EXPECT_LT(axis.top - axis.step, std::max(most, 1LL)) << most;  // no whole step above the busiest day
  }
}

TEST(SalesChartHover, TellsTheDayAndCountUnderThePointer) {
  records::SalesChart chart;
  chart.resize(554, 300);
  chart.show();
  chart.show_days(month({{29, 2}}));
  const SalesChartGeometry g = chart.chart_geometry();
  const QPoint over = g.bars[29].center().toPoint();
  QHelpEvent help(QEvent::ToolTip, over, chart.mapToGlobal(over));
  QApplication::sendEvent(&chart, &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("2026-12-11: 2"));
  EXPECT_EQ(records::chart_day_at(g, QPoint(g.plot.left() - 1, over.y())), -1);
  EXPECT_EQ(records::chart_day_at(g, QPoint(over.x(), g.plot.bottom() + 1)), -1);
}

}  // namespace
