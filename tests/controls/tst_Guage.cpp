// The progress gauge and the track bar.
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QSize>
#include <QTest>

#include "controls/TMyGuage.h"
#include "controls/TMyTrackBar.h"
#include "support/SkipOrFailInCi.h"

namespace {

class CountingGuage : public TMyGuage {
 public:
  using TMyGuage::TMyGuage;
  void Refresh() override {
    ++refreshes;
    TMyGuage::Refresh();
  }
  int refreshes = 0;
};

class PaintCountingGuage : public TMyGuage {
 public:
  using TMyGuage::TMyGuage;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    TMyGuage::paintEvent(event);
  }
};

QImage Render(TMyGuage& g, QSize size = QSize(150, 22)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  g.DrawGuage(painter, TRect(0, 0, size.width(), size.height()));
  return image;
}

}  // namespace

class GuageTest : public QObject {
  Q_OBJECT
 private slots:
  void defaults();
  void percentText_data();
  void percentText();
  void bandColours();
  void fillAndText();
  void industrialFirstSegmentLitAtZero();
  void gridCells();
  void repeatedPositionFiresWithoutRepaint();
  void picturesMatchReferences();
  void smallStepsRepaintOnlyChangedPictures_data();
  void smallStepsRepaintOnlyChangedPictures();
  void pacedPositionsRepaintAtTheirRate();
  void resizeReallocatesBitmap();
  void trackBarSelectionRange();
};

void GuageTest::defaults() {
  TMyGuage g;
  QCOMPARE(g.size(), QSize(150, 22));
  QCOMPARE(g.Max(), 100);
  QCOMPARE(g.Min(), 0);
  QCOMPARE(g.BorderStyle(), bsSingle);
  QCOMPARE(g.Style(), gsFill);
  QCOMPARE(g.ForeColor(), clBlue);
  QVERIFY(g.ShowText());
}

void GuageTest::percentText_data() {
  QTest::addColumn<int>("min");
  QTest::addColumn<int>("max");
  QTest::addColumn<int>("pos");
  QTest::addColumn<QString>("text");
  QTest::newRow("29 of 100") << 0 << 100 << 29 << "29%";
  QTest::newRow("50 of 100") << 0 << 100 << 50 << "50%";
  QTest::newRow("57 of 100") << 0 << 100 << 57 << "57%";
  QTest::newRow("equal bounds") << 5 << 5 << 3 << "0%";
  QTest::newRow("above max") << 0 << 100 << 150 << "150%";
  QTest::newRow("max below min") << 100 << 0 << 30 << "-69%";
  QTest::newRow("offset range") << 200 << 300 << 250 << "50%";
}

void GuageTest::percentText() {
  QFETCH(int, min);
  QFETCH(int, max);
  QFETCH(int, pos);
  TMyGuage g;
  g.SetMin(min);
  g.SetMax(max);
  g.SetPosition(pos);
  QTEST(g.PercentText(), "text");
  if (min == max) QCOMPARE(g.Fraction(), 0.0f);
}

void GuageTest::bandColours() {
  const QList<QColor> expected = {QColor(0, 0, 255), QColor(51, 51, 255), QColor(102, 102, 255),
                                  QColor(153, 153, 255), QColor(204, 204, 255)};
  for (int i = 0; i < 5; ++i) QCOMPARE(ToQColor(TMyGuage::BlendColor(clBlue, clWhite, 5, i)), expected[i]);
  // Darkening towards black, and real-valued steps for other colours.
  QCOMPARE(ToQColor(TMyGuage::BlendColor(clWhite, clBlack, 5, 1)), QColor(204, 204, 204));
  QCOMPARE(ToQColor(TMyGuage::BlendColor(RGBColor(10, 0, 0), clWhite, 4, 1)), QColor(71, 63, 63));

  // A full bar 20 pixels high: bands of 2 pixels from the outside in.
  TMyGuage g;
  g.SetBorderStyle(bsNone);
  g.SetShowText(false);
  g.SetPosition(100);
  const QImage image = Render(g, QSize(150, 20));
  for (int i = 0; i < 5; ++i) {
    QCOMPARE(image.pixelColor(10, 2 * i), expected[i]);
    QCOMPARE(image.pixelColor(10, 19 - 2 * i), expected[i]);
  }
}

void GuageTest::fillAndText() {
  TMyGuage g;
  g.SetBorderStyle(bsNone);
  g.SetPosition(40);
  const QImage image = Render(g);
  // The fill ends at trunc(150 * 0.4005) = 60.
  QCOMPARE(image.pixelColor(59, 1), QColor(0, 0, 255));
  QCOMPARE(image.pixelColor(60, 1), QColor(Qt::white));
  QCOMPARE(image.pixelColor(149, 21), QColor(Qt::white));
  // Text "40%" is centred over both parts: black over the unfilled part.
  bool blackText = false;
  for (int x = 60; x < 100; ++x)
    for (int y = 0; y < 22; ++y)
      if (qGray(image.pixel(x, y)) < 100) blackText = true;
  QVERIFY(blackText);

  // The handler may change the text that is drawn.
  QString seen;
  g.OnDrawText = [&](QObject*, QString& text) {
    seen = text;
    text.clear();
  };
  g.SetPosition(0);
  const QImage blank = Render(g);
  QCOMPARE(seen, QString("0%"));
  for (int x = 0; x < 150; ++x)
    for (int y = 0; y < 22; ++y) QCOMPARE(blank.pixelColor(x, y), QColor(Qt::white));
}

void GuageTest::industrialFirstSegmentLitAtZero() {
  TMyGuage g;
  g.SetStyle(gsIndustry);
  g.SetBorderStyle(bsNone);
  g.SetPosition(0);
  const QImage image = Render(g);
  const QColor lime(0, 255, 0), green(0, 128, 0), black(0, 0, 0);
  QCOMPARE(image.pixelColor(0, 5), lime);
  QCOMPARE(image.pixelColor(1, 5), lime);
  QCOMPARE(image.pixelColor(2, 5), black);  // gap between segments
  QCOMPARE(image.pixelColor(3, 0), green);  // dotted: dx + dy even
  QCOMPARE(image.pixelColor(4, 0), black);
  QCOMPARE(image.pixelColor(4, 1), green);
  int lit = 0;
  for (int x = 0; x < 150; ++x)
    if (image.pixelColor(x, 10) == lime) ++lit;
  QCOMPARE(lit, 2);  // only the first segment

  g.SetPosition(50);
  const QImage half = Render(g);
  QCOMPARE(half.pixelColor(75, 10), lime);  // segment 25 <= 75 / 3
  QCOMPARE(half.pixelColor(78, 10), green);  // segment 26 dotted
  QCOMPARE(half.pixelColor(79, 10), black);
}

void GuageTest::gridCells() {
  TMyGuage g;
  g.SetStyle(gsGrid);
  g.SetBorderStyle(bsNone);
  g.SetPosition(100);
  const QImage image = Render(g);
  // Background ring of one pixel, then cells of pitch trunc(20 * 2/3 + 2) = 15.
  const QColor blue(0, 0, 255), white(255, 255, 255);
  QCOMPARE(image.pixelColor(0, 0), white);
  QCOMPARE(image.pixelColor(1, 5), blue);
  QCOMPARE(image.pixelColor(14, 5), white);  // cell 0 is 13 wide
  QCOMPARE(image.pixelColor(15, 5), white);
  QCOMPARE(image.pixelColor(16, 5), blue);
}

void GuageTest::repeatedPositionFiresWithoutRepaint() {
  CountingGuage g;
  QList<int> events;
  g.OnPosChange = [&](QObject* sender, int& pos) {
    QCOMPARE(sender, &g);
    events << pos;
  };
  g.SetPosition(0);
  QCOMPARE(events, QList<int>{0});
  QCOMPARE(g.refreshes, 0);
  g.SetPosition(30);
  QCOMPARE(events, (QList<int>{0, 30}));
  QCOMPARE(g.refreshes, 1);
  g.SetMax(100);  // unchanged
  QCOMPARE(g.refreshes, 1);
  g.SetMax(50);  // Position is not clamped
  QCOMPARE(g.Position(), 30);
  QCOMPARE(g.refreshes, 2);
  // A handler that changes the value changes it without a repaint.
  g.OnPosChange = [](QObject*, int& pos) { pos = 7; };
  g.SetPosition(40);
  QCOMPARE(g.Position(), 7);
  QCOMPARE(g.refreshes, 3);
}

// The fill style with its two-coloured text at every percentage from 0 to
// 100, horizontal, vertical and bevelled, pixel for pixel against the pictures kept in
// tests/controls/data/guage-pixels (drawn in the default font named in
// font.txt there; skipped on a machine with another one).  To write new
// references: QELTO_WRITE_GUAGE_PIXELS=<folder> ./controls_tst_Guage
void GuageTest::picturesMatchReferences() {
  const QString folder = QStringLiteral(QELTO_TEST_DATA_DIR "/guage-pixels");
  const QString out = qEnvironmentVariable("QELTO_WRITE_GUAGE_PIXELS");
  const QFontInfo info{QFont()};
  const QString font = info.family() + u'/' + QString::number(info.pixelSize());
  if (out.isEmpty()) {
    QFile f(folder + QStringLiteral("/font.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString drawnWith = QString::fromUtf8(f.readAll()).trimmed();
    if (drawnWith != font)
      QELTO_SKIP_OR_FAIL_IN_CI(QStringLiteral("references drawn with %1, this machine has %2").arg(drawnWith, font));
  } else {
    QVERIFY(QDir().mkpath(out));
    QFile f(out + QStringLiteral("/font.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(font.toUtf8() + '\n');
  }
  struct Variant {
    const char* name;
    TMyGuageOrientation orientation;
    TBevelCut outer, inner;
  };
  for (const Variant& v : {Variant{"horizontal", goHorz, bvNone, bvNone}, Variant{"vertical", goVert, bvNone, bvNone},
                           Variant{"bevelled", goHorz, bvRaised, bvLowered}}) {
    TMyGuage g;
    g.SetOrientation(v.orientation);
    g.SetBevelOuter(v.outer);
    g.SetBevelInner(v.inner);
    const QSize size = v.orientation == goHorz ? QSize(150, 22) : QSize(40, 150);
    const QString name = QString::fromLatin1(v.name);
    QImage all(size.width() * 101, size.height(), QImage::Format_RGB32);
    {
      QPainter painter(&all);
      for (int position = 0; position <= 100; ++position) {
        g.SetPosition(position);
        painter.drawImage(position * size.width(), 0, Render(g, size));
      }
    }
    if (!out.isEmpty()) {
      QVERIFY(all.save(out + u'/' + name + QStringLiteral(".png"), "PNG"));
      continue;
    }
    QImage reference;
    QVERIFY(reference.load(folder + u'/' + name + QStringLiteral(".png"), "PNG"));
    reference = reference.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(all.size(), reference.size());
    for (int position = 0; position <= 100; ++position) {
      const QRect cell(position * size.width(), 0, size.width(), size.height());
      if (all.copy(cell) != reference.copy(cell))
        QFAIL(qPrintable(QStringLiteral("%1 at %2%: the picture differs").arg(name).arg(position)));
    }
  }
}

// Live progress moves the gauge by one point of many: the shown picture is
// always that of the current position, drawn again only when it changed.
void GuageTest::smallStepsRepaintOnlyChangedPictures_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("orientation");
  QTest::addColumn<int>("bevel");
  QTest::addColumn<bool>("text");
  QTest::addColumn<int>("mostPaints");  // a bar of 146 pixels, 101 percentages
  QTest::newRow("fill") << int(gsFill) << int(goHorz) << int(bvNone) << true << 250;
  QTest::newRow("fill without text") << int(gsFill) << int(goHorz) << int(bvLowered) << false << 146;
  QTest::newRow("fill, vertical, bevelled") << int(gsFill) << int(goVert) << int(bvRaised) << true << 250;
  QTest::newRow("grid") << int(gsGrid) << int(goHorz) << int(bvNone) << true << 146;
  QTest::newRow("industry, bevelled") << int(gsIndustry) << int(goHorz) << int(bvLowered) << true << 146;
}

void GuageTest::smallStepsRepaintOnlyChangedPictures() {
  QFETCH(int, style);
  QFETCH(int, orientation);
  QFETCH(int, bevel);
  QFETCH(bool, text);
  QFETCH(int, mostPaints);
  QWidget window;
  window.resize(300, 200);
  auto* g = new PaintCountingGuage(&window);
  g->setGeometry(10, 10, orientation == goHorz ? 150 : 22, orientation == goHorz ? 22 : 150);
  g->SetStyle(static_cast<TMyGuageStyle>(style));
  g->SetOrientation(static_cast<TMyGuageOrientation>(orientation));
  g->SetBevelOuter(static_cast<TBevelCut>(bevel));
  g->SetShowText(text);
  g->SetMax(750);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY(g->paints > 0);
  const int before = g->paints;
  for (int position = 1; position <= 750; ++position) {
    g->SetPosition(position);
    if (g->Bitmap() != Render(*g, g->size()))
      QFAIL(qPrintable(QStringLiteral("position %1 shows an old picture").arg(position)));
  }
  const int paints = g->paints - before;
  QVERIFY2(paints > 100 && paints <= mostPaints, qPrintable(QString::number(paints)));
}

// The status bar's gauge is paced: a reading's live points move it once per
// event pass, and it repaints at its rate, not once a point; the newest
// position shows in the end.
void GuageTest::pacedPositionsRepaintAtTheirRate() {
  QWidget window;
  window.resize(300, 200);
  auto* g = new PaintCountingGuage(&window);
  g->setGeometry(10, 10, 150, 22);
  g->SetShowText(false);
  g->SetMax(750);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY(g->paints > 0);
  QCoreApplication::processEvents();

  // An interval longer than the test: the first change shows at once, the
  // rest waits for the interval (or for the pacing to end).
  g->SetPaintInterval(3600 * 1000);
  const int before = g->paints;
  for (int position = 1; position <= 750; ++position) {
    g->SetPosition(position);
    QCoreApplication::processEvents();
  }
  QCOMPARE(g->paints, before + 1);
  QVERIFY(g->Bitmap() != Render(*g, g->size()));
  g->SetPaintInterval(0);  // the waiting picture is painted now
  QCOMPARE(g->paints, before + 2);
  QCOMPARE(g->Bitmap(), Render(*g, g->size()));

  // At the status bar's rate the last position shows once its interval is over.
  g->SetPaintInterval(PaintPacer::kDefaultIntervalMs);
  for (int position = 100; position <= 400; position += 50) g->SetPosition(position);
  QTRY_COMPARE(g->Bitmap(), Render(*g, g->size()));
  QCOMPARE(g->Position(), 400);
}

void GuageTest::resizeReallocatesBitmap() {
  TMyGuage g;
  g.grab();
  QCOMPARE(g.Bitmap().size(), QSize(150, 22));
  g.resize(200, 30);
  g.grab();
  QCOMPARE(g.Bitmap().size(), QSize(200, 30));
}

void GuageTest::trackBarSelectionRange() {
  TMyTrackBar bar;
  bar.resize(200, 30);
  bar.setRange(0, 100);
  QVERIFY(!bar.EnableSelRange());
  const QImage plain = bar.grab().toImage();
  bar.SetSelStart(20);
  bar.SetSelEnd(70);
  QCOMPARE(bar.grab().toImage(), plain);  // selection not shown
  bar.SetEnableSelRange(true);
  QVERIFY(bar.grab().toImage() != plain);
}

QTEST_MAIN(GuageTest)
#include "tst_Guage.moc"
