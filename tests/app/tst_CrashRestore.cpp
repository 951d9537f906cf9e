// A measurement run lost to a crash and given back: the real program works
// an automatic run against the instrument simulator and is killed (SIGKILL)
// once at least three rows, a standard among them, are measured; started again, it offers the lost
// data, the offer is answered Yes and the data are saved under a new name.
// The saved file holds every row of the emergency copy left at the kill,
// with the same readings and traces to the byte, and the orderly exit
// deletes the copy.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringLiteral>
#include <QTest>
#include <cstring>
#include <unistd.h>

#include "core/ByteStream.h"
#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "core/MethodBodyCodec.h"
#include "foundation/Constants.h"
#include "support/AnalystMethod.h"
#include "support/ChildProcess.h"
#include "support/MeasurementFiles.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

constexpr double kTimeScale = 0.08;

const QByteArray kRunScript = QByteArray(scripted::kStartup) + R"(answer-file method.met
trigger OpenMethodItem
trigger SetupBtn
click SetupForm/MeasureButton
set SetupForm/PageControl Sample settings
set SetupForm/ComboBox1 32 Tubes
wait-window SampleInfoForm
set SampleInfoForm/SampleNumberEdit 2
click SampleInfoForm/DetailedButton
set SampleInfoForm/StartPosEdit 5
click SampleInfoForm/Button1
trigger SampleBtn
trigger AutoStartBtn
wait-run-end
quit
)";

// The restore offer comes after the start-up; its answer is the first of
// QELTO_SCRIPTED_ANSWERS.
const QByteArray kRestoreScript = QByteArray(scripted::kStartup) + R"(trigger SampleBtn
answer-file restored.afd
trigger SaveAsItem
quit
)";

bool WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QByteArray Solutions() {
  return "1 1 1  1 0.2 0.5\n1 1 2  2 0.4 1\n1 1 3  4 0.8 2\n1 1 5  3.1 0.55 1.7\n1 1 6  1.2 0.35 0.6\n";
}

QByteArray Settings(const QString& pty) {
  const double standards[4][3] = {{0, 0, 0}, {1, 0.2, 0.5}, {2, 0.4, 1}, {4, 0.8, 2}};
  QByteArray s = "[SerialPorts]\r\nCOM1=" + pty.toLocal8Bit() + "\r\n[Conc]\r\nCount=4\r\n";
  for (int i = 0; i < 4; ++i) {
    s += QStringLiteral("Area_%1=1\r\nDisk_%1=1\r\nCup_%1=%1\r\n").arg(i).toLatin1();
    for (int c = 0; c < 3; ++c) s += QStringLiteral("Conc_%1_%2=%3\r\n").arg(i).arg(c).arg(standards[i][c]).toLatin1();
  }
  return s;
}


using MeasurementFiles::MeasuredRows;
using MeasurementFiles::ParseDataFile;

int MeasuredRows(const DataFileImage& image) {
  int n = 0;
  for (const TSampleList& list : image.Lists) n += MeasuredRows(list);
  return n;
}

QByteArray Raw(const void* data, size_t size) { return QByteArray(static_cast<const char*>(data), qsizetype(size)); }

// What a row measured: its readings, signals, results and every point of
// its traces, as bytes.
QByteArray MeasuredPart(const SAMPLE_PARAMS& s) {
  QByteArray b = Raw(s.Reading, sizeof s.Reading) + Raw(s.IF, sizeof s.IF) + Raw(s.Conc, sizeof s.Conc) +
                 Raw(s.SD, sizeof s.SD) + Raw(s.RSD, sizeof s.RSD) + Raw(&s.Measured, sizeof s.Measured);
  if (s.DataList)
    for (int t = 0; t < s.DataList->Count(); ++t) {
      const TDoubleChannelDataList* trace = s.DataList->GetItems(t);
      b += "|";
      for (int p = 0; p < trace->Count(); ++p)
        for (int c = 0; c < 3; ++c) {
          const float v = trace->GetItems(p)->Get(c);
          b += Raw(&v, sizeof v);
        }
    }
  return b;
}

}  // namespace

class tst_CrashRestore : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

  QString MakeFolder(const QString& pty) {
    const QString folder = base_.filePath(QStringLiteral("run"));
    QDir().mkpath(folder);
    for (const QString& name : {QStringLiteral("Qelto"), QStringLiteral("libTamvek.so")}) {
      const QString from = QStringLiteral(QELTO_STAGE_DIR "/Software/Qelto/") + name;
      const QString to = folder + QLatin1Char('/') + name;
      if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) QFile::copy(from, to);
    }
    WriteText(folder + QStringLiteral("/Qelto.ini"), Settings(pty));
    WriteText(folder + QStringLiteral("/run.txt"), kRunScript);
    WriteText(folder + QStringLiteral("/restore.txt"), kRestoreScript);
    WriteMethodFile(folder + QStringLiteral("/method.met"), AnalystMethod());
    return folder;
  }

  static void StartProgram(QProcess& process, const QString& folder, const QString& script, const QString& answers) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), folder + QStringLiteral("/") + script + QStringLiteral(".log"));
    env.insert(QStringLiteral("QELTO_TEST_SCRIPT"), folder + QStringLiteral("/") + script + QStringLiteral(".txt"));
    env.insert(QStringLiteral("QELTO_TIME_SCALE"), QString::number(kTimeScale));
    for (const QString& entry : scripted::LimitsAtWholeLength()) env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    if (!answers.isEmpty()) env.insert(QStringLiteral("QELTO_SCRIPTED_ANSWERS"), answers);
    env.remove(QStringLiteral("QELTO_QUIT_AFTER_MS"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    testsupport::EndWithTest(process);
    process.start(folder + QStringLiteral("/Qelto"),
                  {QStringLiteral("analyst"), QStringLiteral("000000000"), folder + QStringLiteral("/Dorvi")});
  }

  static QStringList Log(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(base_.Ready(), "build the Qelto target first");
    QVERIFY(WriteText(base_.filePath(QStringLiteral("solutions.txt")), Solutions()));
  }

  void killedRunIsRestoredAndSaved() {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kTimeScale,
                   {QStringLiteral("--timing=plausible"), QStringLiteral("--seed=7"), QStringLiteral("--response=linear"),
                    QStringLiteral("--baseline=20"), QStringLiteral("--gain=100,400,200"), QStringLiteral("--noise=0.5"),
                    QStringLiteral("--readback-ms=1000"),
                    QStringLiteral("--solutions=") + base_.filePath(QStringLiteral("solutions.txt"))});
    QVERIFY(sim.Start());
    const QString folder = MakeFolder(sim.PtyPath());
    const QString emergency = folder + QStringLiteral("/QeltoTmp.tmp");

    // The run, killed once its emergency copy holds three measured rows.
    DataFileImage atKill;
    {
      QProcess process;
      StartProgram(process, folder, QStringLiteral("run"), QString());
      QVERIFY(process.waitForStarted(10000));
      QDeadlineTimer limit(600000);
      int measured = 0;
      while (process.state() != QProcess::NotRunning && !limit.hasExpired()) {
        process.waitForFinished(100);
        sim.Lines();
        DataFileImage image;
        // Three rows at least, a standard among them.
        if (QFile::exists(emergency) && ParseDataFile(emergency, &image) && MeasuredRows(image.Lists[1]) > 0)
          measured = MeasuredRows(image);
        if (measured >= 3) break;
      }
      QVERIFY2(process.state() == QProcess::Running,
               qPrintable(Log(folder + QStringLiteral("/run.log")).join(u'\n')));
      process.kill();  // SIGKILL
      QVERIFY(process.waitForFinished(10000));
      QCOMPARE(process.exitStatus(), QProcess::CrashExit);
      QVERIFY(ParseDataFile(emergency, &atKill));
      QVERIFY(MeasuredRows(atKill) >= 3);
    }

    // Started again: the offer (Yes), Save As, exit (OK, no washing).
    {
      QProcess process;
      StartProgram(process, folder, QStringLiteral("restore"), QStringLiteral("6,1,7"));
      QVERIFY(process.waitForStarted(10000));
      QDeadlineTimer limit(300000);
      while (process.state() != QProcess::NotRunning && !limit.hasExpired()) {
        process.waitForFinished(200);
        sim.Lines();
      }
      const QStringList log = Log(folder + QStringLiteral("/restore.log"));
      QVERIFY2(process.state() == QProcess::NotRunning && process.exitCode() == 0, qPrintable(log.join(u'\n')));
      const QStringList expected = {
          QStringLiteral("message\t52\tThe system finds lost data file. Restore the lost data now?\\n\\n"
                         "\"Yes\", restore now.\\n\"No\", lost data."),
          QStringLiteral("save\t1\t") + folder + QStringLiteral("/restored.afd"),
          QStringLiteral("message\t33\tExit Corvane system or not?"),
          QStringLiteral("message\t36\tWash before exit?\\nWithout the washing (No) the gas, the high voltage and the lamps stay on."),
      };
      QVERIFY2(log == expected, qPrintable(log.join(u'\n')));
    }

    // Every row of the copy, with its readings and traces, in the saved
    // file; the orderly exit left no emergency file.
    QVERIFY(!QFile::exists(emergency));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("QeltoTmp*")}, QDir::Files), QStringList());
    DataFileImage saved;
    QVERIFY(ParseDataFile(folder + QStringLiteral("/restored.afd"), &saved));
    for (int l = 0; l < kDataFileListCount; ++l) {
      QCOMPARE(saved.Lists[l].Count(), atKill.Lists[l].Count());
      for (int i = 0; i < atKill.Lists[l].Count(); ++i) {
        const SAMPLE_PARAMS& before = *atKill.Lists[l].GetItems(i);
        const SAMPLE_PARAMS& after = *saved.Lists[l].GetItems(i);
        QCOMPARE(after.GetName(), before.GetName());
        QVERIFY2(MeasuredPart(after) == MeasuredPart(before), qPrintable(QStringLiteral("list %1 row %2").arg(l).arg(i)));
      }
    }
  }
};

QTEST_MAIN(tst_CrashRestore)
#include "tst_CrashRestore.moc"
