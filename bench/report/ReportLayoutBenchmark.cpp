// Cost of the side-by-side report in the print preview, for a measurement of
// 500 samples on three channels (10 standards in the fit), all blocks on,
// on a preview-sized page (600 x 800) drawn into an image:
//   - BM_CountPages: the count pass the preview makes on its first paint;
//   - BM_PaintPage20: one paint of page 20, which lays the report out from
//     page 1 and wipes every earlier page, as every repaint of that page does;
//   - BM_TextDocumentTable: for scale, QTextDocument building, laying out and
//     drawing the same result table (11 columns, 500 rows) on pages of the
//     same size, page 20 drawn.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 3 ./bench_report
//
// Goals: a paint of page 20 under 16 ms, and no slower than QTextDocument.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "core/Globals.h"
#include "core/ReportPrintFlags.h"
#include "report/ReportLayout.h"
#include "report/ResultCellTexts.h"

namespace {

constexpr int kSamples = 500;
constexpr int kStandards = 10;
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 800;
constexpr int kPage = 20;

void FillLists() {
  StdBlankList = new TSampleList();
  StdList = new TSampleList();
  UnkBlankList = new TSampleList();
  UnkList = new TSampleList();
  StdDeleteList = new TSampleDeleteList();
  ChannelParams.ChannelConfig = 6;
  for (int c = 0; c < 3; ++c) {
    ChannelParams.Element[c] = static_cast<uint16_t>(2 + c);
    CurveCoef[c][1] = 0.05;
  }
  for (int i = 0; i < kStandards + kSamples; ++i) {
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
      StdList->Add(s);
      StdDeleteList->Add(SAMPLE_DOFIT(0));
    } else {
      s.SetNo(QString::number(i - kStandards + 1));
      s.SetName(QStringLiteral("Sample %1").arg(i - kStandards + 1));
      UnkList->Add(s);
    }
  }
  PrintParams.Info_Print = PrintParams.Param_Print = PrintParams.Curve_Print = 1;
  PrintParams.Std_Print = PrintParams.Unk_Print = 1;
  PrintParams.AData_Print = PrintParams.BData_Print = PrintParams.CData_Print = 1;
  PrintParams.ReportRangeStyle = 0;
  ReportScale = 0.6f;  // the fitted preview
}

int DrawOnImage(QImage& image, int page, bool countOnly) {
  QPainter painter(&image);
  ReportLayout layout(painter, nullptr, image.width(), image.height(), true, page, countOnly);
  layout.PhysicalOffset = QPoint(0, 0);
  return layout.Draw();
}

void BM_CountPages(benchmark::State& state) {
  QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
  int pages = 0;
  for (auto _ : state) pages = DrawOnImage(image, 1, true);
  state.counters["pages"] = pages;
}
BENCHMARK(BM_CountPages)->Unit(benchmark::kMillisecond);

void BM_PaintPage20(benchmark::State& state) {
  QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
  const int pages = DrawOnImage(image, 1, true);
  for (auto _ : state) {
    image.fill(Qt::white);
    DrawOnImage(image, kPage, false);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PaintPage20)->Unit(benchmark::kMillisecond);

void BM_TextDocumentTable(benchmark::State& state) {
  QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
  const int columns = 2 + 3 * 3;
  const int rows = ResultRowCount(false, true, false);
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
      put(ResultNoText(r, false, true, false));
      put(ResultNameText(r, false, true, false));
      for (int ch = 0; ch < 3; ++ch) {
        put(ResultIfText(ch, r, false, true, false));
        put(ResultConcText(ch, r, false, true, false));
        put(ResultUnitText(ch, r, false, true, false));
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FillLists();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
