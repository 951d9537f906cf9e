// Every long operation of the real program against the simulator, as an
// analyst ends it: the simulator withholds (or delays) the reply of the
// operation's long step, the test says "now" (the file "under-way") once the
// simulator has received that step's command, and the script then presses
// the operation's Stop, types Esc, or closes the main window and answers the
// close's questions.
//
// A row holds when:
//  - the frames right after the step's command are the operation's safe
//    state and nothing else (the link watchdog's checks aside): the wait was
//    cut by the stop, not run out (a run-out wait would fail with a box, and
//    the reply would never have ended it);
//  - nothing of the operation's later steps follows;
//  - no failure box comes, and after the analyst's own Stop a box says what
//    the operation left where;
//  - a close answered Cancel leaves the operation running to its end (its
//    delayed reply ends it as a success; no safe state is sent).
//
// A new long operation is a row here (and a line in docs/developing.md,
// "Long operations").
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringLiteral>
#include <QTest>
#include <functional>

#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

using scripted::kStartup;

// Frame beginnings (address, 0xFF, command, data), as the simulator logs
// them.
const QString kHalt = QStringLiteral("01 FF 00 00 01 00 00");       // the flow circuit's halt
const QString kCloseStop = QStringLiteral("01 FF 00 00 01 01 01");  // the close's stop of everything
const QString kGasOff = QStringLiteral("01 FF 01 00 00 00 00");     // carrier and shield gas 0
const QString kWatchdog = QStringLiteral("01 FF 26");               // the link check (38)

// Main-unit commands by code.
QString Command(int code) { return QStringLiteral("01 FF %1").arg(code, 2, 16, QLatin1Char('0')).toUpper(); }

// The ways an operation is ended once it is under way.
constexpr char kStop[] = "wait-file under-way\nclick LongOperationForm/StopButton\nquit\n";
constexpr char kEsc[] = "wait-file under-way\nkey Escape\nquit\n";
constexpr char kClose[] = "wait-file under-way\nquit\n";
// Cancel, then the operation's end, then the exit.
constexpr char kCloseCancelled[] = "wait-file under-way\nquit\nwait-idle\nquit\n";

// Says "now" once `times` frames beginning with `prefix` were received.
class WhenFrame {
 public:
  WhenFrame(SimProcess& sim, QString path, QString prefix, int times)
      : sim_(sim), path_(std::move(path)), prefix_(std::move(prefix)), times_(times) {}
  std::function<void()> Watch() {
    return [this] {
      if (said_) return;
      int seen = 0;
      for (const QString& f : sim_.Received())
        if (f.startsWith(prefix_)) ++seen;
      if (seen >= times_) said_ = scripted::WriteFile(path_, "now");
    };
  }
  bool Said() const { return said_; }

 private:
  SimProcess& sim_;
  QString path_;
  QString prefix_;
  int times_;
  bool said_ = false;
};

}  // namespace

class tst_LongOperations : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void analystEndsTheOperation_data() {
    QTest::addColumn<double>("scale");
    // The simulator's rules: the long step's reply withheld or delayed.
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QStringList>("arguments");
    // The box answers: the close's exit question (1 OK, 2 Cancel), then
    // "Wash before exit?" (6 Yes, 7 No).
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QByteArray>("script");
    // The long step's frame and how many of them the simulator has received
    // once the step is under way (the start-up's initialisation sends some
    // of the same): the script then ends the operation.
    QTest::addColumn<QString>("underWay");
    QTest::addColumn<int>("times");
    // The frames right after it, in order: the safe state (and, after a
    // confirmed close, the close's stop).
    QTest::addColumn<QStringList>("safe");
    // Frames that must not come after it: the operation's later steps.
    QTest::addColumn<QStringList>("never");
    // Text of a box that says what the operation left (empty: no check).
    QTest::addColumn<QString>("said");

    const QStringList none;
    const QStringList halt{kHalt};
    const QStringList haltThenClose{kHalt, kCloseStop};
    const QString initSteps = QStringLiteral("wait-window ASCInitForm\nclick ASCInitForm/btnStart\n");
    const QStringList laterInitSteps{Command(179), Command(115), Command(123)};

    // The initialisation dialog, its 60-s syringe step unanswered.
    QTest::newRow("initialisation: Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=122")} << none << QStringLiteral("1,7")
        << (initSteps + "wait-file under-way\nclick ASCInitForm/btnStop\nwait-startup\nquit\n").toUtf8()
        << Command(122) << 1 << halt << laterInitSteps << QStringLiteral("The initialization stopped.");
    QTest::newRow("initialisation: Esc")
        << 0.1 << QStringList{QStringLiteral("--silent=122")} << none << QStringLiteral("1,7")
        << (initSteps + "wait-file under-way\nkey Escape\nwait-startup\nquit\n").toUtf8() << Command(122) << 1 << halt
        << laterInitSteps << QStringLiteral("The initialization stopped.");
    QTest::newRow("initialisation: close")
        << 0.1 << QStringList{QStringLiteral("--silent=122")} << none << QStringLiteral("1,7")
        << (initSteps + kClose).toUtf8() << Command(122) << 1 << haltThenClose << laterInitSteps << QString();

    // Measure > Tube wash and Gas purge (the start-up's initialisation
    // purged once before).
    QTest::newRow("tube wash: Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=115")} << none << QStringLiteral("1,7")
        << (QByteArray(kStartup) + "trigger OpenCleanItem\n" + kStop) << Command(115) << 1 << halt
        << QStringList{Command(115)} << QStringLiteral("The tube wash stopped.");
    QTest::newRow("tube wash: close")
        << 0.1 << QStringList{QStringLiteral("--silent=115")} << none << QStringLiteral("1,7")
        << (QByteArray(kStartup) + "trigger OpenCleanItem\n" + kClose) << Command(115) << 1 << haltThenClose
        << QStringList{Command(115)} << QString();
    QTest::newRow("tube wash: close, Cancel")
        << 0.1 << QStringList{QStringLiteral("--delay=115:30000")} << none << QStringLiteral("2,1,7")
        << (QByteArray(kStartup) + "trigger OpenCleanItem\n" + kCloseCancelled) << Command(115) << 1 << none
        << halt << QString();
    QTest::newRow("gas purge: Esc")
        << 0.1 << QStringList{QStringLiteral("--silent=123")} << none << QStringLiteral("1,7")
        << (QByteArray(kStartup) + "trigger FlowExhaustItem\n" + kEsc) << Command(123) << 2 << halt
        << QStringList{Command(123)} << QStringLiteral("The gas purge stopped.");

    // The tool bar's Wash (generation 3: no wash question at the exit): its
    // 30-s loop awaits no reply, and at scale 1 it outlasts the script's
    // Stop.
    QTest::newRow("tool bar wash: Stop")
        << 1.0 << QStringList{QStringLiteral("--model=1707")} << none << QStringLiteral("1")
        << (QByteArray(kStartup) + "trigger WashBtn\n" + kStop) << (Command(122) + QStringLiteral(" 03")) << 1 << halt
        << QStringList{Command(122) + QStringLiteral(" 03")} << QStringLiteral("The wash stopped.");

    // The wash before exit (Exit, "Wash before exit?" Yes), ended at three
    // of its steps; the program then exits.  (The main window is closing
    // meanwhile: a second close of it never arrives.)
    const QByteArray exitWash = QByteArray(kStartup) + "quit\nwait-file under-way\n";
    QTest::newRow("wash before exit: Stop in the first wash")
        << 0.1 << QStringList{QStringLiteral("--silent=120")} << none << QStringLiteral("1,6")
        << (exitWash + "click LongOperationForm/StopButton\n") << Command(120) << 1 << QStringList{kHalt, kGasOff}
        << QStringList{Command(130), Command(131), Command(121)} << QString();
    QTest::newRow("wash before exit: Esc in the flow-test wash")
        << 0.1 << QStringList{QStringLiteral("--silent=130")} << none << QStringLiteral("1,6")
        << (exitWash + "key Escape\n") << Command(130) << 1 << QStringList{kHalt, kGasOff}
        << QStringList{Command(131), Command(121)} << QString();
    QTest::newRow("wash before exit: Stop in the power-off wash")
        << 0.1 << QStringList{QStringLiteral("--silent=121")} << none << QStringLiteral("1,6")
        << (exitWash + "click LongOperationForm/StopButton\n") << Command(121) << 1 << QStringList{kHalt, kGasOff}
        << QStringList{Command(127)} << QString();

    // The setup page's service operations and the other long waits of the
    // pages; a furnace or a motor that was moving is left where it stood
    // (nothing to send), a syringe's pump halted, opened valves closed.
    const QByteArray setup = QByteArray(kStartup) + "trigger SetupBtn\n";
    const QByteArray measureTab = setup + "set SetupForm/PageControl Sampling and meas. settings\n";
    const QByteArray flowTab = setup + "set SetupForm/PageControl Flow circuit setting\n";
    const QStringList debug{QStringLiteral("-d")};
    QTest::newRow("furnace motor initialisation: Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=122.2")} << none << QStringLiteral("1,7")
        << (measureTab + "click SetupForm/StoInitButton\n" + kStop) << (Command(122) + QStringLiteral(" 02")) << 1 << none
        << QStringList{Command(149)} << QStringLiteral("The furnace height motor initialisation stopped.");
    QTest::newRow("furnace height: close")
        << 0.1 << QStringList{QStringLiteral("--silent=124")} << none << QStringLiteral("1,7")
        << (measureTab + "click SetupForm/HeightButton\n" + kClose) << Command(124) << 1 << QStringList{kCloseStop}
        << QStringList{Command(149)} << QString();
    // Cancel leaves the move running: its Stop still ends it afterwards.
    QTest::newRow("furnace height: close, Cancel, then Stop")
        << 0.1 << QStringList{QStringLiteral("--delay=124:100000")} << none << QStringLiteral("2,1,7")
        << (measureTab + "click SetupForm/HeightButton\nwait-file under-way\nquit\n"
                         "click LongOperationForm/StopButton\nquit\n")
        << Command(124) << 1 << none << QStringList{Command(149)} << QStringLiteral("The furnace height adjustment stopped.");
    QTest::newRow("reference light adjustment: Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=177"), QStringLiteral("--reference-raw=7000")} << debug
        << QStringLiteral("1,7") << (measureTab + "click SetupForm/Button5\n" + kStop) << Command(177) << 1 << none
        << QStringList{Command(177)} << QStringLiteral("The reference light adjustment stopped.");
    QTest::newRow("micro syringe initialisation: Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=122.1")} << debug << QStringLiteral("1,7")
        << (measureTab + "click SetupForm/MicInjectRadioButton\nset SetupForm/SampleEdit 0.3\nclick SetupForm/AscMVButton\n" + kStop)
        << (Command(122) + QStringLiteral(" 01")) << 1 << halt << QStringList{Command(99)}
        << QStringLiteral("The micro syringe initialisation stopped.");
    QTest::newRow("flow motor steps: Esc")
        << 0.1 << QStringList{QStringLiteral("--silent=125")} << debug << QStringLiteral("1,7")
        << (flowTab + "set SetupForm/SpeedRzEdit 100\nclick SetupForm/MicRzButton\n" + kEsc) << Command(125) << 1 << halt
        << QStringList{Command(125)} << QStringLiteral("The motor step adjustment stopped.");
    // The flow circuit tab's washes: the wash with power (70 s), the first
    // washing (255 s) and the waste drain's wash (30 s, its gas and needle
    // before it).
    QTest::newRow("wash with power: Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=115")} << debug << QStringLiteral("1,7")
        << (flowTab + "click SetupForm/Button3\n" + kStop) << Command(115) << 1 << halt << QStringList{Command(115)}
        << QStringLiteral("The wash with power stopped.");
    QTest::newRow("first washing: Esc")
        << 0.1 << QStringList{QStringLiteral("--silent=130")} << debug << QStringLiteral("1,7")
        << (flowTab + "click SetupForm/Button2\n" + kEsc) << Command(130) << 1 << halt << QStringList{Command(130)}
        << QStringLiteral("The first washing stopped.");
    QTest::newRow("waste drain: close")
        << 0.1 << QStringList{QStringLiteral("--silent=120")} << debug << QStringLiteral("1,7")
        << (flowTab + "click SetupForm/Button1\n" + kClose) << Command(120) << 1 << haltThenClose
        << QStringList{Command(120)} << QString();
    // The valves' 7 s, at scale 1 so that they outlast the script's Stop.
    const QString valve = Command(127);
    QTest::newRow("valve opening: Stop")
        << 1.0 << QStringList{} << debug << QStringLiteral("1,7") << (flowTab + "click SetupForm/Button7\n" + kStop)
        << (valve + QStringLiteral(" 08 01")) << 1
        << QStringList{valve + QStringLiteral(" 02 00"), valve + QStringLiteral(" 04 00"),
                       valve + QStringLiteral(" 05 00"), valve + QStringLiteral(" 08 00")}
        << QStringList{valve + QStringLiteral(" 02 01")} << QStringLiteral("The valve opening stopped.");
    QTest::newRow("lamp information: close")
        << 0.1 << QStringList{QStringLiteral("--silent=34.1.0")} << none << QStringLiteral("1,7")
        << (setup + "set SetupForm/PageControl Instrument settings\nclick SetupForm/ALampBtn\n" + kClose)
        << (Command(34) + QStringLiteral(" 01 00")) << 1 << QStringList{kCloseStop}
        << QStringList{Command(34) + QStringLiteral(" 01 05")} << QString();
    // The speciation settings' Apply with the furnace height ticked: the
    // settings after the move (cooling, stirring) are not sent.
    QTest::newRow("speciation furnace height: Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=124")} << none << QStringLiteral("1,7")
        << (QByteArray(kStartup) +
            "trigger SaMethodItem\nwait-window SaParamForm\nset SaParamForm/SetAtomHeightBox 1\n"
            "click SaParamForm/ApplyBtn\n" + kStop)
        << Command(124) << 1 << none << QStringList{QStringLiteral("28 FF 28 04"), QStringLiteral("28 FF 28 07")}
        << QStringLiteral("The furnace height adjustment stopped.");
    QTest::newRow("sampler settings: Esc")
        << 0.1 << QStringList{QStringLiteral("--silent=70")} << none << QStringLiteral("1,7")
        << (QByteArray(kStartup) + "trigger ASCDebug\nwait-window SampleDebug\nclick SampleDebug/btnASCReset\n" + kEsc)
        << Command(70) << 1 << none << QStringList{Command(70)} << QStringLiteral("The autosampler command stopped.");
    // The lamp change's end (lamps on, then each channel's lamp read): the
    // read of channel A is slow, and the Stop comes once the lamps are on.
    QTest::newRow("channel detection: Stop")
        << 0.1 << QStringList{QStringLiteral("--delay=34.1.4:3500")} << none << QStringLiteral("1,6,1,7")
        << (QByteArray(kStartup) + "trigger TurnLampBtn\nwait-enabled TurnLampBtn\ntrigger TurnLampBtn\n" + kStop)
        << (Command(19) + QStringLiteral(" 01")) << 1 << none
        << QStringList{Command(34) + QStringLiteral(" 02 04"), Command(34) + QStringLiteral(" 03 04")}
        << QStringLiteral("The channel detection stopped.");
    // The double-beam real-time scan's preparation (the start-up's
    // initialisation skipped, so the scan's optical path is the first):
    // the tool bar's Stop is live there, its stop of everything follows the
    // unanswered step and no later step of the scan.
    QTest::newRow("real-time scan's optical initialisation: tool bar Stop")
        << 0.1 << QStringList{QStringLiteral("--silent=179")} << none << QStringLiteral("6,6,1,7")
        << QByteArray("wait-window ASCInitForm\nclick ASCInitForm/btnSkip\nwait-startup\ntrigger SetupBtn\n"
                      "click SetupForm/MeasureButton\nwait-enabled SetupForm/MeasureButton\ntrigger SampleBtn\n"
                      "trigger RealTimeItem\n"
                      "wait-file under-way\ntrigger StopBtn\nwait-run-end\nquit\n")
        << Command(179) << 1 << QStringList{kCloseStop} << QStringList{Command(178), Command(177)} << QString();
  }
  void analystEndsTheOperation() {
    QFETCH(double, scale);
    QFETCH(QStringList, simArguments);
    QFETCH(QStringList, arguments);
    QFETCH(QString, answers);
    QFETCH(QByteArray, script);
    QFETCH(QString, underWay);
    QFETCH(int, times);
    QFETCH(QStringList, safe);
    QFETCH(QStringList, never);
    QFETCH(QString, said);

    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), scale, simArguments);
    QVERIFY(sim.Start());
    const QString folder = scripted::MakeFolder(base_.path(), name, sim.PtyPath(), script);
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    WhenFrame started(sim, folder + QStringLiteral("/under-way"), underWay, times);
    const scripted::Run run = scripted::RunProgram(sim, folder, scale, answers, arguments,
                                                   scripted::LimitsAtWholeLength(), 600000, started.Watch());
    const QString shown = run.log.join(u'\n');
    QStringList frames = run.Frames();
    const QString all = shown + u'\n' + frames.join(u'\n');
    QVERIFY2(started.Said(), qPrintable(all));
    QVERIFY2(run.exitCode == 0, qPrintable(all));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("fail"), Qt::CaseInsensitive) &&
                 !shown.contains(QStringLiteral("error"), Qt::CaseInsensitive),
             qPrintable(shown));
    if (!said.isEmpty()) QVERIFY2(shown.contains(said), qPrintable(shown));

    frames.removeIf([](const QString& f) { return f.startsWith(kWatchdog); });
    qsizetype step = -1;
    for (qsizetype i = 0; i < frames.size(); ++i)
      if (frames[i].startsWith(underWay)) step = i;
    QVERIFY2(step >= 0, qPrintable(all));
    const QStringList after = frames.mid(step + 1);
    QVERIFY2(after.size() >= safe.size(), qPrintable(after.join(u'\n')));
    for (qsizetype i = 0; i < safe.size(); ++i)
      QVERIFY2(after[i].startsWith(safe[i]), qPrintable(QStringLiteral("frame %1 after the step is not %2:\n")
                                                             .arg(i + 1)
                                                             .arg(safe[i]) +
                                                         after.join(u'\n')));
    for (const QString& f : after)
      for (const QString& later : never) QVERIFY2(!f.startsWith(later), qPrintable(after.join(u'\n')));
  }
};

QTEST_MAIN(tst_LongOperations)
#include "tst_LongOperations.moc"
