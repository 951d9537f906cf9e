/*
 * Passes chart calls on to a function table that is found at run time. The first call of any
 * function here triggers the search, first in the running process and then in the library file;
 * the result, table or failure text, is kept for all later calls. Without a table the calls do
 * nothing, and MakeChart returns null parts.
 */
#include "widgets/ChartLibrary.h"

#include <QLibrary>
#include <dlfcn.h>
#include <mutex>

#include "foundation/Constants.h"

namespace {

struct LoadedCharts {
  const ChartFunctions* functions = nullptr;
  QString failure;  // why they are missing
};

// Null stands for every kind of failure: no entry point, no table, or a table of another size. An
// added function changes the size and is noticed, but two swapped entries of the same size are
// not, so their order must stay the same on both sides.
const ChartFunctions* TableOf(ChartFunctionsEntry entry) {
  const ChartFunctions* table = entry ? entry() : nullptr;
  return table && table->size == int(sizeof(ChartFunctions)) ? table : nullptr;
}

// Looked up once; the library stays loaded for the rest of the run.
const LoadedCharts& Charts() {
  static LoadedCharts charts;
  // Kept loaded to the end of the run (the hint keeps it mapped even when
  // the object goes at exit): the charts' objects live in its code.
  static QLibrary library;
  static std::once_flag once;
  // Threads that arrive during the search wait for it. A failed search counts as done too and is
  // not repeated.
  std::call_once(once, [] {
    charts.functions = TableOf(reinterpret_cast<ChartFunctionsEntry>(dlsym(RTLD_DEFAULT, kChartFunctionsName)));
    if (charts.functions) return;
    // The file name is appended directly, so the folder has to end with a separator.
    library.setFileName(ProgramFolder() + QLatin1String(kChartLibraryFile));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry = reinterpret_cast<ChartFunctionsEntry>(library.resolve(kChartFunctionsName));
    charts.functions = TableOf(entry);
    // An entry point that was found but gave no usable table is reported as another build; without
    // one the loader's own error text is used.
    if (!charts.functions)
      charts.failure = QStringLiteral("the chart library cannot be loaded: ") +
                       (entry ? QStringLiteral("%1 is of another build").arg(library.fileName())
                              : library.errorString());
  });
  return charts;
}

const ChartFunctions* Functions() { return Charts().functions; }

}  // namespace

namespace ChartLibrary {

bool Load(QString* error) {
  const LoadedCharts& charts = Charts();
  // error is written only on failure; after a success the caller's string is unchanged.
  if (!charts.functions && error) *error = charts.failure;
  return charts.functions != nullptr;
}

ChartParts MakeChart(const ChartSpec& spec, QWidget* parent) {
  // Starts with null pointers and an empty series list, which is what the caller gets when there
  // is no table.
  ChartParts parts;
  if (const ChartFunctions* f = Functions()) f->makeChart(spec, parent, &parts);
  return parts;
}

void Append(QLineSeries* series, double x, double y) {
  const ChartFunctions* f = Functions();
  if (f && series) f->append(series, x, y);
}

void Append(QLineSeries* series, const QList<QPointF>& points) {
  const ChartFunctions* f = Functions();
  if (f && series) f->appendPoints(series, points);
}

void ShowSeries(QChart* chart, QLineSeries* series, bool shown) {
  const ChartFunctions* f = Functions();
  if (f && chart && series) f->showSeries(chart, series, shown);
}

void FitValueAxis(QChart* chart, const QList<QLineSeries*>& series) {
  const ChartFunctions* f = Functions();
  // Only the chart is checked here; the list goes on as it is, including an empty one.
  if (f && chart) f->fitValueAxis(chart, series);
}

void SetHorizontalRange(QLineSeries* series, double min, double max) {
  const ChartFunctions* f = Functions();
  if (f && series) f->setHorizontalRange(series, min, max);
}

}  // namespace ChartLibrary
