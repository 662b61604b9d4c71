#pragma once
// The sales of each of the last 30 days as bars, a day without sales as 0; hovering a bar tells its count.

#include <QChartView>
#include <vector>

#include "records/sales.h"

class QBarSet;

namespace varnel::records {

class SalesChart : public QChartView {
  Q_OBJECT
 public:
  explicit SalesChart(QWidget* parent = nullptr);
  void show_days(const std::vector<DayCount>& days);
  // The text shown while the pointer is over bar `index` ("2026-12-11: 3").
  QString bar_text(int index) const;
  const std::vector<DayCount>& days() const { return days_; }

 private:
  std::vector<DayCount> days_;
};

}  // namespace varnel::records
