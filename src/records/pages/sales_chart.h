#pragma once
// The sales of each of the last 30 days as bars, a day without sales as 0; hovering a bar tells its count.

#include <QWidget>
#include <vector>

#include "records/pages/sales_chart_geometry.h"
#include "records/sales.h"

namespace varnel::records {

class SalesChart : public QWidget {
  Q_OBJECT
 public:
  explicit SalesChart(QWidget* parent = nullptr);
  void show_days(const std::vector<DayCount>& days);
  // The text shown while the pointer is over bar `index` ("2026-12-11: 3").
  QString bar_text(int index) const;
  const std::vector<DayCount>& days() const { return days_; }
  // What the next paint draws, at the widget's present size and font.
  SalesChartGeometry chart_geometry() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::vector<DayCount> days_;
};

}  // namespace varnel::records
