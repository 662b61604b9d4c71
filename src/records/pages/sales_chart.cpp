#include "records/pages/sales_chart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

namespace varnel::records {

QString SalesChart::day_label(const std::string& day) {
  return QString::fromStdString(day.size() == 10 ? day.substr(5) : day);
}

SalesChart::SalesChart(QWidget* parent) : QChartView(parent) {
  setRenderHint(QPainter::Antialiasing, false);
  chart()->legend()->hide();
  chart()->setMargins(QMargins(2, 2, 2, 2));
}

QString SalesChart::bar_text(int index) const {
  if (index < 0 || index >= static_cast<int>(days_.size())) return {};
  return QString::fromStdString(days_[index].day) + QStringLiteral(": ") + QString::number(days_[index].sales);
}

void SalesChart::show_days(const std::vector<DayCount>& days) {
  days_ = days;
  QChart* c = chart();
  c->removeAllSeries();
  for (QAbstractAxis* axis : c->axes()) {
    c->removeAxis(axis);
    delete axis;
  }
  auto* set = new QBarSet(QStringLiteral("出售"));
  int most = 0;
  for (const DayCount& d : days_) {
    *set << d.sales;
    most = std::max(most, d.sales);
  }
  auto* series = new QBarSeries;
  series->setBarWidth(0.8);
  series->append(set);
  c->addSeries(series);
  // A label under every bar would be cut to "…": every fifth day is named, centred on its bar, with the
  // room of five bars.
  auto* x = new QCategoryAxis;
  x->setRange(-0.5, static_cast<double>(days_.size()) - 0.5);
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  for (size_t i = 0; i < days_.size(); i += kNamedEvery) x->append(day_label(days_[i].day), static_cast<double>(i));
  x->setGridLineVisible(false);
  c->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  // Whole numbers only: at most five ticks, the top rounded up so that each tick is a whole count.
  const int steps = std::clamp(most, 1, 4);
  const int top = (std::max(most, 1) + steps - 1) / steps * steps;
  auto* y = new QValueAxis;
  y->setRange(0, top);
  y->setTickCount(steps + 1);
  y->setLabelFormat(QStringLiteral("%d"));
  c->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);
  connect(series, &QBarSeries::hovered, this, [this](bool over, int index) {
    if (over)
      QToolTip::showText(QCursor::pos(), bar_text(index), this);
    else
      QToolTip::hideText();
  });
}

}  // namespace varnel::records
