#include "records/pages/sales_chart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace varnel::records {
namespace {

// The light look the chart has always had: blue bars on a white card, pale grid, dark grey labels.
const QColor kCard(0xff, 0xff, 0xff);
constexpr double kCardRadius = 5;
const QColor kBar(0x20, 0x9f, 0xdf);
const QColor kAxis(0xd6, 0xd6, 0xd6);
const QColor kGrid(0xe2, 0xe2, 0xe2);
const QColor kLabel(0x40, 0x40, 0x44);

void paint_axes(QPainter& p, const SalesChartGeometry& g) {
  p.setPen(kGrid);
  for (const CountTick& t : g.ticks) p.drawLine(g.plot.left(), t.y, g.plot.right(), t.y);
  p.setPen(kAxis);
  p.drawLine(g.plot.bottomLeft(), g.plot.bottomRight());
  p.drawLine(g.plot.bottomLeft(), g.plot.topLeft());
  p.setPen(kLabel);
  for (const CountTick& t : g.ticks) p.drawText(t.label.rect, Qt::AlignRight | Qt::AlignVCenter, t.label.text);
  for (const ChartLabel& name : g.day_names) p.drawText(name.rect, Qt::AlignCenter, name.text);
}

}  // namespace

SalesChart::SalesChart(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QString SalesChart::bar_text(int index) const {
  if (index < 0 || index >= static_cast<int>(days_.size())) return {};
  return QString::fromStdString(days_[index].day) + QStringLiteral(": ") + QString::number(days_[index].sales);
}

void SalesChart::show_days(const std::vector<DayCount>& days) {
  days_ = days;
  update();
}

SalesChartGeometry SalesChart::chart_geometry() const { return sales_chart_geometry(days_, size(), fontMetrics()); }

void SalesChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const SalesChartGeometry g = chart_geometry();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kCard);
  p.drawRoundedRect(g.panel, kCardRadius, kCardRadius);
  p.setRenderHint(QPainter::Antialiasing, false);
  paint_axes(p, g);
  for (const QRectF& bar : g.bars) p.fillRect(bar, kBar);
}

bool SalesChart::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QString text = bar_text(chart_day_at(chart_geometry(), help->pos()));
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), text, this);
  return true;
}

}  // namespace varnel::records
