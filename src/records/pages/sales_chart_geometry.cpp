#include "records/pages/sales_chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace varnel::records {
namespace {

constexpr int kPanelInset = 6;     // the widget's own background around the card
constexpr int kMargin = 6;         // inside the card, around the chart
constexpr int kCountGap = 6;       // between the count labels and the axis
constexpr int kNameGap = 3;        // between the axis and the day names
constexpr double kBarWidth = 0.8;  // of a day's column; the rest parts the bars
constexpr double kLeastBar = 2;    // a day with a sale never looks like one without, beside a day of hundreds
constexpr long long kMostSteps = 5;

long long most_sales(const std::vector<DayCount>& days) {
  long long most = 0;
  for (const DayCount& d : days) most = std::max<long long>(most, d.sales);
  return most;
}

// The plot inside the labels: the count labels on its left, the day names under it, and room at the sides for
// half a day name that is wider than its column.
QRect plot_area(const QRect& panel, const QFontMetrics& metrics, int count_width, size_t day_count) {
  const int name_width = metrics.horizontalAdvance(QStringLiteral("00-00"));
  const int left = panel.left() + kMargin + count_width + kCountGap;
  const int right = panel.right() - kMargin;
  const double column = static_cast<double>(right - left) / static_cast<double>(std::max<size_t>(day_count, 1));
  // One pixel more than the overhang, as the columns narrow by a little when the plot does.
  const int overhang = std::max(0, static_cast<int>(std::ceil((name_width - column) / 2.0)) + 1);
  const int top = panel.top() + kMargin + metrics.height() / 2;
  const int bottom = panel.bottom() - kMargin - metrics.height() - kNameGap;
  return QRect(QPoint(left + overhang, top),
               QPoint(std::max(left + overhang, right - overhang), std::max(top, bottom)));
}

std::vector<CountTick> count_ticks(const CountAxis& axis, const QRect& panel, const QRect& plot,
                                   const QFontMetrics& metrics, int count_width) {
  std::vector<CountTick> ticks;
  for (long long v = 0; v <= axis.top; v += axis.step) {
    const double rise = static_cast<double>(plot.bottom() - plot.top()) * static_cast<double>(v);
    const int y = plot.bottom() - static_cast<int>(std::lround(rise / static_cast<double>(axis.top)));
    const QRect label(panel.left() + kMargin, y - metrics.height() / 2, count_width, metrics.height());
    ticks.push_back({v, y, {QString::number(v), label}});
  }
  return ticks;
}

}  // namespace

QString chart_day_label(const std::string& day) {
  return QString::fromStdString(day.size() == 10 ? day.substr(5) : day);
}

CountAxis count_axis(long long most) {
  most = std::max(most, 1LL);
  for (long long scale = 1;; scale *= 10) {
    for (long long multiple : {1, 2, 5}) {
      const long long step = multiple * scale;
      const long long steps = (most + step - 1) / step;
      if (steps <= kMostSteps) return {step, steps * step};
    }
  }
}

SalesChartGeometry sales_chart_geometry(const std::vector<DayCount>& days, QSize size, const QFontMetrics& metrics) {
  const CountAxis axis = count_axis(most_sales(days));
  const int count_width = metrics.horizontalAdvance(QString::number(axis.top));
  SalesChartGeometry g;
  g.panel = QRect(QPoint(0, 0), size).adjusted(kPanelInset, kPanelInset, -kPanelInset, -kPanelInset);
  g.plot = plot_area(g.panel, metrics, count_width, days.size());
  g.ticks = count_ticks(axis, g.panel, g.plot, metrics, count_width);
  const double column = static_cast<double>(g.plot.width()) / static_cast<double>(std::max<size_t>(days.size(), 1));
  // A bar stands on the axis line, and one of a tick's count reaches that tick's grid line.
  const double base = g.plot.bottom();
  const double full = g.plot.bottom() - g.plot.top();
  for (size_t i = 0; i < days.size(); ++i) {
    const double x = g.plot.left() + column * (static_cast<double>(i) + (1 - kBarWidth) / 2);
    const double rise = full * static_cast<double>(days[i].sales) / static_cast<double>(axis.top);
    const double height = days[i].sales > 0 ? std::max(kLeastBar, rise) : 0.0;
    g.bars.emplace_back(x, base - height, column * kBarWidth, height);
  }
  const int name_top = g.plot.bottom() + kNameGap;
  for (size_t i = 0; i < days.size(); i += kNamedEvery) {
    const QString text = chart_day_label(days[i].day);
    const int width = metrics.horizontalAdvance(text);
    const int centre = static_cast<int>(std::lround(g.bars[i].center().x()));
    g.day_names.push_back({text, QRect(centre - width / 2, name_top, width, metrics.height())});
  }
  return g;
}

int chart_day_at(const SalesChartGeometry& geometry, QPoint pos) {
  if (geometry.bars.empty() || !geometry.plot.contains(pos)) return -1;
  const double column = static_cast<double>(geometry.plot.width()) / static_cast<double>(geometry.bars.size());
  const auto day = static_cast<size_t>(static_cast<double>(pos.x() - geometry.plot.left()) / column);
  return static_cast<int>(std::min(day, geometry.bars.size() - 1));
}

}  // namespace varnel::records
