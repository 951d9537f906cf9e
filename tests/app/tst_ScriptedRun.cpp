// A whole measurement in the real program against the instrument simulator,
// worked by a script (QELTO_TEST_SCRIPT) as an analyst would: open the
// method, Apply, one rack with four samples, one sample blank, Auto start,
// Save As, quit.  The saved data file is read back with a reader of this
// test's own, the standards are fitted with Tamvek's Fit0, and the unknowns
// must come out at the simulator's concentrations.  The same run once more
// with the simulator killed during the standards and started again on the
// same line: after the reconnect the run's method goes to the instrument
// again before Auto continues, and the unknowns come out the same.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QLatin1String>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSet>
#include <QStringLiteral>
#include <QTest>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/ByteStream.h"
#include "core/FileFrame.h"
#include "core/MethodBodyCodec.h"
#include "foundation/MessageTable.h"
#include "mathlib/Tamvek.h"
#include "support/AnalystMethod.h"
#include "support/ScriptedProgram.h"
#include "support/SelfCheckScript.h"
#include "support/SimProcess.h"
#include "support/WholeRunScript.h"

namespace {

// Program time runs 12.5 times faster than real time: the whole run takes
// about two minutes.  Its limits keep their whole length in wall time
// (scripted::LimitsAtWholeLength): a loaded machine delays the run without
// the program taking it for a lost link.
constexpr double kScriptedRunScale = 0.08;

// Rack 1 holds 32 tubes: the standards at vials 1 to 3, the sample blank
// at 4, the unknowns at 5 to 8 (support/WholeRunScript.h).
using wholerun::kFirstUnknownVial;
using wholerun::kSampleBlankVial;
using wholerun::kStandards;
using wholerun::kUnknowns;

// The run to its end, then Save As.
QByteArray RunToTheEnd() {
  return wholerun::SetUp(4) + wholerun::kAutoRun +
         "answer-file out.afd\n"
         "trigger SaveAsItem\n"
         "quit\n";
}

// The run ends when the instrument goes away during the standards; the
// lost link's question is answered Yes (reconnect) and the instrument,
// started again on the same line, is initialised as the analyst does; once
// the connect (and what it sends after it) is over, Auto continues the run.
QByteArray RunThroughReconnect() {
  return wholerun::SetUp(4) + wholerun::kAutoRun +
         "wait-window ASCInitForm\n"
         "click ASCInitForm/btnStart\n"
         "wait-link-free\n"
         "trigger AutoStartBtn\n"
         "wait-run-end\n"
         "answer-file out.afd\n"
         "trigger SaveAsItem\n"
         "quit\n";
}

// The whole self-diagnosis as the analyst works it: the wizard from the
// menu, Next through the basic information and the status checks, every
// item ticked on entering the choice, the module tests (more than an hour
// of program time), the report saved under a name of the wrong extension.
// The module tests have ended once the gas-path page (the last) is shown
// and Next is enabled again.
QByteArray SelfCheckScript() {
  return selfcheck::Script(
      "wait-window SelfForm/lbTest444\n"
      "wait-enabled SelfForm/btnNext\n"
      "click SelfForm/btnNext\n"
      "wait-window SelfForm/mmo\n"
      "answer-file Data/diag.log\n"
      "click SelfForm/btnFinish\n"
      "wait-run-end\n"
      "quit\n");
}

// The self-diagnosis's hour and more passes on the shared clock
// (scripted::SharedClock): program time skips the instrument waits, the
// replies keep their full wait, and the simulator follows every skip.

// ---- A reader of the data file of our own -------------------------------------------

struct Row {
  QString number;
  float signal[3] = {};
  float conc[3] = {};
  bool measured = false;
  int rack = 0, tray = 0, vial = 0;
  int traces = 0;
};

struct DataFile {
  bool ok = false;
  QString error;
  int curveTypes[3] = {};
  int channelConfig = -1;
  QList<Row> lists[4];  // carrier blanks, standards, sample blanks, samples
  QList<bool> excluded;
  int version[3] = {};
};

class LeReader {
 public:
  explicit LeReader(const QByteArray& data) : d_(data) {}
  bool Has(qsizetype n) const { return at_ + n <= d_.size(); }
  template <typename T>
  T Get() {
    T v{};
    if (!Has(sizeof(T))) {
      failed_ = true;
      return v;
    }
    std::memcpy(&v, d_.constData() + at_, sizeof(T));  // the test machine is little-endian
    at_ += sizeof(T);
    return v;
  }
  QByteArray Bytes(qsizetype n) {
    if (!Has(n)) {
      failed_ = true;
      return {};
    }
    const QByteArray b = d_.mid(at_, n);
    at_ += n;
    return b;
  }
  void Skip(qsizetype n) { Bytes(n); }
  void Seek(qsizetype at) { at_ = at; }
  qsizetype At() const { return at_; }
  bool Failed() const { return failed_; }

 private:
  const QByteArray& d_;
  qsizetype at_ = 0;
  bool failed_ = false;
};

// Magic 15, checksum 1, file head 419, method 360, the five lists, the
// version trailer 3 x u16.
DataFile ReadDataFile(const QString& path) {
  DataFile f;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    f.error = QStringLiteral("cannot open");
    return f;
  }
  const QByteArray data = file.readAll();
  if (data.size() < 817 || !data.startsWith("QELTO DATA FILE")) {
    f.error = QStringLiteral("not a data file");
    return f;
  }
  uint8_t sum = 0;
  for (qsizetype i = 16; i < data.size(); ++i) sum = uint8_t(sum + uint8_t(data[i]));
  if (sum != uint8_t(data[15])) {
    f.error = QStringLiteral("checksum");
    return f;
  }
  LeReader r(data);
  r.Seek(data.size() - 6);
  for (int& v : f.version) v = r.Get<uint16_t>();
  r.Seek(15 + 1 + 419);
  const qsizetype method = r.At();
  r.Seek(method + 5);
  for (int& t : f.curveTypes) t = r.Get<int32_t>();
  r.Seek(method + 65);
  f.channelConfig = r.Get<uint16_t>();
  r.Seek(method + 360);
  auto readList = [&r](QList<Row>& rows) {
    const uint32_t n = r.Get<uint32_t>();
    for (uint32_t i = 0; i < n && !r.Failed() && r.Has(465); ++i) {
      const QByteArray record = r.Bytes(465);
      LeReader s(record);
      Row row;
      row.number = QString::fromLatin1(record.left(51).constData());
      s.Seek(102);
      for (float& v : row.signal) v = s.Get<float>();
      s.Seek(126);
      for (float& v : row.conc) v = s.Get<float>();
      s.Seek(430);
      row.measured = s.Get<uint8_t>() != 0;
      s.Seek(435);
      row.rack = s.Get<uint16_t>();
      row.tray = s.Get<uint16_t>();
      row.vial = s.Get<uint16_t>();
      row.traces = int(r.Get<uint32_t>());
      for (int t = 0; t < row.traces && !r.Failed(); ++t) r.Skip(qsizetype(r.Get<uint32_t>()) * 12);
      rows << row;
    }
  };
  readList(f.lists[0]);
  readList(f.lists[1]);
  for (int i = 0; i < f.lists[1].size(); ++i) f.excluded << (r.Get<uint8_t>() != 0);
  readList(f.lists[2]);
  readList(f.lists[3]);
  if (r.Failed() || r.At() != data.size() - 6) {
    f.error = QStringLiteral("the lists do not end at the trailer");
    return f;
  }
  f.ok = true;
  return f;
}

}  // namespace

class tst_ScriptedRun : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;
  int serial_ = 0;

  // The staged program in a folder of its own, with the settings, the
  // method, the simulator's solutions and the script.
  QString MakeFolder(const QString& pty, const QByteArray& script) {
    const QString folder = scripted::MakeFolder(base_.path(), QStringLiteral("run%1").arg(++serial_), pty, script,
                                                wholerun::StandardsSettings());
    WriteMethodFile(folder + QStringLiteral("/method.met"), AnalystMethod());
    return folder;
  }


  // Runs the script in the program against `sim`; `environment` holds
  // NAME=VALUE entries. Only a hang runs into the limit.
  static scripted::Run RunScript(SimProcess& sim, const QString& folder, double scale = kScriptedRunScale,
                                 const QStringList& environment = {}) {
    return scripted::RunProgram(sim, folder, scale, {}, {}, environment, 800000);
  }


  static QStringList SimArguments(const QString& solutions) {
    return {QStringLiteral("--timing=plausible"), QStringLiteral("--seed=7"),
            QStringLiteral("--response=linear"),  QStringLiteral("--baseline=20"),
            QStringLiteral("--gain=100,400,200"),   QStringLiteral("--noise=0.5"),
            QStringLiteral("--readback-ms=1000"), QStringLiteral("--solutions=") + solutions};
  }

 private slots:
  void initTestCase() {
    QVERIFY2(base_.Ready(), "build the Qelto target first");
    QVERIFY(scripted::WriteFile(base_.filePath(QStringLiteral("solutions.txt")), wholerun::Solutions(4)));
  }

  // A line that cannot be carried out ends the program with its error in
  // the log: a widget that is not there, a condition not met in its time
  // (after one that is met at once).
  void failingLineEndsTheProgram_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("no such widget") << QByteArray("wait-window ASCInitForm\nclick ASCInitForm/NoSuchButton\n")
                                    << QStringLiteral("script-error\t2\tclick ASCInitForm/NoSuchButton\tno such object");
    QTest::newRow("condition not met")
        << QByteArray("wait-window ASCInitForm\nwait-until 60000 ASCInitForm/btnStart enabled != 0\n"
                      "wait-until 300 ASCInitForm/btnStart enabled = 0\n")
        << QStringLiteral("script-error\t3\twait-until 300 ASCInitForm/btnStart enabled = 0\t"
                          "after 300 ms ASCInitForm/btnStart enabled is \"1\", not = \"0\"");
  }
  void failingLineEndsTheProgram() {
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kScriptedRunScale, SimArguments(base_.filePath(QStringLiteral("solutions.txt"))));
    QVERIFY(sim.Start());
    const QString folder = MakeFolder(sim.PtyPath(), script);
    const scripted::Run run = RunScript(sim, folder);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.log.size(), 1);
    QCOMPARE(run.log[0], error);
  }

  // The self-diagnosis from the menu with every item ticked ends on the
  // report page, and the report is saved as ".txt" in "Data".
  void wholeSelfCheck() {
    const scripted::SharedClock clock(base_.filePath(QStringLiteral("self-check.clock")));
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), 1.0, selfcheck::SimArguments(clock));
    QVERIFY(sim.Start());
    const QString folder = MakeFolder(sim.PtyPath(), SelfCheckScript());
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    const scripted::Run run = RunScript(sim, folder, 1.0, selfcheck::Environment(clock));
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(run.log.join(u'\n')));
    // The program's time skipped, and the simulator followed.
    QVERIFY(!run.sim.filter(QRegularExpression(QStringLiteral("^OK advance [1-9]\\d*$"))).isEmpty());
    const QStringList saves = run.log.filter(QRegularExpression(QStringLiteral("^save\t")));
    QCOMPARE(saves.size(), 1);
    QVERIFY2(saves[0].endsWith(QStringLiteral("\t") + folder + QStringLiteral("/Data/diag.log")), qPrintable(saves[0]));

    // The report as the wizard's last page built it: 8-bit, CR LF.
    QCOMPARE(QDir(folder + QStringLiteral("/Data")).entryList(QDir::Files), QStringList{QStringLiteral("diag.txt")});
    QFile report(folder + QStringLiteral("/Data/diag.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    const QByteArray rule = "+=====================================================+\r\n";
    QVERIFY(bytes.startsWith(rule));
    QVERIFY(bytes.endsWith("\r\n" + rule));
    for (const char* heading : {"+3.1\tPower supply system \r\n", "+3.2\tLight source system \r\n",
                                "+3.3\tAtomizer system\r\n", "+3.4\tOptical system \r\n",
                                "+3.5\tSignal processing system\r\n", "+3.6\tGas circuit system \r\n"})
      QVERIFY2(bytes.contains(heading), heading);

    // Every module test talked to the instrument: power (35), lamp
    // information (34), heater (18), optical path (179), DAC/ADC (37),
    // valves (127).
    QSet<int> commands;
    for (const QString& line : run.sim)
      if (line.startsWith(QStringLiteral("RX "))) commands << line.mid(3).split(u' ').value(2).toInt(nullptr, 16);
    for (int command : {35, 34, 18, 179, 37, 127}) QVERIFY2(commands.contains(command), qPrintable(QString::number(command)));
  }

  // The result upload with a laboratory database file that is not there:
  // a message naming the file, and no file made in its place.
  void missingLabDatabaseIsReportedNotCreated() {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kScriptedRunScale, {QStringLiteral("--readback-ms=1000")});
    QVERIFY(sim.Start());
    const QString folder = MakeFolder(sim.PtyPath(), "wait-window ASCInitForm\n"
                                                     "click ASCInitForm/btnStart\n"
                                                     "wait-startup\n"
                                                     "trigger ReportBtn\n"
                                                     "click KVReportForm/UploadResultBtn\n"
                                                     "wait-run-end\n"
                                                     "quit\n");
    QFile ini(folder + QStringLiteral("/Qelto.ini"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("[LabDatabase]\r\nFile=lab.db\r\n");
    ini.close();
    const scripted::Run run = RunScript(sim, folder);
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    const QStringList failures = run.log.filter(QStringLiteral("Database connection fail"));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].contains(QStringLiteral("\"") + folder + QStringLiteral("/lab.db\"")), qPrintable(failures[0]));
    QVERIFY2(failures[0].contains(QStringLiteral("does not exist")), qPrintable(failures[0]));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/lab.db")));
  }

  // The simulator is held up for three seconds, 37.5 s of program time, right
  // after it answered the stirring of the first unknown: the push and the
  // whole delay pass without a live point, right after the light path went
  // back from the reference light to the sample light (a loaded machine
  // holds the simulator up like that).  The unknown must still come out at
  // its concentration.
  void wholeRun() {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kScriptedRunScale, SimArguments(base_.filePath(QStringLiteral("solutions.txt"))));
    QVERIFY(sim.Start());
    const QString folder = MakeFolder(sim.PtyPath(), RunToTheEnd());
    const QString firstUnknownIntake =
        QStringLiteral("LIQUID step=sample needle=vial:1,1,%1 ").arg(kFirstUnknownVial);
    bool holdSet = false;
    const scripted::Run run = scripted::RunProgram(
        sim, folder, kScriptedRunScale, {}, {}, scripted::LimitsAtWholeLength(), 800000, [&] {
          if (holdSet) return;
          for (const QString& line : sim.Lines())
            if (line.startsWith(firstUnknownIntake)) holdSet = sim.Control(QStringLiteral("hold 113.1:3000"));
        });
    QVERIFY(holdSet);
    QVERIFY(run.sim.contains(QStringLiteral("HOLD 3000")));
    CheckWholeRun(sim, folder, run);
  }


  // The instrument goes away during the standards and comes back on the
  // same line knowing nothing of the run (a restarted instrument); the lost
  // link's question is answered Yes and Auto continues the run.  The
  // reconnect sends the run's method again before the next intake, and the
  // unknowns come out at their concentrations.
  void wholeRunThroughReconnect() {
    const QString line = base_.filePath(QStringLiteral("reconnect.com1"));
    QStringList arguments = SimArguments(base_.filePath(QStringLiteral("solutions.txt")));
    arguments << QStringLiteral("--link=") + line;
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kScriptedRunScale, arguments);
    QVERIFY(sim.Start());
    std::unique_ptr<SimProcess> again;
    const QString folder = MakeFolder(line, RunThroughReconnect());
    const QString copyPath = folder + QStringLiteral("/QeltoTmp.tmp");
    // The kill: in the acquisition after the one that measured the first
    // standard past the zero standard.
    int peaksAtStandard = -1;
    const scripted::Run run = scripted::RunProgram(
        sim, folder, kScriptedRunScale, {}, {}, scripted::LimitsAtWholeLength(), 800000, [&] {
          if (again) {
            again->Lines();
            return;
          }
          int peaks = 0;
          for (const QString& l : sim.Lines())
            if (l.startsWith(QLatin1String("PEAK "))) ++peaks;
          if (peaksAtStandard < 0) {
            const DataFile copy = ReadDataFile(copyPath);
            int measured = 0;
            for (const Row& row : copy.lists[1]) measured += row.measured ? 1 : 0;
            if (copy.ok && measured >= 2) peaksAtStandard = peaks;
          } else if (peaks > peaksAtStandard) {
            sim.Kill();
            again = std::make_unique<SimProcess>(QStringLiteral(QELTO_SIM_PATH), kScriptedRunScale, arguments);
            if (!again->Start()) again.reset();
          }
        });
    QVERIFY2(again, "the simulator was not started again during the standards");
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(run.log.join(u'\n')));
    // The lost link was asked about, and nothing refused to measure.
    QVERIFY2(!run.log.filter(QString::fromUtf8(MessageTable[57]).left(40)).isEmpty(), qPrintable(run.log.join(u'\n')));

    // The instrument started again got the method (lamp currents, furnace
    // and high voltage, gas flows other than the connect's probe, volumes)
    // before its first intake.
    const QStringList lines = again->Lines();
    QStringList frames;
    for (const QString& l : lines) {
      if (l.startsWith(QLatin1String("LIQUID step=sample"))) break;
      if (l.startsWith(QLatin1String("RX "))) frames << l.mid(3).trimmed();
    }
    QSet<int> commands;
    QSet<QString> gasFrames;
    for (const QString& frame : frames) {
      commands << scripted::CommandOf(frame);
      if (scripted::CommandOf(frame) == 1) gasFrames << frame;
    }
    for (int command : {2, 3, 99})
      QVERIFY2(commands.contains(command), qPrintable(QString::number(command) + u'\n' + frames.join(u'\n')));
    QVERIFY2(gasFrames.size() >= 2, qPrintable(frames.join(u'\n')));

    DataFile file;
    CheckSavedResults(folder, &file);
  }
 private:
  // The saved data file of a whole run: every row measured once, the
  // standards on one straight line per channel, and the unknowns at the
  // simulator's concentrations (within 2 %), as the curve gives them.
  // `firstUnknownTolerance`: the share the first unknown may be off by (the
  // held-up run's, below).
  void CheckSavedResults(const QString& folder, DataFile* out, double firstUnknownTolerance = 0.02) {
    // Written through a temporary file that was renamed: nothing else is
    // left beside it.
    const QStringList outs = QDir(folder).entryList({QStringLiteral("out*")}, QDir::Files);
    QCOMPARE(outs, QStringList{QStringLiteral("out.afd")});

    const DataFile file = ReadDataFile(folder + QStringLiteral("/out.afd"));
    QVERIFY2(file.ok, qPrintable(file.error));
    *out = file;
    QCOMPARE(file.version[0], 3);
    QCOMPARE(file.channelConfig, 6);
    const QList<Row>& blanks = file.lists[0];
    const QList<Row>& standards = file.lists[1];
    const QList<Row>& sampleBlanks = file.lists[2];
    const QList<Row>& samples = file.lists[3];
    QVERIFY(blanks.size() >= 4);
    QCOMPARE(standards.size(), 4);
    QCOMPARE(sampleBlanks.size(), 1);
    QCOMPARE(samples.size(), 4);
    for (const QList<Row>* list : {&blanks, &standards, &sampleBlanks, &samples})
      for (const Row& row : *list) {
        QVERIFY2(row.measured, qPrintable(row.number));
        QCOMPARE(row.traces, 1);
      }
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(standards[i].vial, i);
      QVERIFY(!file.excluded[i]);
      QCOMPARE(samples[i].vial, kFirstUnknownVial + i);
    }
    QCOMPARE(sampleBlanks[0].vial, kSampleBlankVial);

    // Each channel's curve from the standards (concentration against
    // signal), as a straight line.
    for (int c = 0; c < 3; ++c) {
      QVERIFY(file.curveTypes[c] == 0 || file.curveTypes[c] == 1);
      double x[6] = {}, y[6] = {}, coef[4] = {}, resid[6] = {};
      double r = 0;
      for (int i = 0; i < 4; ++i) {
        x[i] = standards[i].signal[c];
        y[i] = standards[i].conc[c];
        QCOMPARE(y[i], double(float(kStandards[i][c])));
      }
      Fit0(2, 0, 4, x, y, coef, r, resid);
      QVERIFY2(r > 0.999, qPrintable(QStringLiteral("channel %1: r = %2").arg(c).arg(r)));
      const double blank = sampleBlanks[0].conc[c];
      for (int i = 0; i < 4; ++i) {
        const double stored = samples[i].conc[c];
        const double truth = kUnknowns[i][c];
        QVERIFY2(std::abs(stored - truth) <= (i == 0 ? firstUnknownTolerance : 0.02) * truth,
                 qPrintable(QStringLiteral("sample %1 channel %2: %3 for %4").arg(i).arg(c).arg(stored).arg(truth)));
        const double curve = coef[0] + coef[1] * samples[i].signal[c] - blank;
        QVERIFY2(std::abs(stored - curve) <= 1e-4 * std::max(1.0, std::abs(curve)),
                 qPrintable(QStringLiteral("sample %1 channel %2: stored %3, curve %4").arg(i).arg(c).arg(stored).arg(curve)));
      }
    }
  }

  void CheckWholeRun(SimProcess& sim, const QString& folder, const scripted::Run& run) {
    // The program ended by itself after the script; the boxes were the
    // expected ones and no other (no unsaved-results question at the end:
    // the save set the saved flag).
    QCOMPARE(run.exitCode, 0);
    const QStringList expected = {
        QStringLiteral("open\t") + folder + QStringLiteral("/method.met"),
        QStringLiteral("message\t36\tApply the new settings?"),
        QStringLiteral("message\t52\tFlame has not been ignited, continue measuring or not!"),
        QStringLiteral("save\t1\t") + folder + QStringLiteral("/out.afd"),
        QStringLiteral("message\t33\tExit Corvane system or not?"),
        QStringLiteral("message\t36\tWash before exit?\\nWithout the washing (No) the gas, the high voltage and the lamps stay on."),
    };
    QVERIFY2(run.log == expected, qPrintable(run.log.join(u'\n')));

    // The hold makes the instrument push about 3 s late: the first unknown's
    // peak then starts some 250 points into its 750-point reading, and the
    // smoothing's lag of about 2 s leaves 1 to 2 % of its tail outside the
    // reading, more when a loaded machine adds to the hold. A reading that
    // missed the peak or took the hold's silence as its base is far off.
    DataFile file;
    CheckSavedResults(folder, &file, 0.035);
    if (QTest::currentTestFailed()) return;
    const QList<Row>& blanks = file.lists[0];

    // The simulator's intakes: the carrier liquid for the carrier blanks
    // and the zero standard, then each row from its own vial in run order;
    // every command answered.
    static const QRegularExpression intake(QStringLiteral("^LIQUID step=sample needle=(\\S+)"));
    QStringList needles;
    for (const QString& line : run.sim) {
      const QRegularExpressionMatch m = intake.match(line);
      if (m.hasMatch()) needles << m.captured(1);
      QVERIFY2(!line.startsWith(QLatin1String("NOSOLUTION")) && !line.startsWith(QLatin1String("RXBAD")) &&
                   !line.startsWith(QLatin1String("DROP")),
               qPrintable(line));
    }
    QStringList vials;
    int carrier = 0;
    for (const QString& n : needles) {
      if (n.startsWith(QLatin1String("carrier:")))
        ++carrier;
      else
        vials << n;
    }
    QVERIFY2(carrier == blanks.size() + 1, qPrintable(needles.join(u' ')));
    QStringList expectedVials;
    for (int v = 1; v <= kFirstUnknownVial + 3; ++v) expectedVials << QStringLiteral("vial:1,1,%1").arg(v);
    QCOMPARE(vials, expectedVials);
    // The standards come before the interval carrier blank and the sample
    // blank after it.
    const int lastStandard = int(needles.indexOf(QStringLiteral("vial:1,1,3")));
    const int sampleBlank = int(needles.indexOf(QStringLiteral("vial:1,1,%1").arg(kSampleBlankVial)));
    QVERIFY(lastStandard >= 5);
    QVERIFY(needles.mid(lastStandard + 1, sampleBlank - lastStandard - 1).contains(QStringLiteral("carrier:1")));

    // The carrier blanks, all of one carrier liquid: the four before the
    // standards (the first three are never judged stable, the fourth agrees
    // with the third within the blank limit) and one after them, which
    // agrees with the last one before; their signals agree within the
    // simulator's noise, before the standards and after them.
    int blanksBefore = 0;
    while (blanksBefore < needles.size() && needles[blanksBefore].startsWith(QLatin1String("carrier:"))) ++blanksBefore;
    blanksBefore -= 1;  // the zero standard is the carrier liquid too
    QCOMPARE(blanksBefore, 4);
    QCOMPARE(blanks.size(), blanksBefore + 1);
    for (int c = 0; c < 3; ++c) {
      double mean = 0;
      for (int i = 0; i < blanksBefore; ++i) mean += blanks[i].signal[c];
      mean /= blanksBefore;
      QVERIFY(mean > 0);
      for (int i = 0; i < blanks.size(); ++i)
        QVERIFY2(std::abs(blanks[i].signal[c] - mean) <= 0.02 * mean,
                 qPrintable(QStringLiteral("carrier blank %1 channel %2: %3, mean before the standards %4")
                                .arg(i).arg(c).arg(blanks[i].signal[c]).arg(mean)));
    }

    static const QRegularExpression stats(QStringLiteral("^STATS rx=(\\d+) bad=(\\d+) replies=(\\d+)"));
    const QRegularExpressionMatch m = stats.match(sim.Query(QStringLiteral("stats"), QStringLiteral("STATS")));
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(2), QStringLiteral("0"));
    QCOMPARE(m.captured(3), m.captured(1));
  }
};

QTEST_MAIN(tst_ScriptedRun)
#include "tst_ScriptedRun.moc"
