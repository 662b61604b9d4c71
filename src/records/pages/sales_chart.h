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
  // The x-axis names every fifth day, as "12-05".
  static QString day_label(const std::string& day);
  static constexpr size_t kNamedEvery = 5;

 private:
  std::vector<DayCount> days_;
};

}  // namespace varnel::records
