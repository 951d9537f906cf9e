// Preview pictures of the side-by-side report: the faster roads of raster
// surfaces (kept static texts when unscaled, kept shaped lines on the
// preview's scaled sheet) draw what the plain road draws, and a page painted
// from where the count pass found it begins looks as the page reached from
// page 1.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "report/ReportLayout.h"
#include "report/ReportPrintRun.h"
#include "support/SampleListsBuilder.h"
#include "ReportCase.h"

class tst_ReportPictures : public QObject, ReportCase {
  Q_OBJECT

  static constexpr int kWidth = 800;
  static constexpr int kHeight = 1100;

 private slots:
  void init() { Open(); }
  void cleanup() { Close(); }

  // On a raster surface (the preview) texts, widths and wide rules take a
  // faster road; the page must look the same as drawn the plain way (here
  // forced by shifting the painter, which the fast road does not take).
  void rasterPreviewLooksTheSame() {
    method_->PrintParams.Info_Print = method_->PrintParams.Param_Print = 1;
    lists_->Channels(6, 2, 3, 4);
    lists_->Unknown("1", "Soil sample from the northern field plot number 12").Measured({1, 2, 3}, {0.1f, 0.2f, 0.3f});
    for (int i = 2; i < 80; ++i) lists_->Unknown(QString::number(i), QString("Sample %1").arg(i));
    const int shift = 10;
    QWidget surface;
    surface.resize(kWidth, kHeight);
    auto draw = [&](int dx, int page) {
      QImage image(kWidth + shift, kHeight, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.translate(dx, 0);
      ReportLayout layout(*method_, *measurement_, *run_, painter, &surface, kWidth, kHeight, true, page, false);
      layout.PhysicalOffset = QPoint(0, 0);
      layout.Draw();
      return image;
    };
    for (int page : {1, 2}) {
      for (int pass = 0; pass < 2; ++pass) {  // the second pass reads the kept texts
        const QImage fast = draw(0, page);
        const QImage plain = draw(shift, page);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x)
            if (fast.pixel(x, y) != plain.pixel(x + shift, y)) ++differing;
        QVERIFY2(differing == 0, qPrintable(QString("page %1: %2 pixels differ").arg(page).arg(differing)));
      }
    }
  }

  // The preview's sheet (the printed page scaled and moved) draws each text
  // shaped once and kept; the picture is that of every text shaped where it
  // is drawn: table cells in the table's font, in shrunk fonts and wrapped,
  // headings, grids, on the first paint and from the kept texts.
  void scaledPreviewLooksTheSame() {
    method_->PrintParams.Info_Print = method_->PrintParams.Param_Print = 1;
    run_->ReportPrintSD = run_->ReportPrintRSD = true;
    lists_->Channels(6, 2, 3, 4);
    for (int i = 1; i <= 60; ++i) {
      const QString name = i % 7 == 0 ? QString("Soil sample from the northern field, plot %1").arg(i)
                                      : QString("AS%1").arg(i, 8, 10, QChar('0'));
      lists_->Unknown(QString::number(i), name)
          .Measured({10.37f * i, 123456.7f, 3}, {0.013f * i, 0.5f, 0.25f})
          .Sd({0.25f, 0.1f, 0.1f});
    }
    const QSize sheet(717, 986);
    auto draw = [&](int page, bool keep) {
      QImage image(sheet, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.scale(double(sheet.width()) / (kWidth + 60), double(sheet.height()) / (kHeight + 60));
      painter.translate(30, 30);
      ReportLayout layout(*method_, *measurement_, *run_, painter, nullptr, kWidth, kHeight, true, page, false);
      layout.PhysicalOffset = QPoint(0, 0);
      layout.KeepShapedTexts = keep;
      layout.Draw();
      return image;
    };
    for (int page : {1, 2}) {
      const QImage plain = draw(page, false);
      for (int pass = 0; pass < 2; ++pass)  // the second pass draws the kept texts
        QVERIFY2(draw(page, true) == plain, qPrintable(QString("page %1, pass %2").arg(page).arg(pass)));
    }
  }

  // A preview paint that starts where the count pass found its page begins
  // gives the same picture as the page reached from page 1, in both
  // layouts; so does a paint after the rows changed since the count, and a
  // paint with no count before it (a zoomed sheet).
  void pagePaintedFromItsStartLooksTheSame_data() {
    QTest::addColumn<bool>("singleChannel");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("range");  // the numbers printed; empty: all
    QStringList range{"2", "3", "9", "10", "11"};
    for (int i = 40; i <= 70; ++i) range << QString::number(i);
    QTest::newRow("side by side") << false << kHeight << QStringList();
    QTest::newRow("side by side, short pages, a range") << false << 420 << range;
    QTest::newRow("single channel") << true << kHeight << QStringList();
    QTest::newRow("single channel, short pages") << true << 420 << QStringList();
  }
  void pagePaintedFromItsStartLooksTheSame() {
    QFETCH(bool, singleChannel);
    QFETCH(int, height);
    QFETCH(QStringList, range);
    method_->PrintParams.Info_Print = method_->PrintParams.Param_Print = method_->PrintParams.Curve_Print = 1;
    method_->PrintParams.ReportRangeStyle = range.isEmpty() ? 0 : 1;
    run_->ReportScale = 0.6f;
    // A+B: the count pass clears C's selection.
    lists_->Channels(3, 2, 3);
    for (int i = 1; i <= 3; ++i) lists_->Standard(QString::number(i), QString("Std %1").arg(i)).If({10.f * i, 5.f * i});
    for (int i = 1; i <= 110; ++i) {
      const QString name = i % 7 == 0 ? QString("Soil sample from the northern field, plot %1").arg(i)
                                      : QString("Sample %1").arg(i);
      lists_->Unknown(QString::number(i), name).Measured({1.f * i, 2.f * i, 0}, {0.1f * i, 0.2f * i, 0});
    }
    QWidget surface;
    surface.resize(kWidth, height);
    auto draw = [&](int page, bool countOnly, ReportPageStarts* starts, int* result = nullptr) {
      QImage image(kWidth, height, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      ReportLayout layout(*method_, *measurement_, *run_, painter, &surface, kWidth, height, true, page, countOnly);
      layout.PhysicalOffset = QPoint(0, 0);
      layout.PrintRange = range;
      layout.PageStarts = starts;
      const int r = singleChannel ? layout.DrawBySingleChannel() : layout.Draw();
      if (result) *result = r;
      return image;
    };
    auto samePages = [&](ReportPageStarts& starts, const QList<int>& pages, const char* when) {
      for (int page : pages) {
        const QImage fromStart = draw(page, false, &starts);
        const QImage fromFirst = draw(page, false, nullptr);
        QVERIFY2(fromStart == fromFirst, qPrintable(QString("%1: page %2 differs").arg(when).arg(page)));
      }
    };

    ReportPageStarts starts;
    int count = 0;
    draw(1, true, &starts, &count);
    QVERIFY2(count >= 4, qPrintable(QString::number(count)));
    QCOMPARE(int(starts.starts.size()), count - 1);
    QCOMPARE(method_->PrintParams.CData_Print, uint8_t(0));
    // The count is that of the pages drawn: the drawing ends on the last.
    QVERIFY(draw(count + 1, false, nullptr) == draw(count, false, nullptr));
    QVERIFY(draw(count - 1, false, nullptr) != draw(count, false, nullptr));
    QList<int> pages;
    for (int page = count; page >= 1; --page) pages << page;
    samePages(starts, pages, "after the count");
    if (QTest::currentTestFailed()) return;
    // Every paint went from its page's start: the notes are all kept.
    QCOMPARE(int(starts.starts.size()), count - 1);

    // Samples renumbered into the printed range (when there is one).
    for (int i = 20; i < 30; ++i) measurement_->UnkList.GetItems(i)->SetNo(QString("2"));
    samePages(starts, {count, count - 1, 2}, "after numbers changed");
    if (QTest::currentTestFailed()) return;

    // The rows changed after the count: an early name now wraps, a row is gone.
    lists_->Unknown("71", "Sample 71");
    measurement_->UnkList.GetItems(1)->SetName(QString("River sediment, core 12, layer 3, taken at low tide"));
    measurement_->UnkList.Delete(4);
    samePages(starts, {count, 2, count - 1}, "after the rows changed");
    if (QTest::currentTestFailed()) return;

    // No count before the paints, as on a sheet just zoomed.
    ReportPageStarts fresh;
    samePages(fresh, {3, 1, count, 2, count - 1}, "without a count");
  }

};

QTEST_MAIN(tst_ReportPictures)
#include "tst_ReportPictures.moc"
