// The window routines that need no particular window: channels of a
// configuration, column titles, the right check, the printer check, the
// frame hit test, aligned text, the delay.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "core/Clock.h"
#include "core/Globals.h"
#include "core/MessageTable.h"
#include "core/WindowRoutines.h"
#include "support/ScriptedPresenter.h"


class tst_WindowRoutines : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    CurrentUserInfo = USER_PARAMS();
    ChannelParams = CHANNEL_PARAMS();
  }

  void columnTitles_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QStringList>("titles");  // columns 0..4
    // Elements: A Zn (0), B As (2), C Hg (8).
    QTest::newRow("A") << 0 << QStringList{"Sample", "Zn", "", "", ""};
    QTest::newRow("B") << 1 << QStringList{"Sample", "As", "", "", ""};
    QTest::newRow("C") << 2 << QStringList{"Sample", "Hg", "", "", ""};
    QTest::newRow("A+B") << 3 << QStringList{"Sample", "Zn", "As", "", ""};
    QTest::newRow("A+C") << 4 << QStringList{"Sample", "Zn", "Hg", "", ""};
    QTest::newRow("B+C") << 5 << QStringList{"Sample", "As", "Hg", "", ""};
    QTest::newRow("A+B+C") << 6 << QStringList{"Sample", "Zn", "As", "Hg", ""};
    QTest::newRow("none") << 255 << QStringList{"Sample", "", "", "", ""};
  }
  void columnTitles() {
    QFETCH(int, config);
    QFETCH(QStringList, titles);
    ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    ChannelParams.Element[0] = 0;
    ChannelParams.Element[1] = 2;
    ChannelParams.Element[2] = 8;
    for (int column = 0; column < 5; ++column) QCOMPARE(GetColumnTitle(column), titles[column]);
    QCOMPARE(GetColumnTitle(-1), QString());
  }

  void columnTitleOfElementOutsideTable() {
    ChannelParams.ChannelConfig = 0;
    ChannelParams.Element[0] = 40;  // from a damaged file
    QCOMPARE(GetColumnTitle(1), QString());
  }

  void checkPermission_data() {
    QTest::addColumn<QString>("rights");  // '0' grants the right of its position
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("granted");
    QTest::newRow("held") << "000000000" << 4 << true;
    QTest::newRow("right 8 held") << "000000000" << 8 << true;
    QTest::newRow("only right 0") << "0" << 6 << false;
    QTest::newRow("denied digit") << "000010000" << 4 << false;
    QTest::newRow("12 with every right") << QString(32, u'0') << 12 << false;
    QTest::newRow("11 with every right") << QString(32, u'0') << 11 << true;
    QTest::newRow("negative") << QString(32, u'0') << -1 << false;
  }
  void checkPermission() {
    QFETCH(QString, rights);
    QFETCH(int, right);
    QFETCH(bool, granted);
    for (int i = 0; i < rights.size(); ++i) CurrentUserInfo.SetRight(i, rights[i] == u'0');
    ScriptedPresenter presenter;
    QCOMPARE(CheckPermission(right), granted);
    if (granted) {
      QVERIFY(presenter.Texts().isEmpty());
    } else {
      QCOMPARE(presenter.Texts(), QStringList{MessageText(40)});
    }
  }

  void checkPrinterShowsMessage32WithoutPrinters() {
    ScriptedPresenter presenter;
    const bool found = CheckPrinter();
    if (found) QSKIP("this machine has a printer");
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
      font.setPixelSize(16);
      painter.setFont(font);
      painter.setPen(Qt::black);
      const QFontMetrics m = painter.fontMetrics();
      const int width = m.horizontalAdvance(text);
      switch (alignment) {
        case 0: expectedLeft = rect.left() + m.height(); break;
        case 1: expectedLeft = rect.left() + rect.width() - m.horizontalAdvance(text + QLatin1Char('W')); break;
        case 2: expectedLeft = rect.left() + (rect.width() - width) / 2; break;
        default: break;
      }
      expectedRight = expectedLeft + width;
      DrawTextAligned(painter, alignment, text, rect);
    }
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
    QVERIFY2(std::abs(inkLeft - expectedLeft) <= 3, qPrintable(QString::number(inkLeft)));
    QVERIFY(inkRight <= expectedRight + 1);
    QVERIFY(inkTop >= rect.top());  // the text hangs from the rectangle's top
    QVERIFY(inkTop <= rect.top() + 8);
  }

  void delayKeepsTimersRunning() {
    Clock::SetTimeScale(1.0);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start();
    QElapsedTimer elapsed;
    elapsed.start();
    Delay(500);
    QVERIFY(elapsed.elapsed() >= 500);
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    // Delay(0) returns without waiting: a timer due in ten seconds has not
    // fired (no wall-clock bound that a loaded machine could miss).
    bool late = false;
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, this, [&late] { late = true; });
    later.start(10000);
    Delay(0);
    QVERIFY(!late);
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

  void fileDateText() {
    QString text = QStringLiteral("unchanged");
    QVERIFY(!GetFileDateText(QStringLiteral("/no/such/file"), QStringLiteral("yyyy.MM.dd"), &text));
    QCOMPARE(text, QStringLiteral("unchanged"));
    QTemporaryFile file;
    QVERIFY(file.open());
    QVERIFY(GetFileDateText(file.fileName(), QStringLiteral("yyyy.MM.dd"), &text));
    QCOMPARE(text, QFileInfo(file.fileName()).lastModified().toString(QStringLiteral("yyyy.MM.dd")));
  }

  void channelsOfConfig() {
    QCOMPARE(ChannelsOfConfig(4), (std::vector<int>{0, 2}));
    QCOMPARE(ChannelsOfConfig(6), (std::vector<int>{0, 1, 2}));
    QVERIFY(ChannelsOfConfig(7).empty());
    QVERIFY(ChannelsOfConfig(-1).empty());
  }
};

QTEST_MAIN(tst_WindowRoutines)
#include "tst_WindowRoutines.moc"
