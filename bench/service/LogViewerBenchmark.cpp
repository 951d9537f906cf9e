// The operation-log viewer over a log of years: 220,000 rows, one every
// seven minutes up to "today".  For each period (all the log, last month,
// yesterday, today) the time from choosing it to its first screen painted
// (the listing and a synchronous paint of the list), and the opening of
// the viewer (it lists today), and the newest entries first: a click on
// the "Date" header over all the log to its first screen painted.  Beside
// them the listing the viewer had before, one list item per row of the
// period, and a click on the text column's header over all the log.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 3 ./bench_log_viewer
//
// Wall time counts here: the window is dead while it lasts.  Goal: each
// first screen within 300 ms.
#include <benchmark/benchmark.h>

#include "support/MedianRuns.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "foundation/Constants.h"
#include "platform/OperationLogDatabase.h"
#include "service/OperationLogFile.h"
#include "service/TLogForm.h"

namespace {

constexpr int kRows = 220000;
const QDate kToday(2024, 3, 1);
TLogForm* viewer = nullptr;

bool MakeLog() {
  // Seven minutes apart, the last row on today's evening.
  const QDateTime last(kToday, QTime(20, 0));
  const QDateTime first = last.addSecs(-420LL * (kRows - 1));
  if (!OperationLogDatabase(OperationLogFileName()).Add(first, QStringLiteral("analyst"), QStringLiteral("row 0")))
    return false;
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(OperationLogFileName());
    if (db.open() && db.transaction()) {
      QSqlQuery q(db);
      q.prepare(QString::fromUtf8("INSERT INTO LOGTABLE (\"日期\", \"用户\", \"日志\") VALUES (?, ?, ?)"));
      ok = true;
      for (int i = 1; i < kRows && ok; ++i) {
        q.addBindValue(OperationLogDatabase::MomentText(first.addSecs(420LL * i)));
        q.addBindValue(i % 3 ? QStringLiteral("analyst") : QStringLiteral("admin"));
        q.addBindValue(QStringLiteral("Measuring sample %1 of the run").arg(i));
        ok = q.exec();
      }
      ok = ok && db.commit();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench"));
  return ok;
}

// The first screen of the period of `node`: listed and painted.
void BM_FirstScreen(benchmark::State& state) {
  const int node = int(state.range(0));
  viewer->LogTree->setCurrentItem(viewer->Nodes[node]);
  for (auto _ : state) {
    viewer->LogTreeChange();
    viewer->LogList->viewport()->repaint();
  }
  state.counters["rows listed"] = viewer->RowCount();
}
BENCHMARK(BM_FirstScreen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The viewer opened: made (it lists today), shown and painted.
void BM_OpenViewer(benchmark::State& state) {
  for (auto _ : state) {
    TLogForm form;
    form.show();
    form.repaint();
  }
}
BENCHMARK(BM_OpenViewer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The listing before: every row of the period read and made a list item.
void BM_ItemPerRow(benchmark::State& state) {
  OperationLogPeriod period;
  LogPeriodOfNode(int(state.range(0)), kToday, &period);
  QTreeWidget list;
  list.setColumnCount(4);
  list.resize(500, 400);
  list.show();
  for (auto _ : state) {
    list.clear();
    QList<OperationLogRow> rows;
    OperationLogDatabase(OperationLogFileName()).Select(period, &rows);
    for (const OperationLogRow& row : rows) {
      auto* item = new QTreeWidgetItem(&list);
      item->setText(0, row.Moment.toString(QStringLiteral("yyyy-MM-dd")));
      item->setText(1, row.Moment.toString(QStringLiteral("hh:mm:ss AP")));
      item->setText(2, row.User);
      item->setText(3, row.Text);
    }
    list.viewport()->repaint();
  }
  state.counters["rows listed"] = list.topLevelItemCount();
}
BENCHMARK(BM_ItemPerRow)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The newest entries first: the viewer on all the log, then the first
// click on "Date" to its first screen painted.
void BM_NewestFirst(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TLogForm>();
    form->show();
    form->LogTree->setCurrentItem(form->Nodes[TLogForm::NodeAll]);
    form->repaint();
    state.ResumeTiming();
    form->LogListColumnClick(0);
    form->LogList->viewport()->repaint();
    state.PauseTiming();
    if (form->RowTexts(0).value(3) != QStringLiteral("Measuring sample %1 of the run").arg(kRows - 1))
      state.SkipWithError("the newest row is not first");
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NewestFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A click on the text column's header over the whole log: the database
// orders the rows and the list shows the first page.
void BM_SortAll(benchmark::State& state) {
  viewer->LogTree->setCurrentItem(viewer->Nodes[TLogForm::NodeAll]);
  for (auto _ : state) {
    state.PauseTiming();
    viewer->LogTreeChange();
    state.ResumeTiming();
    viewer->LogListColumnClick(3);
    viewer->LogList->viewport()->repaint();
  }
  state.counters["rows listed"] = viewer->RowCount();
}
BENCHMARK(BM_SortAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramFolder(dir.path());
  SetLogToday([] { return kToday; });
  if (!MakeLog()) {
    std::fprintf(stderr, "making the log failed\n");
    return 1;
  }
  auto form = std::make_unique<TLogForm>();
  form->show();
  viewer = form.get();

  std::vector<char*> args = bench::MedianArgs(argc, argv);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nMedians, wall time, first screen of a period over %d rows (goal <= 300 ms):\n", kRows);
  const char* names[4] = {"all the log", "last month", "yesterday", "today"};
  for (int node = 0; node < 4; ++node) {
    const std::string name = "BM_FirstScreen/" + std::to_string(node) + "/real_time";
    std::printf("  %-12s %8.2f ms\n", names[node], reporter.Real(name));
  }
  std::printf("  opening      %8.2f ms\n", reporter.Real("BM_OpenViewer/real_time"));
  std::printf("  newest first %8.2f ms (all the log, first click on Date)\n",
              reporter.Real("BM_NewestFirst/iterations:5/real_time"));
  form.reset();
  SetLogToday({});
  SetProgramFolder(QString());
  return 0;
}
