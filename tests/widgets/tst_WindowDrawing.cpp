// The window routines that draw or touch a widget: the printer check, the
// frame hit test with its cursor, aligned text and the bevel.
#include <QFontMetrics>
#include <QImage>
#include <QLatin1Char>
#include <QLatin1String>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QStringLiteral>
#include <QTest>
#include <QWidget>

#include "foundation/MessageTable.h"
#include "stationwidgets/WindowDrawing.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ApplicationPrinter.h"

// Checks the window routines by calling them directly and comparing return values, recorded
// message texts, cursor shapes and painted pixels. Qt Test runs each private slot as a test, and a
// slot whose name ends in _data supplies the rows for its namesake, which fetches them by column
// name. The drawing tests paint into an in-memory QImage and read its pixels back once the painter
// is gone. The class has no fields, so tests share nothing through it and each builds its own
// widget or image.
class tst_WindowDrawing : public QObject {
  Q_OBJECT

 private slots:
  void checkPrinterShowsMessage32WithoutPrinters() {
    ScriptedPresenter presenter;
    const bool found = CheckPrinter();
    // QSKIP leaves the test here, because the message is expected only when no printer is found.
    if (found) QSKIP("this machine has a printer");
    // A failed QCOMPARE returns from the test, so first() below is never reached on an empty list.
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(presenter.Texts().first().startsWith(QLatin1String("Error: The printer is not installed")));
  }

  void frameHitTest_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cursor");
    // A 200 x 100 client rectangle: left 0, top 0, right 200, bottom 100.
    QTest::newRow("top-left corner") << 5 << 5 << 13 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top edge beside the corner") << 6 << 2 << 12 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom-right corner") << 199 << 99 << 17 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right corner") << 194 << 0 << 14 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left corner") << 0 << 94 << 16 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom edge") << 100 << 96 << 15 << int(Qt::SizeVerCursor);
    QTest::newRow("top edge inclusive") << 100 << 4 << 12 << int(Qt::SizeVerCursor);
    QTest::newRow("right edge") << 196 << 50 << 11 << int(Qt::SizeHorCursor);
    QTest::newRow("left edge inclusive") << 4 << 50 << 10 << int(Qt::SizeHorCursor);
    // Corners reach one pixel further in than edges: x = 5 still counts at (5, 5), but at y = 50
    // the left edge has already ended at 4.
    QTest::newRow("just inside") << 5 << 50 << -1 << int(Qt::ArrowCursor);
    QTest::newRow("centre") << 100 << 50 << -1 << int(Qt::ArrowCursor);
  }
  void frameHitTest() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, code);
    QFETCH(int, cursor);
    QWidget frame;
    frame.resize(200, 100);
    // No row expects the wait cursor, so the -1 rows pass only if the hit test itself puts the
    // arrow back.
    frame.setCursor(Qt::WaitCursor);
    QCOMPARE(FrameHitTest(&frame, x, y), code);
    QCOMPARE(int(frame.cursor().shape()), cursor);
    QCOMPARE(FrameHitTest(nullptr, x, y), -1);
  }

  void drawTextAlignedPlacesText_data() {
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << 0;
    QTest::newRow("right") << 1;
    QTest::newRow("centre") << 2;
    QTest::newRow("other") << 3;
  }
  void drawTextAlignedPlacesText() {
    QFETCH(int, alignment);
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect rect(50, 20, 300, 30);
    const QString text = QStringLiteral("IIII");
    int expectedLeft = 0;
    int expectedRight = 0;
    {
      QPainter painter(&image);
      QFont font = painter.font();
      // The size must be set before the metrics are taken, since fontMetrics() describes the
      // painter's current font.
      font.setPixelSize(16);
      painter.setFont(font);
      painter.setPen(Qt::black);
      const QFontMetrics m = painter.fontMetrics();
      const int width = m.horizontalAdvance(text);
      // Left text is indented by one font height, and right text leaves room for an extra W.
      // Centred text splits the spare width: if the text were 20 wide, it would start at 50 + (300
      // - 20) / 2 = 190.
      switch (alignment) {
        case 0: expectedLeft = rect.left() + m.height(); break;
        case 1: expectedLeft = rect.left() + rect.width() - m.horizontalAdvance(text + QLatin1Char('W')); break;
        case 2: expectedLeft = rect.left() + (rect.width() - width) / 2; break;
        default: break;
      }
      expectedRight = expectedLeft + width;
      DrawTextAligned(painter, alignment, text, rect);
    }
    // -1 means no ink found. Rows are scanned downwards, so the first dark pixel fixes inkTop,
    // while the left and right extremes need the whole image.
    int inkLeft = -1, inkRight = -1, inkTop = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          if (inkLeft < 0 || x < inkLeft) inkLeft = x;
          inkRight = std::max(inkRight, x);
          if (inkTop < 0) inkTop = y;
        }
    if (alignment == 3) {
      QCOMPARE(inkLeft, -1);  // nothing written
      return;
    }
    QVERIFY(inkLeft >= 0);
    // Glyphs seldom start exactly at the pen position, and smoothed edges can fall below the
    // darkness threshold, hence a few pixels of tolerance.
    QVERIFY2(std::abs(inkLeft - expectedLeft) <= 3, qPrintable(QString::number(inkLeft)));
    QVERIFY(inkRight <= expectedRight + 1);
    QVERIFY(inkTop >= rect.top());  // the text hangs from the rectangle's top
    QVERIFY(inkTop <= rect.top() + 8);
  }

  void bevelFrames_data() {
    QTest::addColumn<bool>("thin");
    QTest::newRow("thin") << true;
    QTest::newRow("full") << false;
  }
  void bevelFrames() {
    QFETCH(bool, thin);
    const QPalette palette;
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb shadow = palette.color(QPalette::Shadow).rgb();
    const QRgb face = palette.color(QPalette::Button).rgb();
    // A near-black colour that stands apart from usual palette colours, so an untouched pixel can
    // be recognised.
    const QRgb background = qRgb(1, 2, 3);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(background);
    {
      QPainter painter(&image);
      DrawBevel(painter, QRect(0, 0, 20, 20), thin);
    }
    // Outer frame: highlight top-left, dark shadow bottom-right.
    QCOMPARE(image.pixel(5, 0), light);
    QCOMPARE(image.pixel(0, 5), light);
    QCOMPARE(image.pixel(19, 5), shadow);
    QCOMPARE(image.pixel(5, 19), shadow);
    if (thin) {
      // A thin bevel is one pixel wide, so the second row must keep the fill.
      QCOMPARE(image.pixel(5, 1), background);
      return;
    }
    // Then a button-face frame, then a sunken one.
    QCOMPARE(image.pixel(5, 1), face);
    QCOMPARE(image.pixel(18, 5), face);
    QCOMPARE(image.pixel(5, 2), shadow);
    QCOMPARE(image.pixel(17, 5), light);
    QCOMPARE(image.pixel(5, 3), background);
  }
};

// The widget test needs the application object this main creates. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_WindowDrawing)
#include "tst_WindowDrawing.moc"
