// One live point on the sample page as an analyst sees it: the page shown
// with its three channel plot frames tiled, the status bar's progress gauge
// beside it, and per point what a reading does on the GUI thread: the page
// adds the reading to the three plots, the gauge moves, and one event pass
// shows it all.
// Side by side, measured in the same run, the same page whose plots redraw
// in full for every point (as they did while an unbuffered plot could not
// keep its picture): the ratio says how much of that cost is left.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 3 ./bench_sample_live
//
// Unless told otherwise the runs are repeated and interleaved (medians of
// alternated runs) and the figures are medians of CPU time.
// Goal: a live point at most 25 us.
#include <benchmark/benchmark.h>

#include "support/MedianRuns.h"

#include <QApplication>
#include <QThread>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/TMyGuage.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/SampleRecords.h"
#include "link/Instrument.h"
#include "measure/ISamplePageHost.h"
#include "measure/PageLayout.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"

namespace {

struct ShownPage {
  Method method;
  Measurement measurement;
  Session session;
  Instrument instrument{method, measurement, session};  // never connected
  IMainWindowPanels panels;
  ISamplePageHost host;
  QWidget window;
  TSampleForm* page = nullptr;
  TMyGuage* gauge = nullptr;
  int draws = 0;

  ShownPage() {
    PageLayout::SetScreenSize(QSize(1366, 768));
    method.MeasureParams.ReadTime = 15;
    method.ChannelParams.ChannelConfig = 6;
    method.SystemParams.AutoDraw = 0;
    for (int c = 0; c < 3; ++c) {
      method.SystemParams.Low[c] = 0;
      method.SystemParams.High[c] = 1000;
      method.SystemParams.PlotBackColor[c] = static_cast<int32_t>(clWhite);
    }
    method.SystemParams.ShowHorzGrid = 1;
    method.SystemParams.ShowVertGrid = 1;
    window.resize(1366, 700);
    page = new TSampleForm(instrument, method, measurement, session, panels, host, &window);
    page->setGeometry(0, 0, 1366, 670);
    // The main window's progress gauge, as its status bar holds it (its
    // repaints paced as there).
    gauge = new TMyGuage(&window);
    gauge->setGeometry(440, 674, 200, 22);
    gauge->SetBorderStyle(bsNone);
    gauge->SetBevelInner(bvLowered);
    gauge->SetBackColor(clBtnFace);
    gauge->SetShowText(false);
    gauge->SetForeColor(clNavy);
    gauge->SetPaintInterval(PaintPacer::kDefaultIntervalMs);
    gauge->SetMax(750);
    page->ApplyPlotColors();
    page->ResetAxes();
    for (int c = 0; c < 3; ++c) {
      page->Plot(c)->OnBeforeDraw = [this](TMyPlot*) { ++draws; };
      // Full plots start over, as with Repeat pressed.
      page->PlotFrame(c)->RepeatBtn->setChecked(true);
    }
    window.show();
    page->TileWindows();
    for (int n = 0; n < 400 && draws < 3; ++n) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
    QCoreApplication::processEvents();
  }

  void Point(long i, bool redrawPlots) {
    const float v = static_cast<float>(500 + 300 * std::sin(i / 15.0) + 20 * std::sin(i * 0.7));
    page->AddReading(DOUBLE_CHANNEL_DATA_STRUCT(v, v * 0.5f, v * 0.25f));
    if (redrawPlots)
      for (int c = 0; c < 3; ++c) page->Plot(c)->Invalidate();
    gauge->SetPosition(static_cast<int>(i % 750));
    QCoreApplication::processEvents();
  }
};

// state.range(0): 0 the page as it is, 1 every plot redrawn for every point.
void BM_SamplePage_LivePoint(benchmark::State& state) {
  ShownPage shown;
  if (shown.draws < 3) {
    state.SkipWithError("the page was not painted");
    return;
  }
  const bool redraw = state.range(0) != 0;
  long i = 0;
  for (auto _ : state) shown.Point(i++, redraw);
  state.counters["full_draws_per_point"] =
      benchmark::Counter(static_cast<double>(shown.draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SamplePage_LivePoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<char*> args = bench::MedianArgs(argc, argv, "0.2");
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto get = [](const std::map<std::string, double>& t, const std::string& name) {
    const auto it = t.find(name);
    return it == t.end() ? -1.0 : it->second;
  };
  const double live = get(reporter.cpu, "BM_SamplePage_LivePoint/0");
  const double full = get(reporter.cpu, "BM_SamplePage_LivePoint/1");
  std::printf("\nMedians, CPU time (wall time in brackets), sample page with three plots and a gauge:\n");
  std::printf("  one live point   %8.2f us (%8.2f)   goal <= 25 us\n", live,
              get(reporter.real, "BM_SamplePage_LivePoint/0"));
  std::printf("  plots redrawn    %8.2f us (%8.2f)", full, get(reporter.real, "BM_SamplePage_LivePoint/1"));
  if (live > 0 && full > 0) std::printf("   live point / redrawn %.3f", live / full);
  std::printf("\n");
  return 0;
}
