// The self-diagnosis wizard's status panes against the instrument
// simulator: the gas source with its wait, and the lamps.
#include <QLatin1Char>
#include <QLatin1String>
#include <QProgressBar>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>

#include "SelfFormFixture.h"

namespace {

// The status page is checked by giving the simulator a gas flow and a set of lamps, running the
// status checks and comparing the panes with the record, the suggestion text and the frames sent.
// A low gas flow makes the wizard send a flow command and wait behind a progress bar, and two
// tests look at the result of that wait and at cutting it short. The others take away the readings
// or change the lamps. Each test has its own fixture, so settings do not carry over.
constexpr double kPanesScale = 0.02;

}  // namespace

class tst_SelfCheckPanes : public QObject {
  Q_OBJECT

 private slots:
  void gasSource_data();
  void gasSource();
  void gasWaitEndsOnEsc();
  void statusWithoutReadings_data();
  void statusWithoutReadings();
  void lampPane_data();
  void lampPane();
};

// The rows sit on both sides of two limits. A flow of 20 passes at once without a command. At 19
// the command is sent and the flow has to rise by more than 50: 51 is Normal, 50 is Abnormal.
void tst_SelfCheckPanes::gasSource_data() {
  QTest::addColumn<int>("flow");
  QTest::addColumn<int>("rise");
  QTest::addColumn<bool>("commandSent");
  QTest::addColumn<QString>("verdict");
  QTest::newRow("20 mL/min") << 20 << 0 << false << "Normal";
  QTest::newRow("19, rises by 51") << 19 << 51 << true << "Normal";
  QTest::newRow("19, rises by 50") << 19 << 50 << true << "Abnormal";
  QTest::newRow("0, stays put") << 0 << 0 << true << "Abnormal";
}

void tst_SelfCheckPanes::gasSource() {
  QFETCH(int, flow);
  QFETCH(int, rise);
  QFETCH(bool, commandSent);
  QFETCH(QString, verdict);
  SelfFormFixture f(kPanesScale);
  const QByteArray flowLine = "carrier-flow " + QByteArray::number(flow);
  const QByteArray riseLine = "carrier-rise " + QByteArray::number(rise);
  QVERIFY(f.Start({flowLine.constData(), riseLine.constData()}));
  // This confirms that the program has already received the chosen flow. Otherwise the wizard
  // could judge an earlier reading and the limit rows would prove nothing.
  QCOMPARE(int(LinkTestAccess::GasFlowReadback(f.sim.Status(), 0).load()), flow);
  TSelfForm& form = f.Open();
  QVERIFY(f.RunStatusChecks());
  QCOMPARE(Widgets(form).lbArState->text(), verdict);
  QCOMPARE(form.Record().GasSourceOk, verdict == QLatin1String("Normal"));
  // The progress bar takes the place of the verdict label during the wait. Both lines together
  // check that the label is back and the bar is gone, also when no wait was needed.
  QVERIFY(Widgets(form).lbArState->isVisibleTo(&form));
  QVERIFY(!Widgets(form).ProgressInfo1->isVisibleTo(&form));
  const auto frames = f.sim.Frames(1);
  QCOMPARE(frames.size(), commandSent ? 1 : 0);
  // Each flow takes two bytes, high byte first: 0x01 * 256 + 0x2C = 300 and 0x02 * 256 + 0x58 =
  // 600.
  if (commandSent)  // 300 and 600 mL/min
    QCOMPARE(SimInstrument::Data(frames.first()).mid(0, 4), (QList<int>{0x01, 0x2C, 0x02, 0x58}));
  QCOMPARE(form.SuggestionText().contains(QStringLiteral("-->1. Check if the gas cylinder is open? ")),
           verdict == QLatin1String("Abnormal"));
}

void tst_SelfCheckPanes::gasWaitEndsOnEsc() {
  SelfFormFixture f(kPanesScale);
  // A rise of 60 is above the margin of 50, so the verdict can be Normal even though the wait is
  // cut short.
  QVERIFY(f.Start({"carrier-flow 0", "carrier-rise 60"}));
  TSelfForm& form = f.Open();
  int highest = -1;
  bool escSent = false;
  QTimer watch;
  // RunStatusChecks() returns when the checks are over, so the key has to be pressed from a timer
  // that fires during the wait. The same callback keeps the highest progress value seen.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!Widgets(form).ProgressInfo1->isVisible()) return;
    highest = std::max(highest, Widgets(form).ProgressInfo1->value());
    // Waiting for 20 makes sure that the wait is well under way. The flag limits the test to one
    // Esc, so a single key press has to be enough.
    if (!escSent && Widgets(form).ProgressInfo1->value() >= 20) {
      escSent = true;
      QTest::keyClick(&form, Qt::Key_Escape);
    }
  });
  watch.start(1);
  QVERIFY(f.RunStatusChecks());
  watch.stop();
  QVERIFY(escSent);
  QVERIFY2(highest < 90, qPrintable(QString::number(highest)));  // the ten steps ended early
  QVERIFY(form.isVisible());                                      // Esc does not close the wizard
  QCOMPARE(Widgets(form).lbArState->text(), QStringLiteral("Normal"));     // the flow reached so far
  QCOMPARE(int(f.measurement.KeepAlivePaused.load()), 1);
}

// The status checks with the link lost before the wizard opened (the
// simulator killed; the program finds out by itself) or with the read-backs
// stopped: no verdict on the gas source or the lamps, and no suggestion
// that sends the engineer to the cylinder or the lamps.
void tst_SelfCheckPanes::statusWithoutReadings_data() {
  QTest::addColumn<bool>("killed");
  QTest::addColumn<QString>("gas");
  QTest::addColumn<QString>("lamps");
  QTest::newRow("link lost") << true << "not tested (link lost)" << "not tested (link lost)";
  // Without new read-backs the gas source gets no verdict, but the lamps are still named. With the
  // link lost neither can be judged.
  QTest::newRow("read-backs stopped") << false << "not tested (no new reading)"
                                      << "Channel A:As Channel B:Hg Channel C:Sb ";
}

void tst_SelfCheckPanes::statusWithoutReadings() {
  QFETCH(bool, killed);
  QFETCH(QString, gas);
  QFETCH(QString, lamps);
  SelfFormFixture f(kPanesScale);
  // A flow that would pass at once, and one lamp per channel.
  QVERIFY(f.Start({"carrier-flow 300", "lamp 1:3", "lamp 2:9", "lamp 3:7"}));
  // The good values have to arrive before the link or the read-backs stop. A check that relied on
  // these older readings would then show Normal and fail the test.
  QVERIFY(f.WaitReadbacks());
  if (killed)
    f.sim.Sim().Kill();
  else
    QVERIFY(f.sim.Control("readback-ms 0"));
  TSelfForm& form = f.Open();
  QVERIFY(f.RunStatusChecks());
  QCOMPARE(Widgets(form).lbArState->text(), gas);
  QCOMPARE(Widgets(form).lbLampState->text(), lamps);
  const QString suggestions = form.SuggestionText();
  // The reason itself has to follow the heading, so neither Normal nor Abnormal can stand there.
  // The message prints the whole text on failure.
  QVERIFY2(suggestions.startsWith(QStringLiteral("Gas source: ") + gas), qPrintable(suggestions));
  QVERIFY(!suggestions.contains(QStringLiteral("gas cylinder")));
  QVERIFY(!suggestions.contains(QStringLiteral("lamp is installed")));
  QVERIFY(form.ReportText().contains(QStringLiteral("+Gas source status:  ") + gas + QStringLiteral("\r\n")));
}

// The rows cover all combinations of three channels: modes 0 to 2 have one lamp, 3 to 5 two, 6 all
// three, and the last row none.
void tst_SelfCheckPanes::lampPane_data() {
  QTest::addColumn<QString>("lamps");  // element codes of channels 1..3 (0: no lamp)
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("text");
  QTest::newRow("mode 0") << "3,0,0" << 0 << "Channel A:As ";
  QTest::newRow("mode 1") << "0,9,0" << 1 << "Channel B:Hg ";
  QTest::newRow("mode 2") << "0,0,7" << 2 << "Channel C:Sb ";
  QTest::newRow("mode 3") << "3,9,0" << 3 << "Channel A:As Channel B:Hg ";
  QTest::newRow("mode 4") << "3,0,7" << 4 << "Channel A:As Channel C:Sb ";
  QTest::newRow("mode 5") << "0,9,7" << 5 << "Channel B:Hg Channel C:Sb ";
  QTest::newRow("mode 6") << "3,9,7" << 6 << "Channel A:As Channel B:Hg Channel C:Sb ";
  // With no lamp the mode is negative, and lampPane() uses that sign to expect the suggestion and
  // the failed link pane.
  QTest::newRow("no lamp") << "0,0,0" << -255 << "Abnormal";
}

void tst_SelfCheckPanes::lampPane() {
  QFETCH(QString, lamps);
  QFETCH(int, mode);
  QFETCH(QString, text);
  SelfFormFixture f(kPanesScale);
  QVERIFY(f.Start());
  const QStringList codes = lamps.split(QLatin1Char(','));
  // The simulator counts channels from 1 and the list from 0, so "3,0,7" sends "lamp 1:3", "lamp
  // 2:0" and "lamp 3:7". A row needs three codes, as the index is not checked.
  for (int c = 0; c < 3; ++c) QVERIFY(f.sim.Control(QStringLiteral("lamp %1:%2").arg(c + 1).arg(codes[c])));
  TSelfForm& form = f.Open();
  QVERIFY(f.RunStatusChecks());
  QCOMPARE(form.Record().ChannelMode, mode);
  QCOMPARE(Widgets(form).lbLampState->text(), text);
  const QString suggestion = form.SuggestionText();
  QVERIFY(suggestion.contains(QStringLiteral("+ Lamp:  ") + text + QStringLiteral("\r\n")));
  QCOMPARE(suggestion.contains(QStringLiteral("-->1. Check if the lamp is installed?")), mode < 0);
  QCOMPARE(Widgets(form).lbConect[2]->text(), mode >= 0 ? QStringLiteral("-") : QStringLiteral("x"));
}

QTEST_MAIN(tst_SelfCheckPanes)
#include "tst_SelfCheckPanes.moc"
