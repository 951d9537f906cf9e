// The print preview window: the fitted sheet, counting, paging, zoom, the
// source kinds and how the window closes.  Kind 3 is drawn by a stand-in
// report routine of three pages.
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QStatusBar>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/Method.h"
#include "stationwidgets/TPreviewBox.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"

namespace {

// A report of `pages` pages: page n carries the text "Report page n" in a
// black box; the count pass lays out every page and returns their number.
struct StandInReport {
  int pages = 3;
  QString layout = QStringLiteral("Report");
  int counts = 0;
  QList<int> drawn;  // pages drawn with the count flag clear
  PreviewDrawRoutine Routine() {
    return [this](QPainter& canvas, QWidget* control, int width, int height, int preview, int page, int count) {
      if (!control || preview != 1) return -1;
      canvas.setPen(Qt::black);
      for (int n = 1; n <= pages; ++n) {
        canvas.fillRect(QRect(width / 10, height / 10, width / 4, height / 20), Qt::black);
        canvas.drawText(QRect(width / 10, height / 5, width, height / 10), layout + QStringLiteral(" page %1").arg(n));
        if (!count && n == page) break;
        DrawPreviewSheet(canvas, width, height, Qt::white);
      }
      if (count) {
        ++counts;
        return pages;
      }
      drawn << page;
      return 0;
    };
  }
};

}  // namespace

class tst_TPreviewBox : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    qputenv("QELTO_PRINT_PDF", dir_.filePath(QStringLiteral("hook.pdf")).toUtf8());
    ApplicationPrinter().setPageSize(QPageSize(QPageSize::A4));
    ApplicationPrinter().setPageOrientation(QPageLayout::Portrait);
  }
  void cleanup() {
    SetModalRunner({});
  }

  void sheetIsFittedToTheScrollBox() {
    const QRect paper = ApplicationPrinter().pageLayout().fullRectPixels(ApplicationPrinter().resolution());
    const QSize windows[] = {{1000, 800}, {640, 480}, {900, 1200}, {330, 1000}};
    bool narrowSeen = false;
    Method method;
    for (const QSize& size : windows) {
      TPreviewBox preview(method, nullptr);
      preview.setWindowState(Qt::WindowNoState);  // sized by the test, not by the screen
      preview.resize(size);
      QRect sheet;
      QSize box;
      SetModalRunner([&](QDialog&) {
        sheet = preview.Palette->geometry();
        box = preview.ScrollBox->size();
        return 0;
      });
      QCOMPARE(preview.ShowPreview(0), 2);
      const int h = box.height() - 30;
      const int w = h * paper.width() / paper.height();
      QCOMPARE(sheet, QRect(qMax((box.width() - w) / 2, 4), 4, w, h));
      if (box.width() < w) narrowSeen = sheet.left() == 4;
    }
    QVERIFY(narrowSeen);
  }

  void reportPagesCountPageAndZoom() {
    StandInReport byChannels;
    StandInReport bySingle;
    bySingle.layout = QStringLiteral("Single");
    Method method;
    TPreviewBox preview(method, nullptr);
    preview.SetReportSources(byChannels.Routine(), bySingle.Routine());
    bool ran = false;
    auto body = [&] {
      preview.Palette->grab();
      QCOMPARE(byChannels.counts, 1);
      QCOMPARE(preview.StatusText(), QStringLiteral("Page 1 of 3"));
      QCOMPARE(byChannels.drawn, QList<int>{1});
      // Previous stops at page 1, Next at page 3.
      preview.BackPageBtnClick();
      QCOMPARE(preview.CurrentPage(), 1);
      preview.NextPageBtnClick();
      preview.NextPageBtnClick();
      preview.NextPageBtnClick();
      QCOMPARE(preview.CurrentPage(), 3);
      preview.Palette->grab();
      QCOMPARE(byChannels.drawn.last(), 3);
      QCOMPARE(preview.StatusText(), QStringLiteral("Page 3 of 3"));
      preview.BackPageBtnClick();
      QCOMPARE(preview.CurrentPage(), 2);

      // Page 2: the sheet, its shadow and the page's text.
      const QImage image = preview.Palette->grab().toImage();
      const int w = image.width();
      const int h = image.height();
      QCOMPARE(QColor(image.pixel(w - 2, h - 2)), QColor(Qt::black));  // shadow
      QCOMPARE(QColor(image.pixel(w / 2, h - 12)), QColor(Qt::white));  // sheet
      QCOMPARE(QColor(image.pixel(w / 10 + 2, h / 10 + 2)), QColor(Qt::black));
      int ink = 0;
      for (int y = h / 5; y < h / 5 + h / 10; ++y)
        for (int x = w / 10; x < w; ++x) ink += QColor(image.pixel(x, y)).lightness() < 128;
      QVERIFY(ink > 0);
      QCOMPARE(byChannels.counts, 1);  // never recounted
      QCOMPARE(byChannels.drawn.last(), 2);
      // The layout is chosen again at every paint.
      method.PrintParams.Sel_Print = 1;
      preview.Palette->grab();
      QCOMPARE(bySingle.drawn, QList<int>{2});
      QCOMPARE(bySingle.counts, 0);

      // Zoom in and out.
      const QRect fitted = preview.Palette->geometry();
      preview.Palette1MouseDown();
      QVERIFY(preview.IsZoomed());
      QCOMPARE(preview.Palette->height(), int(fitted.height() * 1.5));
      QCOMPARE(preview.Palette->y(), 4);
      // Resizing while zoomed keeps the height and re-centres.
      preview.ScrollBox->resize(preview.ScrollBox->width() + 200, preview.ScrollBox->height() - 50);
      preview.ScrollBoxResize();
      QCOMPARE(preview.Palette->height(), int(fitted.height() * 1.5));
      QCOMPARE(preview.Palette->x(),
               qMax((preview.ScrollBox->width() - preview.Palette->width()) / 2, 4));
      preview.ScrollBox->verticalScrollBar()->setRange(0, 500);
      preview.ScrollBox->verticalScrollBar()->setValue(120);
      preview.Palette1MouseDown();
      QVERIFY(!preview.IsZoomed());
      QCOMPARE(preview.ScrollBox->verticalScrollBar()->value(), 0);
      QCOMPARE(preview.ScrollBox->horizontalScrollBar()->value(), 0);
      QCOMPARE(preview.Palette->height(), preview.ScrollBox->height() - 30);
      ran = true;
    };
    SetModalRunner([&](QDialog&) {
      body();
      preview.PrintBtnClick();
      return preview.result();
    });
    QCOMPARE(preview.ShowPreview(3), 1);
    if (QTest::currentTestFailed()) return;
    QVERIFY(ran);
  }

  void kindsAndClosing() {
    Method method;
    {
      // Kind 2 is one page whatever its routine returns.
      StandInReport curves;
      TPreviewBox preview(method, nullptr);
      preview.SetPageSource(2, curves.Routine());
      SetModalRunner([&](QDialog&) {
        preview.Palette->grab();
        preview.CloseBtn->click();
        return preview.result();
      });
      QCOMPARE(preview.ShowPreview(2), 2);
      QCOMPARE(preview.StatusText(), QStringLiteral("Page 1 of 1"));
      QCOMPARE(curves.counts, 0);
      QCOMPARE(curves.drawn, QList<int>{0});
    }
    {
      // An unknown kind: a blank sheet and no counter; the close box.
      StandInReport report;
      TPreviewBox preview(method, nullptr);
      preview.SetPageSource(3, report.Routine());
      SetModalRunner([&](QDialog&) {
        const QImage image = preview.Palette->grab().toImage();
        if (QColor(image.pixel(image.width() / 2, image.height() / 2)) != QColor(Qt::white)) return 9;
        preview.close();
        return preview.result();
      });
      QCOMPARE(preview.ShowPreview(5), 2);
      QCOMPARE(preview.StatusText(), QString());
      QCOMPARE(report.counts + report.drawn.size(), 0);
    }
  }
};

QTEST_MAIN(tst_TPreviewBox)
#include "tst_TPreviewBox.moc"
