// A measurement run in the real program that loses its instrument, worked
// by a script (QELTO_TEST_SCRIPT) against the simulator: Stop pressed during
// an acquisition ends the run without any box (in particular not the
// "pressed by mistake" one); after a new Auto start the simulator is killed
// during a later acquisition, and within a bounded time a box names the lost
// link, the run has ended, Start is usable again and the rows measured so
// far are saved.
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringLiteral>
#include <QTest>
#include <unistd.h>

#include "core/ByteStream.h"
#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "support/ChildProcess.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

// Program time runs five times faster than real time: an acquisition of
// 15 s takes 3 s, far longer than the test needs to react to its peak, and
// the watchdog's 3 s of silence are 600 ms, which a loaded machine does not
// reach by a stall alone.
constexpr double kLinkLossScale = 0.2;

// The demonstration's start-up and method, no samples: the run measures
// carrier blanks and standards.  "stop-now" and the kill come from the test.
const QByteArray kLinkLossScript = QByteArray(scripted::kStartup) + scripted::kDemonstrationMethod + R"(trigger SampleBtn
trigger AutoStartBtn
wait-file stop-now
trigger MainForm/StopBtn
wait-run-end
wait-enabled MainForm/AutoStartBtn
trigger AutoStartBtn
wait-run-end
wait-enabled MainForm/AutoStartBtn
answer-file out.afd
trigger SaveAsItem
quit
)";

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class tst_RunLinkLoss : public QObject {
  Q_OBJECT
  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void stopAndLostLinkDuringAcquisition() {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kLinkLossScale,
                   {QStringLiteral("--timing=plausible"), QStringLiteral("--readback-ms=1000"),
                    QStringLiteral("--solutions=" QELTO_SOURCE_DIR "/sim/examples/solutions.txt")});
    QVERIFY(sim.Start());

    const QString folder = scripted::MakeFolder(base_.path(), QStringLiteral("run"), sim.PtyPath(), kLinkLossScript,
                                                ReadBytes(QStringLiteral(QELTO_SOURCE_DIR "/scripts/demo/Qelto.ini")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Qelto")));

    const QString log = folder + QStringLiteral("/presenter.log");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), log);
    env.insert(QStringLiteral("QELTO_TEST_SCRIPT"), folder + QStringLiteral("/script.txt"));
    env.insert(QStringLiteral("QELTO_TIME_SCALE"), QString::number(kLinkLossScale));
    // Apply, the unlit flame and the empty sample table (twice: two Auto
    // starts) go on; the lost link's own question is answered Cancel (the
    // link stays down).  The run's notice of the lost link has OK alone and
    // takes no answer, so the order of the two does not matter; the exit
    // question then answers its first button, OK.
    env.insert(QStringLiteral("QELTO_SCRIPTED_ANSWERS"), QStringLiteral("6,6,6,6,6,2"));
    env.remove(QStringLiteral("QELTO_QUIT_AFTER_MS"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    testsupport::EndWithTest(program);
    program.start(folder + QStringLiteral("/Qelto"),
                  {QStringLiteral("analyst"), QStringLiteral("000000000"), folder + QStringLiteral("/Dorvi")});
    QVERIFY(program.waitForStarted(10000));

    // The first peak: Stop.  Two more peaks (the rows after the new start):
    // the instrument goes away in the second one's acquisition.
    int peaks = 0;
    int peaksAtStop = -1;
    QElapsedTimer sinceKill;
    qint64 toldAfterMs = -1;
    const QByteArray lostLink = "the link to the instrument (COM1)";
    const QByteArray noData = "no data came from the instrument (COM1)";
    QDeadlineTimer limit(600000);  // only a hang runs into it
    while (program.state() != QProcess::NotRunning && !limit.hasExpired()) {
      program.waitForFinished(20);
      if (sinceKill.isValid()) {
        if (toldAfterMs < 0) {
          const QByteArray shown = ReadBytes(log);
          if (shown.contains(lostLink) || shown.contains(noData)) toldAfterMs = sinceKill.elapsed();
        }
        continue;
      }
      peaks = 0;
      for (const QString& line : sim.Lines())
        if (line.startsWith(QLatin1String("PEAK "))) ++peaks;
      if (peaksAtStop < 0 && peaks >= 1) {
        peaksAtStop = peaks;
        QVERIFY(scripted::WriteFile(folder + QStringLiteral("/stop-now"), "now"));
      } else if (peaksAtStop >= 0 && peaks >= peaksAtStop + 2) {
        sim.Kill();
        sinceKill.start();
      }
    }
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
      QFAIL("the program hung");
    }
    const QStringList shown = QString::fromUtf8(ReadBytes(log)).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(shown.join(u'\n')));
    QVERIFY2(shown.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(shown.join(u'\n')));
    QVERIFY(sinceKill.isValid());

    // No "pressed by mistake" box; the Stop showed none at all: the second
    // start's first box follows the first start's last.
    QVERIFY2(shown.filter(QString::fromUtf8(MessageTable[136])).isEmpty(), qPrintable(shown.join(u'\n')));
    const QString emptyTable = QStringLiteral("message\t52\t") + QString::fromUtf8(MessageTable[237]);
    const QString unlit = QStringLiteral("message\t52\tFlame has not been ignited, continue measuring or not!");
    const qsizetype firstStartEnd = shown.indexOf(emptyTable);
    QVERIFY2(firstStartEnd > 0 && shown.value(firstStartEnd + 1) == unlit, qPrintable(shown.join(u'\n')));
    // The lost link was named within a bounded time (the acquisition's
    // limit is 25 s of program time, 5 s here).
    QVERIFY2(toldAfterMs >= 0, qPrintable(shown.join(u'\n')));
    QVERIFY2(toldAfterMs < 60000, qPrintable(QString::number(toldAfterMs)));
    // The run ended and Start was usable again (the script's waits passed):
    // the save came after it.
    QCOMPARE(shown.filter(QStringLiteral("save\t1\t") + folder + QStringLiteral("/out.afd")).size(), 1);

    // The rows measured before the instrument went are in the saved file.
    FileFrame::Contents contents;
    QVERIFY(FileFrame::ReadFile(folder + QStringLiteral("/out.afd"), DataFileMagic, &contents));
    DataFileImage image;
    QVERIFY(DataFileCodec::Read(contents.body, contents.versionNumber > 0, &image));
    int measured = 0;
    for (const TSampleList& list : image.Lists)
      for (int i = 0; i < list.Count(); ++i) measured += list.GetItems(i)->Measured ? 1 : 0;
    QVERIFY2(measured >= 1, qPrintable(QString::number(measured)));
  }
};

QTEST_MAIN(tst_RunLinkLoss)
#include "tst_RunLinkLoss.moc"
