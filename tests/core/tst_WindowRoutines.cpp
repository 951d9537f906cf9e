// The window routines that need no particular window: channels of a
// configuration, column titles, the right check, the frame hit code, the
// file date, the delay.
#include <optional>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRect>
#include <QStringLiteral>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include "foundation/Clock.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "core/WindowRoutines.h"
#include "support/ScriptedPresenter.h"


// Each case calls free functions with a Method or Session built just for it, and checks the
// returned value together with side effects such as shown messages or an untouched output string.
class tst_WindowRoutines : public QObject {
  Q_OBJECT

 private slots:
  // Fresh state per case.
  void init() {
    // Qt Test calls init() before each data row too, so rights or channels set by one row can't
    // leak into the next.
    method_.emplace();
    session_.emplace();
  }
  void cleanup() {
    session_.reset();
    method_.reset();
  }

  // The titles of the configured channels close up from column 1 without gaps, and the columns
  // left over are empty.
  void columnTitles_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QStringList>("titles");  // columns 0..4
    // Elements: A Zn (0), B As (2), C Hg (8).
    QTest::newRow("A") << 0 << QStringList{"Sample", "Zn", "", "", ""};
    QTest::newRow("B") << 1 << QStringList{"Sample", "As", "", "", ""};
    QTest::newRow("C") << 2 << QStringList{"Sample", "Hg", "", "", ""};
    QTest::newRow("A+B") << 3 << QStringList{"Sample", "Zn", "As", "", ""};
    // Channel C moves up to column 2 here because B is not configured; with A+B+C it stands in
    // column 3.
    QTest::newRow("A+C") << 4 << QStringList{"Sample", "Zn", "Hg", "", ""};
    QTest::newRow("B+C") << 5 << QStringList{"Sample", "As", "Hg", "", ""};
    QTest::newRow("A+B+C") << 6 << QStringList{"Sample", "Zn", "As", "Hg", ""};
    // 255 selects no channel, so only the sample column keeps its title.
    QTest::newRow("none") << 255 << QStringList{"Sample", "", "", "", ""};
  }
  void columnTitles() {
    QFETCH(int, config);
    QFETCH(QStringList, titles);
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    method_->ChannelParams.Element[0] = 0;
    method_->ChannelParams.Element[1] = 2;
    method_->ChannelParams.Element[2] = 8;
    for (int column = 0; column < 5; ++column) QCOMPARE(GetColumnTitle(*method_, column), titles[column]);
    // A column below the range gives an empty title too.
    QCOMPARE(GetColumnTitle(*method_, -1), QString());
  }

  void columnTitleOfElementOutsideTable() {
    // Configuration 0 puts channel A in column 1, so the title asked for below is looked up
    // through Element[0].
    method_->ChannelParams.ChannelConfig = 0;
    method_->ChannelParams.Element[0] = 40;  // from a damaged file
    QCOMPARE(GetColumnTitle(*method_, 1), QString());
  }

  void checkPermission_data() {
    QTest::addColumn<QString>("rights");  // '0' grants the right of its position
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("granted");
    QTest::newRow("held") << "000000000" << 4 << true;
    QTest::newRow("right 8 held") << "000000000" << 8 << true;
    // The text covers position 0 only, so right 6 keeps the fresh session's value, which counts as
    // not held.
    QTest::newRow("only right 0") << "0" << 6 << false;
    QTest::newRow("denied digit") << "000010000" << 4 << false;
    // The number itself is checked as well: 11 is granted and 12 refused although all 32 positions
    // are set.
    QTest::newRow("12 with every right") << QString(32, u'0') << 12 << false;
    QTest::newRow("11 with every right") << QString(32, u'0') << 11 << true;
    QTest::newRow("negative") << QString(32, u'0') << -1 << false;
  }
  void checkPermission() {
    QFETCH(QString, rights);
    QFETCH(int, right);
    QFETCH(bool, granted);
    for (int i = 0; i < rights.size(); ++i) session_->CurrentUserInfo.SetRight(i, rights[i] == u'0');
    // The presenter has to exist before the call so that it can record the message of a refusal.
    ScriptedPresenter presenter;
    QCOMPARE(CheckPermission(*session_, right), granted);
    if (granted) {
      QVERIFY(presenter.Texts().isEmpty());
    } else {
      // A refusal shows exactly one message, number 40 of the table.
      QCOMPARE(presenter.Texts(), QStringList{MessageText(40)});
    }
  }

  void delayKeepsTimersRunning() {
    // At scale 1 the 500 passed to Delay can be compared with real milliseconds.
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
    // The timer can only tick if Delay processes events while it waits. About 25 ticks fit into
    // 500 ms at 20 ms each; asking for 5 leaves room for a busy machine.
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

  void frameHitCodeAgainstAnOffsetClient() {
    // left 10, top 20, right 110, bottom 70 (one past the last pixel).
    const QRect client(10, 20, 100, 50);
    // The client covers x 10 to 109 (10 + 100 - 1) and y 20 to 69 (20 + 50 - 1), so these two
    // points are its first and last pixels.
    QCOMPARE(FrameHitCode(client, 10, 20), int(HitTopLeft));
    QCOMPARE(FrameHitCode(client, 109, 69), int(HitBottomRight));
    QCOMPARE(FrameHitCode(client, 60, 70), int(HitBottom));  // the edge band includes the bottom
    QCOMPARE(FrameHitCode(client, 60, 45), int(HitNowhere));
    QCOMPARE(FrameHitCode(client, 9, 45), int(HitNowhere));   // left of the client
  }

  void fileDateText() {
    QString text = QStringLiteral("unchanged");
    // On failure the function returns false and leaves the caller's text alone.
    QVERIFY(!GetFileDateText(QStringLiteral("/no/such/file"), QStringLiteral("yyyy.MM.dd"), &text));
    QCOMPARE(text, QStringLiteral("unchanged"));
    QTemporaryFile file;
    // A QTemporaryFile has no file name until it is opened.
    QVERIFY(file.open());
    QVERIFY(GetFileDateText(file.fileName(), QStringLiteral("yyyy.MM.dd"), &text));
    QCOMPARE(text, QFileInfo(file.fileName()).lastModified().toString(QStringLiteral("yyyy.MM.dd")));
  }

  void channelsOfConfig() {
    // Configuration 4 is A+C, hence indexes 0 and 2. The parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    QCOMPARE(ChannelsOfConfig(4), (std::vector<int>{0, 2}));
    QCOMPARE(ChannelsOfConfig(6), (std::vector<int>{0, 1, 2}));
    // Values on either side of 0..6 give an empty list.
    QVERIFY(ChannelsOfConfig(7).empty());
    QVERIFY(ChannelsOfConfig(-1).empty());
  }
 private:
  std::optional<Method> method_;
  std::optional<Session> session_;
};

QTEST_MAIN(tst_WindowRoutines)
#include "tst_WindowRoutines.moc"
