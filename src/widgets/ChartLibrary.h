#pragma once
// The line charts of the self-diagnosis and gradient-curve windows are drawn
// by a small library staged beside the program, libQeltoCharts.so, which is
// loaded when one of those windows is first opened: a start of the program
// that opens neither maps no chart library (nor the OpenGL libraries that
// one pulls in).
//
// The library's table of functions is looked up in the process first (a
// program or test that links the library gets it from there), then in the
// library file in the program's folder.  When neither has it, Load fails
// with the reason, the windows are not opened and every call below does
// nothing.
//
// The chart objects are handed out as pointers only: a caller that wants
// more of them than the calls below includes the chart headers itself and
// links the chart module (the tests do).
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QString>

class QChart;
class QChartView;
class QLineSeries;
class QWidget;

// One value axis of a chart.
struct ChartAxisSpec {
  bool ranged = false;  // false: the axis keeps its own range
  double min = 0;
  double max = 1;
  QString title;
  QString labelFormat;     // empty: the axis's own
  bool reverse = false;    // values grow from right to left (top to bottom)
  bool thinLine = false;   // the axis line drawn 1 pixel wide
};

// One line series, attached to both axes.
struct ChartSeriesSpec {
  QString name;        // the legend's text
  QString objectName;  // empty: none
  QColor color;        // invalid: the theme's
};

// A chart in its view: a horizontal and a vertical value axis and the line
// series over them.
struct ChartSpec {
  QString objectName;  // the chart's; empty: none
  ChartAxisSpec x;     // at the bottom
  ChartAxisSpec y;     // at the left
  QList<ChartSeriesSpec> series;
  bool hasMargins = false;
  QMargins margins;
  // A white chart without the plot area's own background and without a title.
  bool plain = false;
  bool legend = true;
  bool legendAtBottom = false;  // false: where the theme puts it
  QString viewObjectName;       // empty: none
  int viewMinimumHeight = 0;    // 0: the view's own
};

// What MakeChart made; all null when the library is missing.
struct ChartParts {
  QChart* chart = nullptr;
  QChartView* view = nullptr;
  QWidget* viewWidget = nullptr;  // the view again, for a layout
  QList<QLineSeries*> series;     // in the order of ChartSpec::series
};

// The table of libQeltoCharts.so, handed out by its one entry point (a C
// name, looked up by name).  `size` is sizeof(ChartFunctions) of the build
// that made the library: a table of another size is refused.
extern "C" {
struct ChartFunctions {
  int size;
  void (*makeChart)(const ChartSpec& spec, QWidget* parent, ChartParts* parts);
  void (*append)(QLineSeries* series, double x, double y);
  void (*appendPoints)(QLineSeries* series, const QList<QPointF>& points);
  void (*showSeries)(QChart* chart, QLineSeries* series, bool shown);
  void (*fitValueAxis)(QChart* chart, const QList<QLineSeries*>& series);
  void (*setHorizontalRange)(QLineSeries* series, double min, double max);
};
using ChartFunctionsEntry = const ChartFunctions* (*)();
}
inline constexpr char kChartFunctionsName[] = "QeltoChartFunctions";
inline constexpr char kChartLibraryFile[] = "libQeltoCharts.so";

namespace ChartLibrary {
// Loads the library once; false with the reason ("the chart library cannot
// be loaded: ...") when it is missing.  Later calls answer the same.
bool Load(QString* error = nullptr);

// A chart with its axes, series and view, the view a child of `parent`.
ChartParts MakeChart(const ChartSpec& spec, QWidget* parent = nullptr);
void Append(QLineSeries* series, double x, double y);
void Append(QLineSeries* series, const QList<QPointF>& points);
// Shows `series` and its legend entry, or hides both.
void ShowSeries(QChart* chart, QLineSeries* series, bool shown);
// Fits the chart's vertical axis to the points of those of `series` that are
// shown, to round numbers; without such points the axis stays.
void FitValueAxis(QChart* chart, const QList<QLineSeries*>& series);
// The range of the horizontal axis `series` is attached to.
void SetHorizontalRange(QLineSeries* series, double min, double max);
}  // namespace ChartLibrary
