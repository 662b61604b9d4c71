#pragma once
// Where the sales chart puts its bars, its count ticks and its day names in a widget of a given size and font: a
// function of the day counts, so that what will be painted is known (and checked) without reading pixels.

#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "records/sales.h"

namespace varnel::records {

// A label under every bar would be cut or overlap: every fifth day is named, as "12-05", centred on its bar.
inline constexpr size_t kNamedEvery = 5;
QString chart_day_label(const std::string& day);

// The count axis runs from 0 to `top` in steps of 1, 2 or 5 times a power of ten, so each tick is a whole count;
// at most five steps, `top` at or above the day with the most sales (1 when no day has any).
struct CountAxis {
  long long step = 1;
  long long top = 1;
};
CountAxis count_axis(long long most);

struct ChartLabel {
  QString text;
  QRect rect;  // the text is drawn centred in it (right-aligned for counts)
};

struct CountTick {
  long long count = 0;
  int y = 0;  // its grid line
  ChartLabel label;
};

struct SalesChartGeometry {
  QRect panel;                   // the white card the chart is drawn on, a little inside the widget
  QRect plot;                    // the bars stand on its bottom edge, the count axis runs up its left edge
  std::vector<QRectF> bars;      // one per day, oldest first; a day without sales has height 0
  std::vector<CountTick> ticks;  // 0 first
  std::vector<ChartLabel> day_names;
};

SalesChartGeometry sales_chart_geometry(const std::vector<DayCount>& days, QSize size, const QFontMetrics& metrics);

// The day whose column of the plot holds `pos` (a bar, or the room above a short one); -1 elsewhere.
int chart_day_at(const SalesChartGeometry& geometry, QPoint pos);

}  // namespace varnel::records
