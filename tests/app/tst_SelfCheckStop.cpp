// Stop pressed in the self-diagnosis of the real program against the
// simulator, as a service engineer does it: every item ticked, Stop while
// the atomizer test runs.  The heater goes off and nothing after it, the
// tests after the atomizer do not run, Next is back, and the saved report
// says "stopped" and "not tested" where nothing was measured while the
// light-source test before keeps its verdict.
#include <QDir>
#include <QFile>
#include <QStringLiteral>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "../support/ScriptedProgram.h"
#include "../support/SelfCheckScript.h"
#include "../support/SimProcess.h"

namespace {

// Stop pressed once `when` (a script line) passes, then Next to the report,
// which is saved as Data/stopped.txt.
QByteArray StoppedScript(const char* when) {
  return selfcheck::Script(when) +
         "click SelfForm/btnStopTests\n"
         "wait-enabled SelfForm/btnNext\n"
         "click SelfForm/btnNext\n"
         "wait-window SelfForm/mmo\n"
         "answer-file Data/stopped.txt\n"
         "click SelfForm/btnFinish\n"
         "wait-run-end\n"
         "quit\n";
}

// Stop pressed while the atomizer test runs.
QByteArray StopScript() { return StoppedScript("wait-window SelfForm/Ck3ScrollBox\n"); }

// Stop pressed while the atomizer test waits for the furnace's move at the
// end of its motor check, whose reply takes long ("stop-now" comes from the
// test once the move was asked).
QByteArray StopInWaitScript() { return StoppedScript("wait-file stop-now\n"); }

}  // namespace

class tst_SelfCheckStop : public QObject {
  Q_OBJECT

  QTemporaryDir base_;

 private slots:
  void stopDuringTheAtomizerTest() {
    QVERIFY(base_.isValid());
    // The hour of the atomizer test passes on the program clock.
    const scripted::SharedClock clock(base_.filePath(QStringLiteral("clock")));
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), 1.0, selfcheck::SimArguments(clock));
    QVERIFY(sim.Start());
    const QString folder = scripted::MakeFolder(base_.path(), QStringLiteral("stop"), sim.PtyPath(), StopScript());
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    const scripted::Run run =
        scripted::RunProgram(sim, folder, 1.0, {}, {}, selfcheck::Environment(clock), 800000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(run.log.join(u'\n')));

    QFile report(folder + QStringLiteral("/Data/stopped.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    for (const char* line : {"+Exchange lamp function:  Normal\r\n", "+The furnace height initialization: stopped\r\n",
                             "+Light path initialization: not tested\r\n", "+DAC/ADC:  not tested\r\n",
                             "+Liquid level status: not tested\r\n", "+Test 1 : not tested\r\n"})
      QVERIFY2(bytes.contains(line), line);

    // The frames the simulator received, but the link watchdog's checks
    // (38), which may come at any time.
    QList<QList<int>> frames;
    for (const QString& line : run.sim) {
      if (!line.startsWith(QStringLiteral("RX "))) continue;
      QList<int> frame;
      for (const QString& h : line.mid(3).split(u' ', Qt::SkipEmptyParts)) frame << h.toInt(nullptr, 16);
      if (frame.size() == 12 && frame[2] != 38) frames << frame;
    }
    // The module tests begin with the power test's first read (35) (the
    // start-up before them initialises the optical path too) and end with
    // the heater switched off (18, 0); what follows is the program's own
    // close.  In between, the optics, signal and gas-path tests sent
    // nothing (optical path 179, DAC/ADC 37, valves 127).
    const auto first = std::find_if(frames.begin(), frames.end(), [](const QList<int>& f) { return f[2] == 35; });
    const auto heaterOff = std::find_if(frames.rbegin(), frames.rend(), [](const QList<int>& f) { return f[2] == 18; });
    QVERIFY(first != frames.end() && heaterOff != frames.rend());
    QCOMPARE((*heaterOff)[3], 0);
    for (auto f = first; f != heaterOff.base(); ++f)
      QVERIFY2((*f)[2] != 179 && (*f)[2] != 37 && (*f)[2] != 127, qPrintable(QString::number((*f)[2])));
  }

  // The move's reply would come 200 s of program time after it was asked:
  // Stop cuts that wait at once, the furnace is not moved again, nothing of
  // the tests after it follows, and the report says where the furnace was
  // left.
  void stopCutsALongWait() {
    QVERIFY(base_.isValid());
    const scripted::SharedClock clock(base_.filePath(QStringLiteral("clock2")));
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), 1.0,
                   selfcheck::SimArguments(clock, {QStringLiteral("--delay=124:200000")}));
    QVERIFY(sim.Start());
    const QString folder =
        scripted::MakeFolder(base_.path(), QStringLiteral("stop-in-wait"), sim.PtyPath(), StopInWaitScript());
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    scripted::WhenReceived asked(sim, folder + QStringLiteral("/stop-now"), {124});
    const scripted::Run run =
        scripted::RunProgram(sim, folder, 1.0, {}, {}, selfcheck::Environment(clock), 800000, asked.Watch());
    QVERIFY(asked.Said());
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(run.log.join(u'\n')));
    QFile report(folder + QStringLiteral("/Data/stopped.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    for (const char* line : {"Stopped: the furnace was on its way to 8.0 mm.\r\n",
                             "+The furnace height initialization: stopped\r\n",
                             "+Light path initialization: not tested\r\n", "+DAC/ADC:  not tested\r\n"})
      QVERIFY2(bytes.contains(line),
               qPrintable(QString::fromLatin1(bytes).split(QStringLiteral("\r\n")).filter(QRegularExpression(
                              QStringLiteral("Stopped|Link|initialization|DAC|Temperature Control|Exchange")))
                              .join(u'|')));
    // Nothing of the tests after the move (the program's own close
    // follows): no optical path (179), no further move.
    QStringList frames = run.Frames();
    frames.removeIf([](const QString& f) { return scripted::CommandOf(f) == 38; });
    qsizetype lastMove = -1;
    for (qsizetype i = 0; i < frames.size(); ++i)
      if (scripted::CommandOf(frames[i]) == 124) lastMove = i;
    QVERIFY(lastMove >= 0);
    for (const QString& f : frames.mid(lastMove + 1)) {
      const int command = scripted::CommandOf(f);
      QVERIFY2(command != 179 && command != 124, qPrintable(f));
    }
  }
};

QTEST_MAIN(tst_SelfCheckStop)
#include "tst_SelfCheckStop.moc"
