// The chart's picture, pixel for pixel, against reference images kept in
// tests/controls/data/plot-pixels: three series on an image, a zoomed plot
// with every axis decoration, a page printed into a bitmap, an antialiased
// print onto a whole image (each of these drawn three times over), the widget as
// shown on screen (buffered and unbuffered) and a shown unbuffered plot that
// received half of a series as live points.  Drawing-speed work must not
// change a single pixel.
//
// The references hold text, so they belong to the font they were drawn
// with (font.txt next to them); on a machine whose font differs the test
// is skipped.  To write new references:
//   QELTO_WRITE_PLOT_PIXELS=<folder> ./controls_tst_PlotPixels
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QIODevice>
#include <QPainter>
#include <QPoint>
#include <QStringLiteral>
#include <QTest>
#include <cmath>
#include <functional>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "support/SkipOrFailInCi.h"

namespace {

const QString kFolder = QStringLiteral(QELTO_TEST_DATA_DIR "/plot-pixels");

QFont FixtureFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  return font;
}

QString FontSignature() {
  const QFontInfo info(FixtureFont());
  return info.family() + u'/' + QString::number(info.pixelSize());
}

double Signal(int series, int i) {
  const double t = i / 1500.0;
  return 400 + 300 * std::exp(-std::pow((t - 0.3 - 0.2 * series) / 0.05, 2)) + 20 * std::sin(i * 0.7 + series);
}

// The last series gets its points up to `lastCount` only.
void AddThreeSeries(TMyPlot& plot, int lastCount = 1500) {
  const TColor colours[3] = {clRed, clBlue, clGreen};
  for (int s = 0; s < 3; ++s) {
    auto* series = new TMySeries(&plot);
    series->SetLineColor(colours[s]);
    series->SetPlot(&plot);
    for (int i = 0; i < (s == 2 ? lastCount : 1500); ++i) series->AddXY(i, Signal(s, i));
  }
}

// Every decoration the axes have: titles, a visible right axis, outer and
// inner ticks, coloured and dashed grids.
void Decorate(TMyPlot& plot) {
  plot.LeftAxis()->SetTitle(QStringLiteral("Intensity"));
  plot.LeftAxis()->SetTitleAngle(90);
  plot.LeftAxis()->SetTickVisible(true);
  plot.LeftAxis()->SetTickStyle(ttsOuter);
  plot.LeftAxis()->Grid()->SetColor(clBlue);
  plot.BottomAxis()->SetTitle(QStringLiteral("Time (s)"));
  plot.BottomAxis()->SetSplitValue(0);
  plot.BottomAxis()->SetTickVisible(true);
  plot.BottomAxis()->SetTickStyle(ttsInner);
  plot.BottomAxis()->Grid()->SetStyle(psDash);
  plot.TopAxis()->SetTitle(QStringLiteral("Run 7"));
  plot.TopAxis()->SetTickVisible(true);
  plot.RightAxis()->SetVisible(true);
  plot.RightAxis()->SetSplitValue(25);
  plot.RightAxis()->SetTickVisible(true);
  plot.RightAxis()->Grid()->SetStyle(psSolid);
  plot.RightAxis()->Grid()->SetColor(static_cast<TColor>(0xC0C0C0));
}

QImage Blank(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  return image;
}

}  // namespace

class PlotPixelsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void picture_data();
  void picture();

 private:
  bool FWrite = false;
  QString FOut;
};

void PlotPixelsTest::initTestCase() {
  FOut = qEnvironmentVariable("QELTO_WRITE_PLOT_PIXELS");
  FWrite = !FOut.isEmpty();
  if (FWrite) {
    QVERIFY(QDir().mkpath(FOut));
    QFile f(FOut + QStringLiteral("/font.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(FontSignature().toUtf8() + '\n');
    return;
  }
  QFile f(kFolder + QStringLiteral("/font.txt"));
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QString drawnWith = QString::fromUtf8(f.readAll()).trimmed();
  if (drawnWith != FontSignature())
    QELTO_SKIP_OR_FAIL_IN_CI(QStringLiteral("references drawn with %1, this machine has %2").arg(drawnWith, FontSignature()));
}

void PlotPixelsTest::picture_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("three series on an image") << "three-series";
  QTest::newRow("zoomed, every decoration") << "zoomed";
  QTest::newRow("printed into a bitmap") << "printed";
  QTest::newRow("printed antialiased onto a whole image") << "antialiased";
  QTest::newRow("on screen with points and marks") << "screen";
  QTest::newRow("unbuffered with border") << "unbuffered";
  QTest::newRow("unbuffered on screen") << "unbuffered-screen";
  QTest::newRow("live points on an unbuffered plot") << "live";
}

void PlotPixelsTest::picture() {
  QFETCH(QString, name);
  TMyPlot plot;
  plot.setFont(FixtureFont());
  plot.resize(800, 400);
  const bool live = name == "live";
  AddThreeSeries(plot, live ? 750 : 1500);
  plot.AutoSize();
  // Pictures drawn onto images are drawn three times: the first draw, the
  // one that keeps the frame, grid and labels, and one that copies them.
  // The body and the label places (the mouse finds labels by them) stay
  // as the first draw laid them out.
  QList<QImage> images;
  QStringList layouts;
  auto drawThrice = [&](QSize size, const std::function<void(QPainter&)>& draw) {
    for (int pass = 0; pass < 3; ++pass) {
      QImage drawn = Blank(size.width(), size.height());
      QPainter painter(&drawn);
      draw(painter);
      painter.end();
      images << drawn;
      QString layout;
      const TRect body = plot.BodyRect();
      layout += QStringLiteral("%1,%2,%3,%4").arg(body.Left).arg(body.Top).arg(body.Right).arg(body.Bottom);
      for (TMyAxis* axis : {plot.LeftAxis(), plot.TopAxis(), plot.RightAxis(), plot.BottomAxis()}) {
        layout += u'|' + axis->LabelTexts().join(u' ');
        for (const TRect& r : axis->LabelRects())
          layout += QStringLiteral(" %1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
      }
      layouts << layout;
    }
  };
  if (name == "three-series") {
    drawThrice(QSize(800, 400), [&](QPainter& painter) {
      // Bitmaps look like the screen whatever the painter was set to.
      painter.setRenderHint(QPainter::Antialiasing);
      plot.PaintTo(painter, TRect(0, 0, 800, 400));
    });
  } else if (name == "zoomed") {
    Decorate(plot);
    plot.SetBevelOuter(bvRaised);
    plot.SetBevelInner(bvLowered);
    plot.SetAxisBound(TMyRect(312.5, 655.0, 777.25, 395.5));
    drawThrice(QSize(800, 400), [&](QPainter& painter) { plot.PaintTo(painter, TRect(0, 0, 800, 400)); });
  } else if (name == "printed") {
    Decorate(plot);
    plot.SetAxisBound(TMyRect(100, 800, 1200, 300));
    drawThrice(QSize(1100, 700), [&](QPainter& painter) {
      QFont printerFont(QStringLiteral("DejaVu Sans"));
      printerFont.setPixelSize(17);
      painter.setFont(printerFont);
      QVERIFY(plot.PrintTo(painter, TRect(60, 50, 1040, 650)));
    });
  } else if (name == "antialiased") {
    Decorate(plot);
    drawThrice(QSize(800, 400), [&](QPainter& painter) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setFont(FixtureFont());
      QVERIFY(plot.PrintTo(painter, TRect(0, 0, 800, 400)));
    });
  } else if (name == "screen") {
    plot.SetBorderStyle(bsSingle);
    TMySeries* marked = plot.Series(1);
    marked->SetStyles(StyleBit(tssLine) | StyleBit(tssPoint));
    marked->SetPointStyle(tpsCross);
    marked->SetFillColor(clNavy);
    marked->Mark()->SetVisible(true);
    marked->Mark()->SetPeakThreshold(30);
    plot.Series(2)->SetLineStyle(psDash);
    plot.BottomAxis()->SetMinMax(600, 1100);
    images << plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
  } else if (name == "unbuffered") {
    Decorate(plot);
    plot.SetBuffered(false);
    plot.SetBorderStyle(bsSingle);
    drawThrice(QSize(800, 400), [&](QPainter& painter) { plot.PaintTo(painter, TRect(0, 0, 800, 400)); });
  } else if (name == "unbuffered-screen") {
    Decorate(plot);
    plot.SetBuffered(false);
    plot.SetBorderStyle(bsSingle);
    images << plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
  } else {
    // As the sample page shows its signal: unbuffered, the ranges set, the
    // newest points arriving one by one between event passes.  The last
    // series is drawn last, so its live segments lie over the others as in
    // a full redraw.
    plot.SetBuffered(false);
    plot.SetAxisBound(TMyRect(0, 800, 1500, 300));
    int draws = 0;
    plot.OnBeforeDraw = [&](TMyPlot*) { ++draws; };
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QTRY_VERIFY(draws > 0 && plot.LiveCanvas());
    QCoreApplication::processEvents();
    const int drawsBefore = draws;
    TMySeries* series = plot.Series(2);
    for (int i = 750; i < 1500; ++i) {
      series->AddXY(i, Signal(2, i));
      QCoreApplication::processEvents();
    }
    images << plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The points were drawn as they came, not by redrawing the plot.
    if (!FWrite) QCOMPARE(draws, drawsBefore);
  }
  QVERIFY(!images.isEmpty());
  for (const QString& layout : layouts) QCOMPARE(layout, layouts.first());

  if (FWrite) {
    QVERIFY(images.first().save(FOut + u'/' + name + QStringLiteral(".png"), "PNG"));
    return;
  }
  QImage reference;
  QVERIFY(reference.load(kFolder + u'/' + name + QStringLiteral(".png"), "PNG"));
  reference = reference.convertToFormat(QImage::Format_RGB32);
  for (int pass = 0; pass < images.size(); ++pass) {
    const QImage& image = images[pass];
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), reference.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < image.height(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((a[x] & 0xFFFFFFu) == (b[x] & 0xFFFFFFu)) continue;
        if (differing++ == 0) first = QPoint(x, y);
      }
    }
    if (differing != 0) {
      const QString saved = QDir::temp().filePath(QStringLiteral("plot-pixels-%1-%2.png").arg(name).arg(pass + 1));
      image.save(saved, "PNG");
      QFAIL(qPrintable(QStringLiteral("draw %1: %2 pixels differ, the first at (%3, %4); picture saved as %5")
                           .arg(pass + 1)
                           .arg(differing)
                           .arg(first.x())
                           .arg(first.y())
                           .arg(saved)));
    }
  }
}

QTEST_MAIN(PlotPixelsTest)
#include "tst_PlotPixels.moc"
