// Cost of the side-by-side report in the print preview, for a measurement of
// 500 samples on three channels (10 standards in the fit), all blocks on,
// as the preview lays it out: on the printer's page (A4 at 96 dpi less the
// margins) in an image of the printer's resolution, drawn scaled to a
// 600 x 800 sheet:
//   - BM_CountPages: the count pass the preview makes on its first paint
//     (it also notes where each page begins); /960: of 960 samples with SD
//     and RSD;
//   - BM_PaintPage/N/0,1,2: one paint of the first, the middle and the last
//     page of N samples (500; 960 with SD and RSD), each starting where the
//     count pass found the page begins;
//   - BM_PaintPageFromPage1/2: for scale, the last page laid out from page 1
//     (every earlier page drawn and wiped), as without the notes;
//   - after them, every page of 960 samples painted in turn (the median of
//     nine paints each) and the slowest named;
//   - BM_TextDocumentTable: the peer, QTextDocument building, laying out and
//     drawing the same result table (11 columns, 500 rows) on pages of the
//     same size, page 20 drawn.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 3 ./bench_report
//
// --paint=P[,K]: only count and paint page P of 960 samples K times (1 unless
// told; page 0: the count pass), nothing timed: for a profiler (valgrind --tool=callgrind
// --toggle-collect=ReportLayout::Draw* counts the count pass as well).
// --dump=DIR: writes every page of a few reports, as the preview paints them,
// to DIR as PNG files, and prints three to PDF files there (to compare the
// pictures and files of two builds).
//
// The runs are repeated and interleaved (medians of alternated runs) unless
// the command line chooses.  Goals: any page painted in 5 ms or less, the
// count pass of 960 samples under 1 ms, and no slower than QTextDocument.
#include <benchmark/benchmark.h>

#include "support/MedianRuns.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "core/Measurement.h"
#include "core/Method.h"
#include "report/ReportLayout.h"
#include "report/ReportPrintRun.h"
#include "report/ResultCellTexts.h"

namespace {

constexpr int kSamples = 500;
constexpr int kManySamples = 960;
constexpr int kStandards = 10;
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 800;
// The printer's page: A4 at 96 dpi less margins of about 10 mm.
constexpr int kPrintedWidth = 718;
constexpr int kPrintedHeight = 1047;
constexpr int kDpi = 96;
constexpr int kPage = 20;

// The method, the measurement and the print run the report reads (main
// makes them).
struct ReportState {
  Method method;
  Measurement measurement;
  ReportPrintRun run;
};
ReportState* reportState = nullptr;
ReportState* manyState = nullptr;

void FillLists(ReportState* state, int samples) {
  Method& method = state->method;
  Measurement& measurement = state->measurement;
  method.ChannelParams.ChannelConfig = 6;
  for (int c = 0; c < 3; ++c) {
    method.ChannelParams.Element[c] = static_cast<uint16_t>(2 + c);
    method.CurveCoef[c][1] = 0.05;
  }
  for (int i = 0; i < kStandards + samples; ++i) {
    SAMPLE_PARAMS s;
    s.Measured = 1;
    for (int c = 0; c < 3; ++c) {
      s.IF[c] = float(10 + i * 0.37 + c);
      s.Conc[c] = float(i * 0.013);
      s.SD[c] = 0.25f;
      s.RSD[c] = 1.5f;
    }
    if (i < kStandards) {
      s.SetNo(QStringLiteral("Std.%1").arg(i));
      measurement.StdList.Add(s);
      measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
    } else {
      s.SetNo(QString::number(i - kStandards + 1));
      s.SetName(QStringLiteral("AS%1").arg(i - kStandards + 1, 8, 10, QLatin1Char('0')));
      measurement.UnkList.Add(s);
    }
  }
  PRINT_PARAMS& print = method.PrintParams;
  print.Info_Print = print.Param_Print = print.Curve_Print = 1;
  print.Std_Print = print.Unk_Print = 1;
  print.AData_Print = print.BData_Print = print.CData_Print = 1;
  print.ReportRangeStyle = 0;
  state->run.ReportScale = 1.0f;  // the preview lays out the printed page
  state->run.ReportPrintSD = state->run.ReportPrintRSD = samples == kManySamples;
}

// Where the pages begin, as the count pass notes them for the preview, and
// how many there are, of 500 and of 960 samples.
ReportPageStarts pageStarts, manyPageStarts;
int pageCount = 0, manyPageCount = 0;

// An image of the printer's resolution, as the preview's sheet.
QImage SheetImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(kDpi / 0.0254));
  image.setDotsPerMeterY(qRound(kDpi / 0.0254));
  return image;
}

int DrawOnImage(QImage& image, int page, bool countOnly, ReportPageStarts* starts, ReportState* state = reportState) {
  QPainter painter(&image);
  // The printed page scaled to the sheet (the count pass draws nothing).
  if (!countOnly) painter.scale(double(image.width()) / kPrintedWidth, double(image.height()) / kPrintedHeight);
  ReportLayout layout(state->method, state->measurement, state->run, painter, nullptr, kPrintedWidth,
                      kPrintedHeight, true, page, countOnly);
  layout.PhysicalOffset = QPoint(0, 0);
  layout.PageStarts = starts;
  return layout.Draw();
}

// Every page of `state`'s report painted on a sheet of width x height, the
// printed page moved by `offset` and clipped to the paper as the preview
// does, each written to dir/name-NN.png.  The number of pages.
int DumpPages(const QString& dir, const QString& name, ReportState* state, int width, int height, QPoint offset,
              bool singleChannel) {
  QImage image = SheetImage(width, height);
  int pages = 0;
  ReportPageStarts starts;
  const auto draw = [&](int page, bool countOnly) {
    QPainter painter(&image);
    painter.scale(double(width) / (kPrintedWidth + 2 * offset.x()), double(height) / (kPrintedHeight + 2 * offset.y()));
    painter.translate(offset);
    painter.setClipRect(QRect(-offset, QSize(kPrintedWidth + 2 * offset.x(), kPrintedHeight + 2 * offset.y())));
    ReportLayout layout(state->method, state->measurement, state->run, painter, nullptr, kPrintedWidth,
                        kPrintedHeight, true, page, countOnly);
    layout.PhysicalOffset = QPoint(0, 0);
    layout.PageStarts = &starts;
    return singleChannel ? layout.DrawBySingleChannel() : layout.Draw();
  };
  pages = draw(1, true);
  for (int page = 1; page <= pages; ++page) {
    image.fill(Qt::white);
    draw(page, false);
    image.save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(page, 2, 10, QLatin1Char('0')));
  }
  return pages;
}

// `state`'s report printed to dir/name.pdf at 96 dpi (its creation date
// differs between runs).
void PrintPdf(const QString& dir, const QString& name, ReportState* state, bool singleChannel) {
  QPdfWriter writer(QStringLiteral("%1/%2.pdf").arg(dir, name));
  writer.setResolution(kDpi);
  writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  QPainter painter(&writer);
  ReportLayout layout(state->method, state->measurement, state->run, painter, nullptr, writer.width(),
                      writer.height(), false, 0, false);
  layout.PhysicalOffset = QPoint(0, 0);
  if (singleChannel)
    layout.DrawBySingleChannel();
  else
    layout.Draw();
}

// 0 the first page, 1 the middle one, 2 the last.
int PageOf(int which, int pages = pageCount) { return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages; }

void BM_CountPages(benchmark::State& state) {
  QImage image = SheetImage(kPageWidth, kPageHeight);
  ReportState* report = state.range(0) == kManySamples ? manyState : reportState;
  int pages = 0;
  for (auto _ : state) {
    ReportPageStarts starts;
    pages = DrawOnImage(image, 1, true, &starts, report);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_CountPages)->Arg(kSamples)->Arg(kManySamples)->Unit(benchmark::kMillisecond);

void BM_PaintPage(benchmark::State& state) {
  QImage image = SheetImage(kPageWidth, kPageHeight);
  const bool many = state.range(0) == kManySamples;
  const int page = PageOf(static_cast<int>(state.range(1)), many ? manyPageCount : pageCount);
  for (auto _ : state) {
    image.fill(Qt::white);
    DrawOnImage(image, page, false, many ? &manyPageStarts : &pageStarts, many ? manyState : reportState);
  }
  state.counters["page"] = page;
}
BENCHMARK(BM_PaintPage)
    ->ArgsProduct({{kSamples, kManySamples}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_PaintPageFromPage1(benchmark::State& state) {
  QImage image = SheetImage(kPageWidth, kPageHeight);
  const int page = PageOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    image.fill(Qt::white);
    DrawOnImage(image, page, false, nullptr);
  }
  state.counters["page"] = page;
}
BENCHMARK(BM_PaintPageFromPage1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TextDocumentTable(benchmark::State& state) {
  QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
  const int columns = 2 + 3 * 3;
  Method& method = reportState->method;
  Measurement& measurement = reportState->measurement;
  const int rows = ResultRowCount(measurement, false, true, false);
  QFont font = ReportFont();
  font.setPointSize(6);
  int pages = 0;
  for (auto _ : state) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPageSize(QSizeF(kPageWidth - 2 * (kPageWidth / 12), kPageHeight - 2 * (kPageHeight / 12)));
    QTextCursor cursor(&document);
    QTextTable* table = cursor.insertTable(1 + kSamples, columns);
    int line = 0;
    for (int r = 0; r < rows; ++r) {
      if (r >= 1 && r <= kStandards) continue;
      int c = 0;
      auto put = [&](const QString& text) { table->cellAt(line, c++).firstCursorPosition().insertText(text); };
      put(ResultNoText(measurement, r, false, true, false));
      put(ResultNameText(measurement, r, false, true, false));
      for (int ch = 0; ch < 3; ++ch) {
        put(ResultIfText(method, measurement, ch, r, false, true, false));
        put(ResultConcText(method, measurement, ch, r, false, true, false));
        put(ResultUnitText(method, measurement, ch, r, false, true, false));
      }
      ++line;
    }
    pages = document.pageCount();
    const QSizeF page = document.pageSize();
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(kPageWidth / 12, kPageHeight / 12 - (kPage - 1) * page.height());
    document.drawContents(&painter, QRectF(0, (kPage - 1) * page.height(), page.width(), page.height()));
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_TextDocumentTable)->Unit(benchmark::kMillisecond);

// Processor time of the calling thread, in ms.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The slowest page of 960 samples: the median of nine paints of each page.
std::pair<int, double> SlowestManyPage() {
  QImage image = SheetImage(kPageWidth, kPageHeight);
  std::pair<int, double> slowest{0, 0};
  for (int page = 1; page <= manyPageCount; ++page) {
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
      image.fill(Qt::white);
      const double start = ThreadCpuMs();
      DrawOnImage(image, page, false, &manyPageStarts, manyState);
      times.push_back(ThreadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    if (times[times.size() / 2] > slowest.second) slowest = {page, times[times.size() / 2]};
  }
  return slowest;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ReportState report;
  reportState = &report;
  FillLists(reportState, kSamples);
  ReportState many;
  manyState = &many;
  FillLists(manyState, kManySamples);
  {
    QImage image = SheetImage(kPageWidth, kPageHeight);
    pageCount = DrawOnImage(image, 1, true, &pageStarts);
    manyPageCount = DrawOnImage(image, 1, true, &manyPageStarts, manyState);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dump=", 7) != 0) continue;
    const QString dir = QString::fromLocal8Bit(argv[i] + 7);
    ReportState wrapped;
    FillLists(&wrapped, 120);
    wrapped.run.ReportScale = 0.6f;
    for (int u = 0; u < wrapped.measurement.UnkList.Count(); u += 7)
      wrapped.measurement.UnkList.GetItems(u)->SetName(
          QStringLiteral("Soil sample from the northern field, plot %1").arg(u));
    wrapped.measurement.UnkList.GetItems(3)->IF[1] = 123456789.f;
    int pages = 0;
    pages += DumpPages(dir, QStringLiteral("many"), manyState, kPageWidth, kPageHeight, QPoint(), false);
    pages += DumpPages(dir, QStringLiteral("many-zoomed"), manyState, 905, 1245, QPoint(38, 38), false);
    pages += DumpPages(dir, QStringLiteral("many-single"), manyState, kPageWidth, kPageHeight, QPoint(), true);
    pages += DumpPages(dir, QStringLiteral("five-hundred"), reportState, kPageWidth, kPageHeight, QPoint(), false);
    pages += DumpPages(dir, QStringLiteral("wrapped"), &wrapped, kPageWidth, kPageHeight, QPoint(20, 20), false);
    pages += DumpPages(dir, QStringLiteral("wrapped-single"), &wrapped, 905, 1245, QPoint(), true);
    PrintPdf(dir, QStringLiteral("many"), manyState, false);
    PrintPdf(dir, QStringLiteral("wrapped-single"), &wrapped, true);
    PrintPdf(dir, QStringLiteral("wrapped"), &wrapped, false);
    std::printf("%d pages written to %s, and three reports printed\n", pages, qPrintable(dir));
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--paint=", 8) != 0) continue;
    int page = 1, paints = 1;
    if (std::sscanf(argv[i] + 8, "%d,%d", &page, &paints) < 1) return 1;
    QImage image = SheetImage(kPageWidth, kPageHeight);
    for (int k = 0; k < paints; ++k) {
      image.fill(Qt::white);
      if (page == 0) {
        ReportPageStarts starts;
        DrawOnImage(image, 1, true, &starts, manyState);
      } else {
        DrawOnImage(image, page, false, &manyPageStarts, manyState);
      }
    }
    std::printf("page %d of %d painted %d times\n", page, manyPageCount, paints);
    return 0;
  }
  std::vector<char*> args = bench::MedianArgs(argc, argv);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto get = [&](const std::string& name) {
    const auto it = reporter.cpu.find(name);
    return it == reporter.cpu.end() ? -1.0 : it->second;
  };
  const double peer = get("BM_TextDocumentTable");
  std::printf("\nMedians, CPU time, report of %d samples in a %d x %d preview (%d pages):\n", kSamples, kPageWidth,
              kPageHeight, pageCount);
  std::printf("  count pass                      %7.2f ms\n", get("BM_CountPages/" + std::to_string(kSamples)));
  std::printf("  count pass, %d with SD and RSD %7.2f ms (goal < 1)\n", kManySamples,
              get("BM_CountPages/" + std::to_string(kManySamples)));
  const char* names[3] = {"first", "middle", "last"};
  for (const int samples : {kSamples, kManySamples}) {
    const int pages = samples == kSamples ? pageCount : manyPageCount;
    std::printf("  %d samples%s, %d pages:\n", samples, samples == kManySamples ? " with SD and RSD" : "", pages);
    for (int which = 0; which < 3; ++which) {
      const double own = get("BM_PaintPage/" + std::to_string(samples) + "/" + std::to_string(which));
      std::printf("    paint of the %-6s page (%3d) %7.2f ms (goal <= 5)", names[which], PageOf(which, pages), own);
      if (own > 0 && peer > 0) std::printf("   %.4f x QTextDocument's page (goal <= 1)", own / peer);
      std::printf("\n");
    }
  }
  const auto [slowPage, slowMs] = SlowestManyPage();
  std::printf("  slowest page of %d samples (%d of %d) %7.2f ms (goal <= 5)\n", kManySamples, slowPage, manyPageCount,
              slowMs);
  std::printf("  last page laid out from page 1  %7.2f ms\n", get("BM_PaintPageFromPage1/2"));
  std::printf("  QTextDocument, page %d          %7.2f ms\n", kPage, peer);
  return 0;
}
