// A measured standard deleted in the setup page's standards table of the
// staged program, worked by a script as the analyst would: a data file of a
// measured run is opened, the row of the 2.0 standard is deleted from the
// table, the question is answered, the results are saved.  The saved file
// keeps every other standard with its own readings (no reading moves to
// another concentration), and nothing went before the question.
#include <QFile>
#include <QStringLiteral>
#include <QTest>

#include "core/ByteStream.h"
#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "support/AnalystMethod.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

constexpr double kEditScale = 0.1;
constexpr float kConcs[] = {0, 1, 2, 4};

// A standard's readings tell its concentration.
float ReadingFor(float conc) { return 20.0f * conc + 5.0f; }

SAMPLE_PARAMS Measured(const QString& no, float value) {
  SAMPLE_PARAMS s;
  s.SetNo(no);
  s.Measured = 1;
  for (int c = 0; c < 3; ++c) {
    s.IF[c] = value;
    s.Reading[c][0] = s.Reading[c][1] = value;
  }
  for (int r = 0; r < 2; ++r) {
    TDoubleChannelDataList trace;
    trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(value, value, value));
    s.DataList->Add(std::move(trace));
  }
  return s;
}

// A finished run: a carrier blank, the standards 0, 1, 2, 4 and a sample,
// each read twice.
bool WriteRun(const QString& path) {
  TSampleList lists[kDataFileListCount];
  lists[0].Add(Measured(QStringLiteral("Blank1"), 1));
  for (int i = 0; i < 4; ++i) {
    SAMPLE_PARAMS s = Measured(QStringLiteral("Std.%1").arg(i), ReadingFor(kConcs[i]));
    s.SetName(QStringLiteral("STD - %1").arg(i));
    for (float& c : s.Conc) c = kConcs[i];
    s.Area = 1;
    s.Disk = 1;
    s.Cup = static_cast<uint16_t>(i);
    s.SeqNo = 1 + i;
    lists[1].Add(s);
  }
  SAMPLE_PARAMS sample = Measured(QStringLiteral("0"), 60);
  sample.SeqNo = 5;
  lists[3].Add(sample);
  const TSampleList* stored[kDataFileListCount] = {&lists[0], &lists[1], &lists[2], &lists[3]};
  ByteWriter body;
  DataFileCodec::Write(body, AnalystMethod(), 0.01, stored, nullptr);
  FILE_HEAD head;
  head.SetFileName(path);
  return FileFrame::WriteFile(DataFileMagic, head, body.Data(), FileFrame::ProgramVersion());
}

// The standards of a saved data file: concentration on A, and whether each
// measured one's readings tell its own concentration.
struct SavedStandards {
  bool read = false;
  QList<float> concs;
  QStringList unpaired;
};

SavedStandards ReadStandards(const QString& path) {
  SavedStandards saved;
  FileFrame::Contents file;
  DataFileImage image;
  saved.read = FileFrame::ReadFile(path, DataFileMagic, &file) &&
               DataFileCodec::Read(file.body, file.versionNumber != 0, &image);
  const TSampleList& standards = image.Lists[1];
  for (int i = 0; i < standards.Count(); ++i) {
    const SAMPLE_PARAMS& s = *standards.GetItems(i);
    saved.concs << s.Conc[0];
    for (int r = 0; r < 2 && s.Measured; ++r)
      if (s.Reading[0][r] != ReadingFor(s.Conc[0])) saved.unpaired << s.GetNo();
  }
  return saved;
}

}  // namespace

class tst_MeasuredStandardEdit : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void gridDeleteKeepsEveryStandardsReadings_data() {
    QTest::addColumn<QString>("answer");  // to the question about Std.2
    QTest::addColumn<QList<float>>("standards");
    QTest::newRow("No") << QStringLiteral("7") << QList<float>{0, 1, 2, 4};
    QTest::newRow("Yes") << QStringLiteral("6") << QList<float>{0, 1, 4};
  }
  void gridDeleteKeepsEveryStandardsReadings() {
    QFETCH(QString, answer);
    QFETCH(QList<float>, standards);
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kEditScale);
    QVERIFY(sim.Start());
    const QByteArray steps =
        "trigger SampleBtn\n"
        "answer-file run.afd\n"
        "trigger OpenItem\n"
        "trigger SetupBtn\n"
        "set SetupForm/PageControl Standard conc.\n"
        "set SetupForm/StdGrid 4,4\n"
        "trigger SetupForm/DeleteStdMenuItem\n"
        "trigger SampleBtn\n"
        "answer-file kept.afd\n"
        "trigger SaveAsItem\n"
        "quit\n";
    const QString folder = scripted::MakeFolder(base_.path(), QString::fromLatin1(QTest::currentDataTag()),
                                                sim.PtyPath(), QByteArray(scripted::kStartup) + steps);
    QVERIFY(WriteRun(folder + QStringLiteral("/run.afd")));
    // The question about the standard, the close's two.  A program whose
    // answers got out of step (no question) would not end: it is stopped
    // within the test's own time.
    const scripted::Run run =
        scripted::RunProgram(sim, folder, kEditScale, QStringLiteral("%1,1,7").arg(answer), {}, {}, 240000);
    const QString log = run.log.join(u'\n');
    QVERIFY2(run.exitCode == 0, qPrintable(log));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("The measured standards Std.2 will be deleted")), qPrintable(log));

    const SavedStandards saved = ReadStandards(folder + QStringLiteral("/kept.afd"));
    QVERIFY(saved.read);
    QVERIFY2(saved.unpaired.isEmpty(), qPrintable(saved.unpaired.join(u' ')));
    QCOMPARE(saved.concs, standards);
  }
};

QTEST_MAIN(tst_MeasuredStandardEdit)
#include "tst_MeasuredStandardEdit.moc"
