// New measurement reloads the whole setup page from the method in force, in
// the staged program against the simulator (auto sampler; arsenic, mercury
// and antimony lamps): after the connection (which ends with a new
// measurement), after New, and after New following an opened data file
// whose method differs; none of them builds the sample or standards page.
// The setup page offers automatic sampling, shows the sample table's unit
// columns and no auxiliary current for the mercury lamp, and Apply sends
// what the page shows.
#include <QFile>
#include <QLatin1String>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QStringLiteral>
#include <QTest>

#include "core/ByteStream.h"
#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "support/AnalystMethod.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

constexpr double kReloadScale = 0.1;
constexpr int kSamplingModeCommand = 106;

// A data file whose method differs from the settings' defaults everywhere
// the page shows it: manual sampling, 350 V, 450/700 mL/min, 70/30 mA.
bool WriteDataFile(const QString& path) {
  MethodBody m = AnalystMethod();
  for (int c = 0; c < 3; ++c) m.LampParams.MainCurrent[c] = 70;
  m.LampParams.HV = 350;
  m.SamplingParams.GasAmt = 450;
  m.SamplingParams.PBGasAmt = 700;
  m.SamplingParams.Temperature = 180;
  m.MeasureParams.IsASC = 0;
  m.MeasureParams.ReadTime = 12;
  m.MeasureParams.DelayTime = 7;
  m.AscParams.BlankStdPos = 0;
  ByteWriter body;
  const TSampleList* lists[kDataFileListCount] = {};
  DataFileCodec::Write(body, m, 0.01, lists, nullptr);
  FILE_HEAD head;
  head.SetFileName(path);
  return FileFrame::WriteFile(DataFileMagic, head, body.Data(), FileFrame::ProgramVersion());
}

// The pages in the page area, what the setup page shows, then Apply, then
// the exit.
const char kReportAndApply[] =
    "report MainPanel count\n"
    "trigger SetupBtn\n"
    "report SetupForm/AutoRadioButton enabled\n"
    "report SetupForm/AutoRadioButton checked\n"
    "report SetupForm/B_BLCEdit enabled\n"
    "report SetupForm/B_BLCEdit text\n"
    "report SetupForm/HVEdit text\n"
    "report SetupForm/GasEdit text\n"
    "set SetupForm/PageControl Sample settings\n"
    "report SetupForm/SampleGrid firstrow\n"
    "set SetupForm/PageControl Instrument settings\n"
    "click SetupForm/MeasureButton\n"
    "wait-enabled SetupForm/MeasureButton\n"
    "quit\n";

QString Reported(const QStringList& log, const QString& name, const QString& property) {
  const QString prefix = QStringLiteral("report\t%1\t%2\t").arg(name, property);
  for (const QString& line : log)
    if (line.startsWith(prefix)) return line.mid(prefix.size());
  return QStringLiteral("<not reported>");
}

QString StateValue(const QString& state, const QString& key) {
  const QRegularExpression re(QStringLiteral("(?:^| )%1=(\\S+)").arg(QRegularExpression::escape(key)));
  const QRegularExpressionMatch m = re.match(state);
  return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

class tst_NewMeasurementReload : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void pageShowsAndApplySendsTheMethodInForce_data() {
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QString>("answers");
    // After the connection: its new measurement has reloaded the page.
    QTest::newRow("after connect") << QByteArray() << QStringLiteral("6,1,7");
    QTest::newRow("New") << QByteArray("trigger NewItem\n") << QStringLiteral("1,6,1,7");
    // The data file's method goes; the method in force comes back.
    QTest::newRow("Open then New") << QByteArray("answer-file data.afd\ntrigger OpenItem\ntrigger NewItem\n")
                                   << QStringLiteral("1,6,1,7");
  }
  void pageShowsAndApplySendsTheMethodInForce() {
    QFETCH(QByteArray, steps);
    QFETCH(QString, answers);
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kReloadScale);
    QVERIFY(sim.Start());
    const QString folder = scripted::MakeFolder(base_.path(), QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'),
                                                sim.PtyPath(), QByteArray(scripted::kStartup) + steps + kReportAndApply);
    QVERIFY(WriteDataFile(folder + QStringLiteral("/data.afd")));
    const scripted::Run run = scripted::RunProgram(sim, folder, kReloadScale, answers);
    const QString log = run.log.join(u'\n');
    QVERIFY2(run.exitCode == 0, qPrintable(log));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(log));

    // The connection's new measurement, New and an opened data file build
    // neither the sample nor the standards page: the page area holds the
    // setup page alone.
    QCOMPARE(Reported(run.log, "MainPanel", "count"), QStringLiteral("1"));

    // The page: automatic sampling offered and chosen (the simulator has
    // the auto sampler), no auxiliary current for mercury, the settings'
    // values, a unit column per channel.
    QCOMPARE(Reported(run.log, "SetupForm/AutoRadioButton", "enabled"), QStringLiteral("1"));
    QCOMPARE(Reported(run.log, "SetupForm/AutoRadioButton", "checked"), QStringLiteral("1"));
    QCOMPARE(Reported(run.log, "SetupForm/B_BLCEdit", "enabled"), QStringLiteral("0"));
    QCOMPARE(Reported(run.log, "SetupForm/B_BLCEdit", "text"), QStringLiteral("0"));
    QCOMPARE(Reported(run.log, "SetupForm/HVEdit", "text"), QStringLiteral("280"));
    QCOMPARE(Reported(run.log, "SetupForm/GasEdit", "text"), QStringLiteral("300"));
    const QString headers = Reported(run.log, "SetupForm/SampleGrid", "firstrow");
    for (const char* unit : {"A unit", "B unit", "C unit"}) QVERIFY2(headers.contains(QLatin1String(unit)), qPrintable(headers));

    // Apply sent automatic sampling and what the page showed; the mercury
    // lamp never got an auxiliary current.
    const QStringList frames = run.Frames();
    QString lastMode;
    for (const QString& f : frames)
      if (scripted::CommandOf(f) == kSamplingModeCommand) lastMode = f;
    QVERIFY2(!lastMode.isEmpty(), qPrintable(frames.join(u'\n')));
    // Host, addition (1: the auto sampler), work mode.
    QVERIFY2(lastMode.split(u' ').value(4) == QStringLiteral("01"), qPrintable(lastMode));
    const QString state = sim.Query(QStringLiteral("state"), QStringLiteral("STATE"));
    QCOMPARE(StateValue(state, QStringLiteral("hv")), QStringLiteral("280"));
    QCOMPARE(StateValue(state, QStringLiteral("gas")), QStringLiteral("300,600"));
    for (const QString& f : frames) {
      if (scripted::CommandOf(f) != 2) continue;  // lamp currents: A, A aux, B, B aux, C, C aux
      QVERIFY2(f.split(u' ').value(6) == QStringLiteral("00"), qPrintable(f));
    }
  }
};

QTEST_MAIN(tst_NewMeasurementReload)
#include "tst_NewMeasurementReload.moc"
