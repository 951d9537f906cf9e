// libQeltoCharts.so: the line charts of the self-diagnosis and
// gradient-curve windows, the one place that calls Qt Charts.  The program
// loads it when one of those windows is first opened
// (widgets/ChartLibrary.h).
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>

#include "widgets/ChartLibrary.h"

namespace {

// The axis becomes a child of the chart, but it gets its side only from addAxis in MakeChart. A
// range or label format the spec leaves out stays at Qt's default.
QValueAxis* MakeAxis(const ChartAxisSpec& spec, QChart* chart) {
  auto* axis = new QValueAxis(chart);
  if (spec.ranged) axis->setRange(spec.min, spec.max);
  axis->setTitleText(spec.title);
  if (!spec.labelFormat.isEmpty()) axis->setLabelFormat(spec.labelFormat);
  if (spec.thinLine) {
    // linePen() returns a copy, so the changed pen has to be set back.
    QPen pen = axis->linePen();
    pen.setWidth(1);
    axis->setLinePen(pen);
  }
  if (spec.reverse) axis->setReverse(true);
  return axis;
}

// The view takes the chart over and `parent` owns the view, so the pointers left in `parts` are
// borrowed and die with the view.
void MakeChart(const ChartSpec& spec, QWidget* parent, ChartParts* parts) {
  auto* chart = new QChart;
  if (!spec.objectName.isEmpty()) chart->setObjectName(spec.objectName);
  if (spec.plain) {
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setTitle(QString());
  }
  if (spec.hasMargins) chart->setMargins(spec.margins);
  QValueAxis* x = MakeAxis(spec.x, chart);
  QValueAxis* y = MakeAxis(spec.y, chart);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // Cleared so that parts->series[i] matches spec.series[i] even when `parts` is used again.
  parts->series.clear();
  for (const ChartSeriesSpec& s : spec.series) {
    auto* series = new QLineSeries(chart);
    if (!s.objectName.isEmpty()) series->setObjectName(s.objectName);
    series->setName(s.name);
    if (s.color.isValid()) series->setColor(s.color);
    // attachAxis works only once the series and the axis are both in the chart, hence this order.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    parts->series << series;
  }
  chart->legend()->setVisible(spec.legend);
  if (spec.legendAtBottom) chart->legend()->setAlignment(Qt::AlignBottom);
  auto* view = new QChartView(chart, parent);
  if (!spec.viewObjectName.isEmpty()) view->setObjectName(spec.viewObjectName);
  if (spec.viewMinimumHeight > 0) view->setMinimumHeight(spec.viewMinimumHeight);
  parts->chart = chart;
  parts->view = view;
  parts->viewWidget = view;
}

void Append(QLineSeries* series, double x, double y) { series->append(x, y); }

void AppendPoints(QLineSeries* series, const QList<QPointF>& points) { series->append(points); }

void ShowSeries(QChart* chart, QLineSeries* series, bool shown) {
  series->setVisible(shown);
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(shown);
}

// Fits the first vertical axis to the points of the visible series; with no point to go by, the
// range stays as it was.
void FitValueAxis(QChart* chart, const QList<QLineSeries*>& series) {
  auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  if (!y) return;
  bool any = false;
  double low = 0, high = 0;
  for (QLineSeries* s : series) {
    if (!s || !s->isVisible()) continue;
    for (const QPointF& p : s->points()) {
      // The first point seeds both bounds, so points from 5 to 7 do not pull in the initial 0.
      low = any ? std::min(low, p.y()) : p.y();
      high = any ? std::max(high, p.y()) : p.y();
      any = true;
    }
  }
  if (!any) return;
  // A flat line would give a range of no height: points all at 5 get 4 to 6.
  if (high - low < 1e-9) {
    low -= 1;
    high += 1;
  }
  y->setRange(low, high);
  y->applyNiceNumbers();
}

// MakeChart attaches its series to one shared X axis, so a range set through one series moves them
// all.
void SetHorizontalRange(QLineSeries* series, double min, double max) {
  for (QAbstractAxis* axis : series->attachedAxes())
    if (axis->orientation() == Qt::Horizontal) {
      if (auto* values = qobject_cast<QValueAxis*>(axis)) values->setRange(min, max);
      return;
    }
}

constexpr ChartFunctions kFunctions = {
    int(sizeof(ChartFunctions)), MakeChart, Append, AppendPoints, ShowSeries, FitValueAxis, SetHorizontalRange,
};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up in the loaded library.
extern "C" __attribute__((visibility("default"))) const ChartFunctions* QeltoChartFunctions() { return &kFunctions; }
