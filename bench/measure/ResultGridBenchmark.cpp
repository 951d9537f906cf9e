// Cost of the result grid of the sample page over a measurement of 1000
// rows (10 standards, 990 samples) on three channels:
//   - every cell text of every tab: 1000 rows x 7 columns x 5 tabs through
//     GetSampleCellText, as an export of all tabs asks them;
//   - one repaint of the visible part of the grid (offscreen), scrolled
//     into the middle of the rows.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 3 ./bench_result_grid
//
// Goals: the cell texts under 10 ms, the repaint under 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabBar>
#include <vector>

#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/SampleGridModel.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleFrameForm.h"

namespace {

constexpr int kRows = 1000;
constexpr int kStandards = 10;

Method* g_method = nullptr;
Measurement* g_measurement = nullptr;
Session* g_session = nullptr;

void FillLists(Method& method, Measurement& measurement) {
  method.ChannelParams.ChannelConfig = 6;
  for (int c = 0; c < 3; ++c) {
    method.ChannelParams.Element[c] = static_cast<uint16_t>(2 + c);
    measurement.LampStates[c] = LampInUse;
    method.CurveCoef[c][1] = 0.05;
  }
  for (int i = 0; i < kRows; ++i) {
    SAMPLE_PARAMS s;
    s.SeqNo = i;
    s.Measured = 1;
    s.Area = static_cast<uint16_t>(1 + i % 3);
    s.Disk = 1;
    s.Cup = static_cast<uint16_t>(1 + i % 32);
    for (int c = 0; c < 3; ++c) {
      s.IF[c] = float(10 + i * 0.37 + c);
      s.Conc[c] = float(i * 0.013);
      s.SD[c] = 0.25f;
      s.RSD[c] = 1.5f;
      s.Factor[c] = 1;
    }
    if (i < kStandards) {
      s.SetNo(QStringLiteral("Std.%1").arg(i));
      measurement.StdList.Add(s);
      measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
    } else {
      s.SetNo(QString::number(i - kStandards));
      s.SetName(QStringLiteral("Sample %1").arg(i - kStandards));
      measurement.UnkList.Add(s);
    }
  }
  measurement.CurrentSampleNo = kRows / 2;
}

void BM_CellTexts(benchmark::State& state) {
  std::vector<const SAMPLE_PARAMS*> rows;
  const SampleGridModel model(*g_method, *g_measurement);
  for (int r = 1; r <= kRows; ++r) rows.push_back(model.RecordAtRow(r));
  for (auto _ : state) {
    qsizetype length = 0;
    for (int tab = 0; tab < 5; ++tab)
      for (const SAMPLE_PARAMS* s : rows)
        for (int column = 0; column < 7; ++column)
          length += TSampleFrameForm::GetSampleCellText(*g_method, *g_measurement, tab, s, column).size();
    benchmark::DoNotOptimize(length);
  }
}
BENCHMARK(BM_CellTexts)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State& state) {
  IMainWindowPanels panels;
  TSampleFrameForm frame(*g_method, *g_measurement, *g_session, panels, nullptr);
  frame.resize(1000, 600);
  frame.SetColumnCount(7);
  frame.show();
  QApplication::processEvents();
  SampleGridView* grid = frame.Grid;
  grid->scrollTo(grid->Model()->index(kRows / 2, 0));
  grid->setCurrentIndex(grid->Model()->index(kRows / 2 + 3, 4));
  QApplication::processEvents();
  for (auto _ : state) grid->viewport()->repaint();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Method method;
  Measurement measurement;
  Session session;
  g_method = &method;
  g_measurement = &measurement;
  g_session = &session;
  FillLists(method, measurement);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
