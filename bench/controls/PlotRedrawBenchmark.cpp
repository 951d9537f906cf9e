// Chart drawing cost: a full redraw of three series of 1500 points at
// 800 x 400 into an image, for TMyPlot and for QCustomPlot on the same data,
// and the cost of appending one live point to a shown plot.
//
//   QT_QPA_PLATFORM=offscreen ./bench_controls
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "controls/TMyPlot.h"
#include "qcustomplot.h"

namespace {

constexpr int kPoints = 1500;
constexpr int kWidth = 800;
constexpr int kHeight = 400;

double Signal(int series, int i) {
  const double t = i / 1500.0;
  return 400 + 300 * std::exp(-std::pow((t - 0.3 - 0.2 * series) / 0.05, 2)) + 20 * std::sin(i * 0.7 + series);
}

void FillPlot(TMyPlot& plot) {
  plot.resize(kWidth, kHeight);
  const TColor colours[3] = {clRed, clBlue, clGreen};
  for (int s = 0; s < 3; ++s) {
    auto* series = new TMySeries(&plot);
    series->SetLineColor(colours[s]);
    series->SetPlot(&plot);
    for (int i = 0; i < kPoints; ++i) series->AddXY(i, Signal(s, i));
  }
  plot.AutoSize();
}

void BM_TMyPlot_FullRedraw(benchmark::State& state) {
  TMyPlot plot;
  FillPlot(plot);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    plot.PaintTo(painter, TRect(0, 0, kWidth, kHeight));
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_TMyPlot_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_QCustomPlot_FullRedraw(benchmark::State& state) {
  QCustomPlot plot;
  plot.resize(kWidth, kHeight);
  const QColor colours[3] = {Qt::red, Qt::blue, Qt::darkGreen};
  for (int s = 0; s < 3; ++s) {
    QVector<double> x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      x[i] = i;
      y[i] = Signal(s, i);
    }
    QCPGraph* graph = plot.addGraph();
    graph->setPen(QPen(colours[s]));
    graph->setData(x, y, true);
  }
  plot.rescaleAxes();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QCPPainter painter(&image);
    plot.toPainter(&painter, kWidth, kHeight);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_QCustomPlot_FullRedraw)->Unit(benchmark::kMicrosecond);

// One live point on a shown plot: the new segment is drawn into the display
// buffer and its strip repainted.  The event loop runs every 64 points, as
// it does between points arriving every 20 ms, and is part of the cost.
void BM_TMyPlot_LivePoint(benchmark::State& state) {
  TMyPlot plot;
  plot.resize(kWidth, kHeight);
  plot.BottomAxis()->SetMinMax(0, 1000);
  plot.LeftAxis()->SetMinMax(0, 1000);
  auto* series = new TMySeries(&plot);
  series->SetPlot(&plot);
  plot.show();
  for (int n = 0; n < 200 && !plot.LiveCanvas(); ++n) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  long i = 0;
  for (auto _ : state) {
    series->AddXY(static_cast<double>(i % 1000), Signal(0, static_cast<int>(i % 1500)));
    if ((++i & 63) == 0) QCoreApplication::processEvents();
  }
  if (plot.LiveCanvas() == nullptr) state.SkipWithError("display buffer not in use");
}
BENCHMARK(BM_TMyPlot_LivePoint)->Unit(benchmark::kMicrosecond);

class CaptureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the mean stands for the benchmark; otherwise the run.
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "mean") realTimeUs[name] = run.GetAdjustedRealTime();
      } else if (!realTimeUs.count(name) || run.repetitions <= 1) {
        realTimeUs[name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> realTimeUs;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  CaptureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& t = reporter.realTimeUs;
  auto get = [&](const char* name) {
    const auto it = t.find(name);
    return it == t.end() ? -1.0 : it->second;
  };
  const double own = get("BM_TMyPlot_FullRedraw");
  const double other = get("BM_QCustomPlot_FullRedraw");
  const double live = get("BM_TMyPlot_LivePoint");
  std::printf("\nFull redraw, 3 x %d points at %dx%d:\n", kPoints, kWidth, kHeight);
  std::printf("  TMyPlot      %10.1f us\n", own);
  std::printf("  QCustomPlot  %10.1f us\n", other);
  if (own > 0 && other > 0)
    std::printf("  ratio TMyPlot / QCustomPlot = %.2f (goal <= 1)\n", own / other);
  std::printf("One live point: %.2f us (goal < 20 us)\n", live);
  return 0;
}
