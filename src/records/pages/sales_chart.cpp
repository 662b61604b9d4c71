#include "records/pages/sales_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

namespace varnel::records {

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
  QStringList labels;
  int most = 0;
  for (const DayCount& d : days_) {
    *set << d.sales;
    labels << QString::fromStdString(d.day.size() == 10 ? d.day.substr(8) : d.day);
    most = std::max(most, d.sales);
  }
  auto* series = new QBarSeries;
  series->setBarWidth(0.8);
  series->append(set);
  c->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(labels);
  c->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  auto* y = new QValueAxis;
  y->setRange(0, std::max(most, 1));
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
