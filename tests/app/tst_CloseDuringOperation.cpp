// Closing the main window while an operation holds the instrument link in a
// wait (Apply, a service operation, the initialisation dialog, the
// self-diagnosis, a measurement run), in the staged program against the
// simulator: the close asks its questions first and, once confirmed, stops
// the operation (a run, a wash, the initialisation) or waits for its end;
// the simulator receives nothing after the close sequence's stop command.  The script closes once the simulator has
// received the operation's first commands (the test makes "under-way" for
// its `wait-file`), never after a pause: a loaded machine may not have sent
// them by then, and a close before them stops the operation before it began.
#include <QDir>
#include <QFile>
#include <QStringLiteral>
#include <QTest>

#include "support/ScriptedProgram.h"
#include "support/SelfCheckScript.h"
#include "support/SimProcess.h"

namespace {

constexpr int kStopCommand = 0;

using scripted::kStartup;

// The close, once the operation's commands went out.
constexpr char kQuitUnderWay[] = "wait-file under-way\nquit\n";

}  // namespace

class tst_CloseDuringOperation : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void closeWaitsForTheOperation_data() {
    // The time scale, or 0: the clock shared with the simulator
    // (scripted::SharedClock) at scale 1, where program time skips the
    // instrument waits and the simulator follows every skip.
    QTest::addColumn<double>("scale");
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QByteArray>("script");
    // Commands of the operation: each went out before the close sequence,
    // none after it.
    QTest::addColumn<QList<int>>("operation");
    // Commands the simulator has received when the script closes: the
    // operation is under way and waits (for the reply the simulator delays,
    // or for its run's steps).
    QTest::addColumn<QList<int>>("underWay");

    // Apply with a slow furnace reply: high voltage, then the gas.
    QTest::newRow("Apply") << 0.1 << QStringList{QStringLiteral("--delay=3:2500")} << QStringList{} << QStringList{}
                           << QStringLiteral("6,1,7")
                           << (QByteArray(kStartup) +
                               "trigger SetupBtn\nset SetupForm/HVEdit 300\nset SetupForm/GasEdit 500\n"
                               "click SetupForm/MeasureButton\n" + kQuitUnderWay)
                           << QList<int>{3, 1} << QList<int>{3};
    // The first washing of the flow circuit (debug mode's service tab): the
    // close cuts the wash's wait, whose reply would come 10 s later.
    QTest::newRow("service operation")
        << 0.1 << QStringList{QStringLiteral("--delay=130:100000")} << QStringList{QStringLiteral("-d")}
        << QStringList{} << QStringLiteral("1,1,7")
        << (QByteArray(kStartup) + "trigger SetupBtn\nset SetupForm/PageControl Flow circuit setting\n"
                                   "click SetupForm/Button2\n" + kQuitUnderWay)
        << QList<int>{1, 130} << QList<int>{1, 130};
    // The initialisation dialog with a slow syringe (a second, in a wait of
    // six): the close stops it there (tests/app/tst_LongOperations shows
    // that no later step follows).
    QTest::newRow("initialisation dialog")
        << 0.1 << QStringList{QStringLiteral("--delay=122:10000")} << QStringList{} << QStringList{}
        << QStringLiteral("1,7")
        << (QByteArray("wait-window ASCInitForm\nclick ASCInitForm/btnStart\n") + kQuitUnderWay)
        << QList<int>{122} << QList<int>{122};
    // A measurement run after Apply: the questions, then the run stopped
    // by the close.
    QTest::newRow("measurement run")
        << 0.1 << QStringList{} << QStringList{} << QStringList{} << QStringLiteral("6,6,1,7")
        << (QByteArray(kStartup) +
            "trigger SetupBtn\nclick SetupForm/MeasureButton\nwait-enabled SetupForm/MeasureButton\n"
            "trigger SampleBtn\ntrigger StartBtn\n" + kQuitUnderWay)
        << QList<int>{116} << QList<int>{116};
    // The self-diagnosis (offered in the Chinese locale): the close comes
    // while its module tests run (their first read, 35, went out); the
    // wizard is worked to its end.
    QTest::newRow("self-diagnosis")
        << 0.0 << QStringList{QStringLiteral("--readback-ms=1000"), QStringLiteral("--stream-ms=500")}
        << QStringList{} << QStringList{QStringLiteral("LANG=zh_CN.UTF-8"), QStringLiteral("LC_ALL=zh_CN.UTF-8")}
        << QStringLiteral("1,7")
        << selfcheck::Script((QByteArray(kQuitUnderWay) +
                              "wait-window SelfForm/lbTest444\nwait-enabled SelfForm/btnNext\nclick SelfForm/btnNext\n"
                              "wait-window SelfForm/mmo\nanswer-file Data/diag.log\nclick SelfForm/btnFinish\n")
                                 .constData())
        << QList<int>{35, 34, 18, 179, 37, 127} << QList<int>{35};
  }
  void closeWaitsForTheOperation() {
    QFETCH(double, scale);
    QFETCH(QStringList, simArguments);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, answers);
    QFETCH(QByteArray, script);
    QFETCH(QList<int>, operation);
    QFETCH(QList<int>, underWay);

    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    if (scale == 0.0) {
      const scripted::SharedClock clock(base_.filePath(name + QStringLiteral(".clock")));
      simArguments << clock.SimArgument();
      environment << clock.ProgramEnvironment();
      scale = 1.0;
    }
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), scale, simArguments);
    QVERIFY(sim.Start());
    const QString folder = scripted::MakeFolder(base_.path(), name, sim.PtyPath(), script);
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    scripted::WhenReceived started(sim, folder + QStringLiteral("/under-way"), underWay);
    const scripted::Run run =
        scripted::RunProgram(sim, folder, scale, answers, arguments, environment, 600000, started.Watch());
    QVERIFY2(started.Said(), qPrintable(run.log.join(u'\n') + u'\n' + run.Frames().join(u'\n')));
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(run.log.join(u'\n')));

    // The close asked its exit question while the operation ran, then the
    // wash question once it had ended, with no box between them (what the
    // script saved meanwhile is no box), and no failure box came after them
    // (the status timers' own checks, such as the argon pressure, may still
    // show theirs).
    int exitAt = -1;
    for (int i = 0; i < run.log.size(); ++i)
      if (run.log[i].contains(QStringLiteral("Exit")) && run.log[i].contains(QStringLiteral("or not?"))) exitAt = i;
    QVERIFY2(exitAt >= 0 && exitAt + 1 < run.log.size(), qPrintable(run.log.join(u'\n')));
    int nextBox = exitAt + 1;
    while (nextBox + 1 < run.log.size() && !run.log[nextBox].startsWith(QStringLiteral("message"))) ++nextBox;
    QVERIFY2(run.log[nextBox].contains(QStringLiteral("Wash before exit?")), qPrintable(run.log.join(u'\n')));
    for (int i = exitAt + 2; i < run.log.size(); ++i)
      QVERIFY2(!run.log[i].contains(QStringLiteral("fail"), Qt::CaseInsensitive) &&
                   !run.log[i].contains(QStringLiteral("error"), Qt::CaseInsensitive),
               qPrintable(run.log.join(u'\n')));

    const QStringList frames = run.Frames();
    QVERIFY(!frames.isEmpty());
    int closeAt = -1;
    for (int i = 0; i < frames.size(); ++i)
      if (scripted::CommandOf(frames[i]) == kStopCommand) closeAt = i;
    QVERIFY2(closeAt >= 0, qPrintable(frames.join(u'\n')));
    for (int command : operation) {
      bool before = false;
      for (int i = 0; i < closeAt; ++i) before = before || scripted::CommandOf(frames[i]) == command;
      QVERIFY2(before, qPrintable(QStringLiteral("command %1 missing before the close:\n").arg(command) +
                                  run.log.join(u'\n') + u'\n' + frames.join(u'\n')));
    }
    // Nothing after the close sequence's stop.
    QVERIFY2(closeAt == frames.size() - 1, qPrintable(frames.mid(closeAt).join(u'\n')));
  }
};

QTEST_MAIN(tst_CloseDuringOperation)
#include "tst_CloseDuringOperation.moc"
