// A whole measurement in the real program against the instrument simulator
// (the run of tst_ScriptedRun: method, Apply, standards, a sample blank,
// samples, Auto), then every file the analyst writes from it: the data file,
// the method, the calibration curve, the printed report (PDF) and the result
// export, with the emergency copy taken once the run has ended and the
// settings file the program leaves at exit.  Each is compared with its copy
// recorded in tests/fixtures/written/run/, as far as the run is the same
// from one time to the next (see "What varies" below).
//
// The program runs on the standing wall clock (support/FixedWallClock.c,
// preloaded), so the dates it stamps are the same in every run.  The
// simulator sends no noise.  Besides the measured numbers, what the
// comparison leaves out is of the test's own making: the test's temporary
// folder in the headers' file names (support/WrittenFiles.h) and in the
// settings, and the simulator's pseudo-terminal in the settings' port line.
//
// To record the copies again: scripts/record-written (QELTO_RECORD_WRITTEN=1).
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QtEndian>

#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "foundation/Constants.h"

#include "support/AnalystMethod.h"
#include "support/ExportReadBack.h"
#include "support/FileBytes.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"
#include "support/ToolOutput.h"
#include "support/WholeRunScript.h"
#include "support/WrittenFiles.h"

namespace {

// Program time runs 12.5 times faster than real time, as in tst_ScriptedRun;
// with two samples the whole run takes about a minute.
constexpr double kWrittenRunScale = 0.08;

// After the run of support/WholeRunScript.h with two unknowns, the files;
// the emergency copy is taken between the end of the run and the first
// save (the test answers "captured" once it has it).
const char kWrittenRunFiles[] = R"(report AutoStartBtn enabled
wait-file captured
answer-file out.afd
trigger SaveAsItem
answer-file out.met
trigger SaveMethodItem
trigger StdBtn
answer-file out.afdc
trigger SaveBtn
trigger ReportBtn
click KVReportForm/NewPrintButton
wait-window TVtPrintDlgEx
click TVtPrintDlgEx/OKBtn
wait-run-end
answer-file results.odt
click KVReportForm/ExportDataBtn
wait-run-end
quit
)";

// ---- What varies from run to run ----------------------------------------------------
//
// The readings do: the simulator streams its live points on its own clock,
// and where a peak falls between two points, and which points a reading and
// its stored trace take, follow from how the two processes were scheduled
// (a millisecond or two either way at this time scale).  The signals, the
// concentrations computed from them and the traces' points differ in their
// last bits from run to run, and with them every file that holds them.  The
// method and the settings hold none and are compared whole; the data,
// emergency and curve files are compared with exactly the measured numbers
// masked, so their frame, header, method section, lists, row names, numbers,
// positions, flags, the standards' entered concentrations and the trace and
// point counts are still checked byte for byte.  The printed report and the
// export carry the measured numbers in compressed streams: they are compared
// as text (the report through pdftotext, the export's paragraphs and cells),
// every decimal number masked; their bytes are compared by
// shell_tst_WrittenFiles, whose readings are fixed.

// Fields of the 465-byte row record that hold measured numbers: IF and RefIF
// (102..125), Conc (126..137, but a standard's is the entered one), SD and
// RSD (150..173) and the readings (186..425).
struct WrittenRunField {
  int at;
  int size;
  bool standards;  // masked in the standards' rows too
};
constexpr WrittenRunField kWrittenRunMeasuredFields[] = {
    {102, 24, true}, {126, 12, false}, {150, 24, true}, {186, 240, true}};

// Masks the measured numbers of one list (u32 count, entries: record, u32
// trace count, traces of u32 point count and 12-byte points) from `at`;
// the offset after the list, or -1 when the list runs past the end.
qsizetype MaskMeasuredList(QByteArray& file, qsizetype at, bool standards, qsizetype* rows = nullptr) {
  auto u32 = [&](qsizetype where) -> qint64 {
    if (where + 4 > file.size()) return -1;
    return qFromLittleEndian<quint32>(file.constData() + where);
  };
  const qint64 count = u32(at);
  if (count < 0) return -1;
  at += 4;
  for (qint64 row = 0; row < count; ++row) {
    if (at + 465 + 4 > file.size()) return -1;
    for (const WrittenRunField& field : kWrittenRunMeasuredFields)
      if (!standards || field.standards) file.replace(at + field.at, field.size, QByteArray(field.size, '\0'));
    at += 465;
    const qint64 traces = u32(at);
    at += 4;
    for (qint64 t = 0; t < traces; ++t) {
      const qint64 points = u32(at);
      if (points < 0 || at + 4 + points * 12 > file.size()) return -1;
      at += 4;
      file.replace(at, points * 12, QByteArray(points * 12, '\0'));
      at += points * 12;
    }
  }
  if (rows) *rows = count;
  return at;
}

// The data or emergency file (`curve` false: header, method section, the
// four lists with the standards' fit flags after theirs) or the curve file
// (`curve` true: header, 73 bytes of curve kind, channels and parameters,
// the standards, their fit flags) with the measured numbers masked and the
// checksum computed again; unchanged (and so different from the recorded
// copy) when its checksum is wrong or its lists do not end at the trailer.
QByteArray WithMeasuredNumbersMasked(QByteArray file, bool curve) {
  const qsizetype magic = static_cast<qsizetype>(qstrlen(DataFileMagic));
  if (!file.startsWith(DataFileMagic) || file.size() < magic + 1 + FILE_HEAD::kSize ||
      static_cast<uint8_t>(file[magic]) != FileFrame::Checksum(file.mid(magic + 1)))
    return file;
  const QByteArray original = file;
  qsizetype at = magic + 1 + FILE_HEAD::kSize + (curve ? 73 : DataFileCodec::kMethodSectionSize);
  qsizetype standards = 0;
  if (!curve) at = MaskMeasuredList(file, at, false);
  if (at >= 0) at = MaskMeasuredList(file, at, true, &standards);
  if (at >= 0) at += standards;
  if (!curve) {
    if (at >= 0) at = MaskMeasuredList(file, at, false);
    if (at >= 0) at = MaskMeasuredList(file, at, false);
  }
  if (at != file.size() - FileFrame::kTrailerSize) return original;
  file[magic] = static_cast<char>(FileFrame::Checksum(file.mid(magic + 1)));
  return file;
}

// A text with every decimal number and its sign ("309.54", "-0.0123", also
// a date's "2024.01") as "#": the measured numbers printed with their
// decimals (an intercept near 0 may change its sign from run to run).
QByteArray WithDecimalsMasked(QString text) {
  static const QRegularExpression decimal(QStringLiteral("[-+]?\\d+\\.\\d+"));
  text.replace(decimal, QStringLiteral("#"));
  return text.toUtf8();
}

// The report's text in drawing order, one line per text line.  A line of
// nothing but a whole number is a tick label of a calibration plot's axis,
// whose tidy steps follow the largest measured signal: masked too.
QByteArray WrittenReportText(const QString& pdf) {
  static const QRegularExpression tick(QStringLiteral("^-?\\d+$"), QRegularExpression::MultilineOption);
  QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
  text.replace(tick, QStringLiteral("#"));
  return WithDecimalsMasked(text);
}

// The export's paragraphs, then its table's rows (cells joined by TABs).
QByteArray WrittenExportText(const QString& odt) {
  const OdtDocument doc = ReadOdt(odt);
  QStringList lines;
  for (const OdtText& paragraph : doc.paragraphs) lines << paragraph.text;
  for (const QList<OdtText>& row : doc.tableRows) {
    QStringList cells;
    for (const OdtText& cell : row) cells << cell.text;
    lines << cells.join(u'\t');
  }
  return WithDecimalsMasked(lines.join(u'\n') + u'\n');
}

// One file the run writes: its name in the program's folder, the name of
// its recorded copy and how it is compared.
enum class WrittenRunCheck { Whole, Settings, MeasuredMasked, CurveMeasuredMasked, ReportText, ExportText };
struct WrittenRunFile {
  QString written;
  QString recorded;
  WrittenRunCheck check;
};

}  // namespace

class tst_WrittenRun : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() {
    QVERIFY2(base_.Ready(), "build the Qelto target first");
    QVERIFY2(QFile::exists(QStringLiteral(QELTO_FIXED_WALL_CLOCK_LIB)), "build qelto_fixed_wall_clock first");
    QVERIFY(scripted::WriteFile(base_.filePath(QStringLiteral("solutions.txt")), wholerun::Solutions(2)));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QFAIL("pdftotext is needed (poppler-utils, scripts/setup)");
  }

  void sameBytesAsRecorded() {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kWrittenRunScale,
                   {QStringLiteral("--timing=plausible"), QStringLiteral("--response=linear"),
                    QStringLiteral("--baseline=20"), QStringLiteral("--gain=100,400,200"),
                    QStringLiteral("--readback-ms=1000"),
                    QStringLiteral("--solutions=") + base_.filePath(QStringLiteral("solutions.txt"))});
    QVERIFY(sim.Start());
    const QString folder =
        scripted::MakeFolder(base_.path(), QStringLiteral("run"), sim.PtyPath(),
                             wholerun::SetUp(2) + wholerun::kAutoRun + kWrittenRunFiles, wholerun::StandardsSettings());
    QVERIFY(WriteMethodFile(folder + QStringLiteral("/method.met"), AnalystMethod()));
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));

    QByteArray emergency;
    const QString log = folder + QStringLiteral("/presenter.log");
    const auto capture = [&] {
      if (QFile::exists(folder + QStringLiteral("/captured"))) return;
      if (!ReadAll(log).contains("report\tAutoStartBtn\tenabled\t")) return;
      emergency = ReadAll(folder + QStringLiteral("/QeltoTmp.tmp"));
      scripted::WriteFile(folder + QStringLiteral("/captured"), "");
    };
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    asan += (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0");
    const QStringList environment = QStringList{
        QStringLiteral("LD_PRELOAD=" QELTO_FIXED_WALL_CLOCK_LIB),
        QStringLiteral("QELTO_FIXED_WALL_CLOCK=%1").arg(WrittenFiles::kFixedWallClock),
        QStringLiteral("TZ=UTC"),
        // Qt lays out the PDF's fonts and the document's styles in hash
        // order: a fixed seed keeps that order from run to run.
        QStringLiteral("QT_HASH_SEED=0"),
        QStringLiteral("QELTO_PRINT_PDF=") + folder + QStringLiteral("/report.pdf"),
        QStringLiteral("ASAN_OPTIONS=") + asan,
    } + scripted::LimitsAtWholeLength();
    const scripted::Run run = scripted::RunProgram(sim, folder, kWrittenRunScale, {}, {}, environment, 800000, capture);
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(run.log.join(u'\n')));
    QVERIFY2(!emergency.isEmpty(), "no emergency copy after the run");

    const QByteArray placeholder = "/qelto-run";
    auto settings = [&](QByteArray ini) {
      ini.replace(QFile::encodeName(sim.PtyPath()), "/dev/pts/sim");
      ini.replace(QFile::encodeName(folder), placeholder);
      return ini;
    };
    const QList<WrittenRunFile> files = {
        {QStringLiteral("out.met"), QStringLiteral("run/method.met"), WrittenRunCheck::Whole},
        {QStringLiteral("Qelto.ini"), QStringLiteral("run/Qelto.ini"), WrittenRunCheck::Settings},
        {QStringLiteral("out.afd"), QStringLiteral("run/data-masked.afd"), WrittenRunCheck::MeasuredMasked},
        {QStringLiteral("QeltoTmp.tmp"), QStringLiteral("run/QeltoTmp-masked.tmp"), WrittenRunCheck::MeasuredMasked},
        {QStringLiteral("out.afdc"), QStringLiteral("run/curve-masked.afdc"), WrittenRunCheck::CurveMeasuredMasked},
        {QStringLiteral("report.pdf"), QStringLiteral("run/report-masked.txt"), WrittenRunCheck::ReportText},
        {QStringLiteral("results.odt"), QStringLiteral("run/results-masked.txt"), WrittenRunCheck::ExportText},
    };
    QStringList faults;
    for (const WrittenRunFile& file : files) {
      const QString path = folder + QLatin1Char('/') + file.written;
      QByteArray bytes = file.written == QLatin1String("QeltoTmp.tmp") ? emergency : ReadAll(path);
      if (bytes.isEmpty()) {
        faults << QStringLiteral("%1 was not written").arg(path);
        continue;
      }
      switch (file.check) {
        case WrittenRunCheck::ReportText: bytes = WrittenReportText(path); break;
        case WrittenRunCheck::ExportText: bytes = WrittenExportText(path); break;
        case WrittenRunCheck::Settings: bytes = settings(bytes); break;
        case WrittenRunCheck::Whole: bytes = WrittenFiles::WithFolderNamed(bytes, folder, placeholder); break;
        case WrittenRunCheck::MeasuredMasked:
        case WrittenRunCheck::CurveMeasuredMasked:
          bytes = WithMeasuredNumbersMasked(WrittenFiles::WithFolderNamed(bytes, folder, placeholder),
                                            file.check == WrittenRunCheck::CurveMeasuredMasked);
          break;
      }
      const QString fault = WrittenFiles::Compare(file.recorded, bytes, path);
      if (!fault.isEmpty()) faults << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    if (WrittenFiles::Recording()) QSKIP("recorded copies written");
  }
};

QTEST_MAIN(tst_WrittenRun)
#include "tst_WrittenRun.moc"
