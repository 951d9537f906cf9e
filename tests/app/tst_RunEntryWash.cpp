// The wash a run begins with after a stopped run (up to 30 s), in the staged
// program against the simulator: the analyst starts a run, stops it, starts
// again and presses the tool bar's Stop while the entry wash runs.  The
// simulator never answers the wash, so only a Stop that reaches it ends the
// wait before its 30 s.  Stop is enabled then; it ends the wash and the run
// at once: the flow circuit is halted after the wash, no wash failure is
// shown and the run goes no further (no vial is asked for after the wash).
#include <QDir>
#include <QFile>
#include <QStringLiteral>
#include <QTest>

#include "foundation/MessageTable.h"
#include "support/AnalystMethod.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"
#include "support/WholeRunScript.h"

namespace {

constexpr int kEntryWashCommand = 120;
constexpr int kEntryWashStopCommand = 0;
constexpr int kEntryWashVialCommand = 49;
constexpr double kEntryWashScale = 0.1;
// The box of a failed wash.
constexpr int kEntryWashFailedMessage = 242;

// The first run stopped at once, the second stopped once the simulator has
// the wash (the test makes "wash-sent" then).
const char kEntryWashRuns[] = R"(trigger SampleBtn
trigger AutoStartBtn
trigger StopBtn
wait-run-end
trigger AutoStartBtn
wait-file wash-sent
trigger StopBtn
wait-run-end
quit
)";

}  // namespace

class tst_RunEntryWash : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void stopEndsTheEntryWash() {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kEntryWashScale, {QStringLiteral("--silent=120")});
    QVERIFY(sim.Start());
    const QString folder = scripted::MakeFolder(base_.path(), QStringLiteral("run"), sim.PtyPath(),
                                                wholerun::SetUp(1) + kEntryWashRuns, wholerun::StandardsSettings());
    QVERIFY(WriteMethodFile(folder + QStringLiteral("/method.met"), AnalystMethod()));
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    scripted::WhenReceived sent(sim, folder + QStringLiteral("/wash-sent"), {kEntryWashCommand});
    // Apply the method: OK; the unlit flame, at each start: go on; Exit: OK;
    // the wash before exit: No.
    const scripted::Run run = scripted::RunProgram(sim, folder, kEntryWashScale, QStringLiteral("1,6,6,1,7"), {}, {},
                                                   300000, sent.Watch());
    const QString shown = run.log.join(u'\n');
    QVERIFY2(run.exitCode == 0, qPrintable(shown));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(shown));
    QVERIFY2(!shown.contains(QString::fromUtf8(MessageTable[kEntryWashFailedMessage])), qPrintable(shown));

    // The wash, then the flow circuit's halt; no vial asked for after it.
    const QStringList frames = run.Frames();
    const int wash = scripted::FirstFrame(frames, kEntryWashCommand);
    QVERIFY2(wash >= 0, qPrintable(frames.join(u'\n')));
    const int halt = scripted::FirstFrame(frames, kEntryWashStopCommand, wash, QStringLiteral("00 01 00 00"));
    QVERIFY2(halt > wash, qPrintable(frames.join(u'\n')));
    QVERIFY2(scripted::FirstFrame(frames, kEntryWashVialCommand, wash) < 0, qPrintable(frames.mid(wash).join(u'\n')));
  }
};

QTEST_MAIN(tst_RunEntryWash)
#include "tst_RunEntryWash.moc"
