// What an automatic run keeps, in the real program worked by a script
// (QELTO_TEST_SCRIPT) against the simulator on the demonstration set-up:
//
//  - the simulator is killed during the standards and the lost link's
//    question is answered every way: a reconnect that finds the port gone,
//    a reconnect to the simulator started again on the same line (a cable
//    pulled and plugged back), the link left down, or the exit.  The measured rows, the lists and the
//    channels stay, the emergency copy keeps them, and Save As writes them
//    all;
//  - during a run the page items (menu item and shortcut) change no page,
//    Stop stays enabled and the run goes on, and New, Open, Save and Print
//    are disabled, as tool buttons and as menu items.
//
// ctest runs the functions and rows in parts (tests/app/CMakeLists.txt): a
// new function or row is added to a part there.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringLiteral>
#include <QTest>
#include <algorithm>
#include <memory>

#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "support/ChildProcess.h"
#include "support/MeasurementFiles.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace runsafety {

// Program time five times faster than real time (as the link-loss test):
// the watchdog's 3 s of silence are 600 ms.
constexpr double kTimeScale = 0.2;

// The demonstration's start-up and method, no samples: the run measures
// carrier blanks and standards.
const QByteArray kStartRun = QByteArray(scripted::kStartup) + scripted::kDemonstrationMethod;

// After the run: New takes the answer after the lost link's ones (a box
// that asked to drop the rows would have taken it), the test looks at the
// emergency copy between "reconnect-done" and "go-on", then the rows are
// saved under a new name.
const char kAfterLoss[] = R"(trigger SampleBtn
trigger AutoStartBtn
wait-run-end
wait-enabled MainForm/AutoStartBtn
wait-file reconnect-done
trigger NewItem
report MainForm/StopBtn enabled
wait-file go-on
answer-file out.afd
trigger SaveAsItem
quit
)";

// The same when the simulator came back on the same line: the reconnect
// succeeds and its initialisation dialog is started; "reconnect-done" once
// the connection's configuration is over.
const char kAfterRestart[] = R"(trigger SampleBtn
trigger AutoStartBtn
wait-run-end
wait-enabled MainForm/AutoStartBtn
wait-window ASCInitForm
click ASCInitForm/btnStart
wait-file reconnect-done
trigger NewItem
report MainForm/StopBtn enabled
wait-file go-on
answer-file out.afd
trigger SaveAsItem
quit
)";

// The page switch by the sample page's own shortcut first (the key reaches
// the shortcuts), then during the run: the setup page's menu item and its
// shortcut, and what the file commands and Stop look like.
const char kDuringRun[] = R"(key Shift+F3
wait-enabled MainForm/AutoStartBtn
trigger AutoStartBtn
wait-file running
key Shift+F2
report ParamItem enabled
report MainForm/StopBtn enabled
report MainForm/NewBtn enabled
report MainForm/OpenBtn enabled
report MainForm/SaveBtn enabled
report MainForm/PrintBtn enabled
report NewItem enabled
report OpenItem enabled
report SaveItem enabled
report SaveAsItem enabled
report PrintItem enabled
report SampleForm visible
report SetupForm visible
wait-file stop-now
trigger MainForm/StopBtn
wait-run-end
report MainForm/NewBtn enabled
report ParamItem enabled
quit
)";

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using MeasurementFiles::MeasuredRows;
using MeasurementFiles::ParseDataFile;

// What a data file holds: rows and measured rows per list, and the channel
// configuration.
struct Shape {
  int rows[4] = {};
  int measured[4] = {};
  int channels = -1;
  bool read = false;

  static Shape Of(const QString& path) {
    Shape shape;
    DataFileImage image;
    if (!ParseDataFile(path, &image)) return shape;
    shape.read = true;
    for (int i = 0; i < 4; ++i) {
      shape.rows[i] = image.Lists[i].Count();
      shape.measured[i] = MeasuredRows(image.Lists[i]);
    }
    shape.channels = image.Method.ChannelParams.ChannelConfig;
    return shape;
  }
  // Every row still there on the same channels, and what was measured
  // measured still.
  bool Keeps(const Shape& before) const {
    if (!read || channels != before.channels) return false;
    for (int i = 0; i < 4; ++i)
      if (rows[i] != before.rows[i] || measured[i] < before.measured[i]) return false;
    return true;
  }
  bool operator==(const Shape& o) const {
    return read == o.read && channels == o.channels && std::equal(rows, rows + 4, o.rows) &&
           std::equal(measured, measured + 4, o.measured);
  }
  QString Text() const {
    if (!read) return QStringLiteral("no file");
    QStringList parts;
    for (int i = 0; i < 4; ++i) parts << QStringLiteral("%1/%2").arg(measured[i]).arg(rows[i]);
    return parts.join(u' ') + QStringLiteral(" channels %1").arg(channels);
  }
};

int PeakCount(SimProcess& sim) {
  int peaks = 0;
  for (const QString& line : sim.Lines())
    if (line.startsWith(QLatin1String("PEAK "))) ++peaks;
  return peaks;
}

struct Program {
  QProcess process;
  QString folder;
  QString log;

  void Start(const QString& answers) {
    log = folder + QStringLiteral("/presenter.log");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), log);
    env.insert(QStringLiteral("QELTO_TEST_SCRIPT"), folder + QStringLiteral("/script.txt"));
    env.insert(QStringLiteral("QELTO_TIME_SCALE"), QString::number(kTimeScale));
    env.insert(QStringLiteral("QELTO_SCRIPTED_ANSWERS"), answers);
    env.remove(QStringLiteral("QELTO_QUIT_AFTER_MS"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    testsupport::EndWithTest(process);
    process.start(folder + QStringLiteral("/Qelto"),
                  {QStringLiteral("analyst"), QStringLiteral("000000000"), folder + QStringLiteral("/Dorvi")});
  }
  QStringList Shown() const { return QString::fromUtf8(ReadBytes(log)).split(u'\n', Qt::SkipEmptyParts); }
  bool Says(const QString& text) const { return QString::fromUtf8(ReadBytes(log)).contains(text); }
};

}  // namespace runsafety

class tst_RunSafety : public QObject {
  Q_OBJECT
  scripted::RunsFolder base_;

  // `link`: a path the simulator links its line to (a simulator started
  // again with it takes the line over).
  SimProcess* NewSim(const QString& link = QString()) {
    QStringList arguments{QStringLiteral("--timing=plausible"), QStringLiteral("--readback-ms=1000"),
                          QStringLiteral("--solutions=" QELTO_SOURCE_DIR "/sim/examples/solutions.txt")};
    if (!link.isEmpty()) arguments << QStringLiteral("--link=") + link;
    return new SimProcess(QStringLiteral(QELTO_SIM_PATH), runsafety::kTimeScale, arguments);
  }

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void lostLinkKeepsTheRun_data() {
    // Apply, unlit flame, empty table, then the lost link's question (Yes:
    // reconnect, Cancel: leave the link down, No: exit), the port's box
    // after a reconnect (OK), then an answer for whatever asks next: No or
    // Cancel (New's question, or one that would offer to drop the rows).
    // "reconnect succeeds": the simulator started again on the same line
    // before the question; its No (the issue's) goes to New's question.
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("reconnects");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("reconnect refused, then No") << QStringLiteral("6,6,6,6,1,7") << true << false << false;
    QTest::newRow("reconnect refused, then Cancel") << QStringLiteral("6,6,6,6,1,2") << true << false << false;
    QTest::newRow("reconnect succeeds, then No") << QStringLiteral("6,6,6,6,7") << true << false << true;
    QTest::newRow("link left down") << QStringLiteral("6,6,6,2,2") << false << false << false;
    QTest::newRow("exit") << QStringLiteral("6,6,6,7") << false << true << false;
  }
  void lostLinkKeepsTheRun() {
    QFETCH(QString, answers);
    QFETCH(bool, reconnects);
    QFETCH(bool, exits);
    QFETCH(bool, restarts);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
    const QString line = restarts ? base_.path() + QLatin1Char('/') + tag + QStringLiteral(".com1") : QString();
    std::unique_ptr<SimProcess> sim(NewSim(line));
    QVERIFY(sim->Start());
    std::unique_ptr<SimProcess> again;
    runsafety::Program program;
    program.folder = scripted::MakeFolder(
        base_.path(), tag, restarts ? line : sim->PtyPath(),
        QByteArray(runsafety::kStartRun) + (restarts ? runsafety::kAfterRestart : runsafety::kAfterLoss),
        runsafety::ReadBytes(QStringLiteral(QELTO_SOURCE_DIR "/scripts/demo/Qelto.ini")));
    const QString copyPath = program.folder + QStringLiteral("/QeltoTmp.tmp");
    program.Start(answers);
    QVERIFY(program.process.waitForStarted(10000));

    // The kill: in the acquisition after the one that measured a standard.
    int peaksAtStandard = -1;
    bool killed = false;
    runsafety::Shape beforeKill;
    runsafety::Shape atCheck;
    bool checked = false;
    QDeadlineTimer limit(600000);  // only a hang runs into it
    while (program.process.state() != QProcess::NotRunning && !limit.hasExpired()) {
      program.process.waitForFinished(50);
      if (!killed) {
        const int peaks = runsafety::PeakCount(*sim);
        if (peaksAtStandard < 0) {
          const runsafety::Shape copy = runsafety::Shape::Of(copyPath);
          if (copy.read && copy.measured[1] >= 1) {
            peaksAtStandard = peaks;
            beforeKill = copy;
          }
        } else if (peaks > peaksAtStandard) {
          sim->Kill();
          killed = true;
          if (restarts) {
            // Plugged back: the same line, an instrument that knows nothing
            // of the run.
            again.reset(NewSim(line));
            QVERIFY(again->Start());
          }
        }
        continue;
      }
      // The reconnect's end: the port gone (or, were the line's name taken
      // again meanwhile, no contact); or, on the simulator started again,
      // the connection's last read (the furnace height).
      const bool told = restarts     ? again->CountReceived(149) > 0
                        : reconnects ? program.Says(QString::fromUtf8(MessageTable[11]).section(QStringLiteral("%s"), 1)) ||
                                           program.Says(QString::fromUtf8(MessageTable[12]))
                                     : program.Says(QString::fromUtf8(MessageTable[57]).left(40));
      // The exit goes its own way (the reconnect timer's next tick).
      if (!exits && !QFile::exists(program.folder + QStringLiteral("/reconnect-done")) && told)
        QVERIFY(scripted::WriteFile(program.folder + QStringLiteral("/reconnect-done"), "now"));
      if (!checked && program.Says(QStringLiteral("report\tMainForm/StopBtn"))) {
        checked = true;
        atCheck = runsafety::Shape::Of(copyPath);
        QVERIFY(scripted::WriteFile(program.folder + QStringLiteral("/go-on"), "now"));
      }
    }
    if (program.process.state() != QProcess::NotRunning) {
      program.process.kill();
      program.process.waitForFinished();
      QFAIL("the program hung");
    }
    const QStringList shown = program.Shown();
    QVERIFY2(killed, qPrintable(shown.join(u'\n')));
    QVERIFY2(shown.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(shown.join(u'\n')));
    // Nothing asked to drop the rows.
    QVERIFY2(shown.filter(QString::fromUtf8(MessageTable[28])).isEmpty(), qPrintable(shown.join(u'\n')));

    if (exits) {
      // The exit chosen at the question: the copy holds the run for the
      // next start's restore offer.
      const runsafety::Shape copy = runsafety::Shape::Of(copyPath);
      QVERIFY2(copy.Keeps(beforeKill), qPrintable(copy.Text() + " / " + beforeKill.Text()));
      return;
    }
    QVERIFY2(program.process.exitStatus() == QProcess::NormalExit && program.process.exitCode() == 0,
             qPrintable(shown.join(u'\n')));
    // After the lost link (and the refused reconnect) the copy still holds
    // every list and the channels of the rows measured before the kill.
    QVERIFY2(atCheck.Keeps(beforeKill), qPrintable(atCheck.Text() + " / " + beforeKill.Text()));
    // Save As wrote them all.
    QCOMPARE(shown.filter(QStringLiteral("save\t1\t") + program.folder + QStringLiteral("/out.afd")).size(), 1);
    const runsafety::Shape saved = runsafety::Shape::Of(program.folder + QStringLiteral("/out.afd"));
    QVERIFY2(saved == atCheck, qPrintable(saved.Text() + " / " + atCheck.Text()));
  }

  void commandsDuringRun() {
    std::unique_ptr<SimProcess> sim(NewSim());
    QVERIFY(sim->Start());
    runsafety::Program program;
    program.folder = scripted::MakeFolder(base_.path(), QStringLiteral("during"), sim->PtyPath(),
                                          QByteArray(runsafety::kStartRun) + runsafety::kDuringRun,
                                          runsafety::ReadBytes(QStringLiteral(QELTO_SOURCE_DIR "/scripts/demo/Qelto.ini")));
    // Apply, unlit flame, empty table; at the exit OK, No to saving, no
    // washing.
    program.Start(QStringLiteral("6,6,6,1,7,7"));
    QVERIFY(program.process.waitForStarted(10000));

    // "running" once the first acquisition peaked; "stop-now" once the run
    // went on to another peak after the page attempts.
    int peaksAtReport = -1;
    QDeadlineTimer limit(600000);
    while (program.process.state() != QProcess::NotRunning && !limit.hasExpired()) {
      program.process.waitForFinished(50);
      const int peaks = runsafety::PeakCount(*sim);
      if (peaks >= 1 && !QFile::exists(program.folder + QStringLiteral("/running")))
        QVERIFY(scripted::WriteFile(program.folder + QStringLiteral("/running"), "now"));
      if (peaksAtReport < 0 && program.Says(QStringLiteral("report\tSetupForm\tvisible"))) peaksAtReport = peaks;
      if (peaksAtReport >= 0 && peaks > peaksAtReport &&
          !QFile::exists(program.folder + QStringLiteral("/stop-now")))
        QVERIFY(scripted::WriteFile(program.folder + QStringLiteral("/stop-now"), "now"));
    }
    if (program.process.state() != QProcess::NotRunning) {
      program.process.kill();
      program.process.waitForFinished();
      QFAIL("the program hung");
    }
    const QStringList shown = program.Shown();
    QVERIFY2(program.process.exitStatus() == QProcess::NormalExit && program.process.exitCode() == 0,
             qPrintable(shown.join(u'\n')));
    QStringList reports;
    for (const QString& line : shown)
      if (line.startsWith(QLatin1String("report\t"))) reports << line.section(u'\t', 1);
    const QStringList expected = {
        // During the run.
        "ParamItem\tenabled\t0", "MainForm/StopBtn\tenabled\t1", "MainForm/NewBtn\tenabled\t0",
        "MainForm/OpenBtn\tenabled\t0", "MainForm/SaveBtn\tenabled\t0", "MainForm/PrintBtn\tenabled\t0",
        "NewItem\tenabled\t0", "OpenItem\tenabled\t0", "SaveItem\tenabled\t0", "SaveAsItem\tenabled\t0",
        "PrintItem\tenabled\t0", "SampleForm\tvisible\t1", "SetupForm\tvisible\t0",
        // After Stop.
        "MainForm/NewBtn\tenabled\t1", "ParamItem\tenabled\t1"};
    QCOMPARE(reports, expected);
    // The run went on after the attempts, and Stop ended it.
    QVERIFY(peaksAtReport >= 1);
  }
};

QTEST_MAIN(tst_RunSafety)
#include "tst_RunSafety.moc"
