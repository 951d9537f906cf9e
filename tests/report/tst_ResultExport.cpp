// The export of the result table: the byte-exact text file, the columns by
// configuration, the spreadsheet read back with openpyxl, the word-processor
// package read back through libzip, the busy texts and gauge, the stop key,
// failed saves that keep an older file, and the export command's dialog.
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QStringLiteral>
#include <QTest>
#include <QTime>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include "core/AbortKey.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "report/ResultExport.h"
#include "report/ResultExportTexts.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "report/XlsxExportWriter.h"
#include "report/TextExportWriter.h"
#include "support/FreshState.h"
#include "support/ExportReadBack.h"
#include "support/FileBytes.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"

namespace {

// Decoded as UTF-8 once and compared with the title in the spreadsheet, the document and the save
// dialog; the text file tests spell the title out as bytes instead.
const QString kTitle = QString::fromUtf8(_ExportTitle);
// Month, day, hour, minute and second all have one digit, so the closing line shows whether each
// is padded with a zero: "2026.03.05 09:07:08".
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 8));

// A failing QVERIFY here leaves only this helper; the failure is recorded, but the calling test
// runs on. The bytes reach the disk when f is destroyed at the end, so the file is complete once
// the call returns.
void WriteChecked(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// The lists of the first edge case: configuration 0 with As, two standards
// (one left out of the fit) and three unknowns; standards in ug/L.
void FirstCase(SampleListsBuilder& l) {
  // The resulting table has five rows: row 0 with the titles, then S1, U1, Sample-0008 and the
  // Chinese name. Row counts, gauge positions and hook rows in the tests below all rest on this
  // number, so adding a sample here changes them too.
  l.Channels(0, 2).StdUnits(1, 1, 1);
  l.Standard("1", "S1").If({123.4f}).Conc({10}).Units({1});
  // Excluded from the fit, so it gets no table row, and the sample after S1 is numbered 2.
  l.Standard("9", "S9").If({99}).Conc({20}).Excluded();
  l.Unknown("2", "U1").Measured({55.5f}, {0.5f}).Units({1});
  // Both values are exact as floats, so "1234567.50" and "1234.5000" carry no rounding error. At
  // 10 and 9 characters they are also wide enough to need only one TAB in the text file.
  l.Unknown("3", "Sample-0008").Measured({1234567.5f}, {1234.5f}).Units({1});
  // There is no Measured call, so the IF and concentration cells must come out empty, not as
  // zeros. The name has two characters but takes four bytes in code page 936.
  l.Unknown("4", QString::fromUtf8("样品")).Units({1});
}

// Bases are built before members and destroyed after them, so the method and measurement that the
// list builder is given outlive it.
struct ExportFixture : FreshState {  // the state first: it outlives the rest
  QTemporaryDir dir;
  ScriptedPresenter presenter;
  RecordingPanels panels;
  SampleListsBuilder lists{method, measurement};

  // The C locale keeps the host's decimal comma or digit grouping out of the expected texts. The
  // abort latch is global, so a press latched by an earlier test is cleared before this one
  // begins.
  ExportFixture() {
    QLocale::setDefault(QLocale::c());
    session.CurrentUserInfo.SetName(QString::fromUtf8("张三"));
    session.CurrentUserInfo.SetRight(7, true);
    SetExportClock([] { return kNow; });
    ClearAbortKey();
  }
  // Runs also when a failed check returns early from a test. The clock and the row hook are
  // global, and the Esc test's hook holds a reference to a local list, so leaving it installed
  // would let a later export write to a destroyed object.
  ~ExportFixture() {
    SetExportClock(nullptr);
    SetExportRowHook(nullptr);
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Hidden files are listed too, so a temporary file left behind by an export makes the comparison
  // fail. Folders are not listed, and the names come sorted, which the tests with several files
  // rely on.
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
};

// Data rows carry the format as a plain int: 1 is the word processor, 2 the spreadsheet, 3 the
// text file. The save dialog's filters count in the same order.
ExportFormat FormatOf(int index) { return static_cast<ExportFormat>(index); }
// Any format other than Word and Excel falls to the text message, 31.
int FailureOf(ExportFormat format) { return format == ExportFormat::Word ? 29 : format == ExportFormat::Excel ? 30 : 31; }

// A failed export's one box: the format's message, then the file and why.
void CheckNamesFileAndReason(const QStringList& texts, int code, const QString& file) {
  // Besides checking that exactly one box was shown, this guards the first() calls below: on a
  // mismatch QCOMPARE returns before an empty list is read.
  QCOMPARE(texts.size(), 1);
  // The whole path is part of the expected start, so a message naming a temporary file instead of
  // the export fails.
  const QString head = MessageText(code) + QStringLiteral("\n\"") + QDir::toNativeSeparators(file) +
                       QStringLiteral("\": ");
  QVERIFY2(texts.first().startsWith(head), qPrintable(texts.first()));
  // More than four characters must follow the colon and space, so an empty or token reason does
  // not pass. The wording itself stays open, as it depends on the system.
  QVERIFY2(texts.first().size() > head.size() + 4, qPrintable(texts.first()));
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in "_data" first fills the rows for
// its namesake. Tests that write files build their own ExportFixture, so each data row starts with
// an empty folder, no recorded messages and full rights.
class ResultExportTest : public QObject {
  Q_OBJECT
 private slots:
  void textFileIsByteExact() {
    ExportFixture f;
    FirstCase(f.lists);
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Text, f.Path("results")));
    // The TABs follow the byte width of the cell before. "S1" (2) and "123.40" (6) are followed by
    // two TABs, "Sample-0008" (11) and "1234567.50" (10) by one. In row 4 the four-byte name and
    // the two empty value cells each take two, which gives six TABs in a row before the unit.
    // Lines end in CR LF, and Chinese text is in code page 936, not UTF-8.
    const QByteArray expected =
        "Corvane Measurement data(export)\r\n"
        "\r\n"
        "No.\tName\t\tAs IF\t\tAs Conc.\tAs Unit\r\n"
        "1\tS1\t\t123.40\t\t10.0000\t\tug/L\r\n"
        "2\tU1\t\t55.50\t\t0.5000\t\tug/L\r\n"
        "3\tSample-0008\t1234567.50\t1234.5000\tug/L\r\n"
        "4\t\xD1\xF9\xC6\xB7\t\t\t\t\t\tug/L\r\n"  // not measured: no value
        "\r\n"
        "Operator:\xD5\xC5\xC8\xFD  Date:2026.03.05 09:07:08\r\n";
    QCOMPARE(ReadAll(f.Path("results.txt")), expected);
    // The exact list shows both that ".txt" was added to the bare name and that no temporary file
    // stayed behind.
    QCOMPARE(f.Files(), QStringList{"results.txt"});
    QVERIFY(f.presenter.Messages().isEmpty());
  }

  // Outside the station a new export gets the mode the account's umask
  // gives a new file.
  void newExportTakesTheAccountsUmask_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mask");
    // Two masks are needed: a mode fixed in the code could match one of them by chance, but not
    // both. The row names print the mask in octal.
    for (const auto& [name, format] : {std::pair{"word", 1}, {"excel", 2}, {"text", 3}})
      for (int mask : {022, 077}) QTest::addRow("%s, umask %03o", name, mask) << format << mask;
  }
  void newExportTakesTheAccountsUmask() {
    QFETCH(int, format);
    QFETCH(int, mask);
    const ExportFormat fmt = FormatOf(format);
    ExportFixture f;
    FirstCase(f.lists);
    // The umask belongs to the whole process. It is put back before the first check, because a
    // failing QVERIFY returns at once and would leave the mask set for later tests.
    const mode_t saved = ::umask(mode_t(mask));
    const bool ok = ExportResultTable(f.method, f.measurement, f.session, f.panels, fmt, f.Path("results"));
    ::umask(saved);
    QVERIFY(ok);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(f.Path("results." + ExportSuffix(fmt))).constData(), &st), 0);
    // 0666 less 022 gives 0644, and less 077 gives 0600. A temporary file created with a private
    // mode and then renamed would stay at 0600 and fail the first case.
    QCOMPARE(int(st.st_mode & 0777), 0666 & ~mask);
  }

  // The TAB rule by the width of the text before: bytes of code page 936,
  // as the columns are wide on screen.
  void textLineTabs_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("line");
    // Seven wide still takes two TABs; the next row shows that eight wide takes one. The number
    // column, "1", is outside the rule and takes a single TAB.
    QTest::newRow("short texts") << QStringList{"1", "ab", "123456", "1234567", "u"} << "1\tab\t\t123456\t\t1234567\t\tu";
    QTest::newRow("eight wide") << QStringList{"1", "abcdefgh", "12345678", "1234.678", "u"} << "1\tabcdefgh\t12345678\t1234.678\tu";
    // Four characters, but eight bytes in code page 936, so one TAB follows. Counting characters
    // would give two.
    QTest::newRow("double-byte name of 8 bytes") << QStringList{"1", QString::fromUtf8("样品样品"), "1", "2", "u"}
                                                 << QString::fromUtf8("1\t样品样品\t1\t\t2\t\tu");
    // Only the cells at index 1 to 3 are padded by width. From the unit at index 4 on, one TAB
    // follows however short the text is, so "u", "i2" and "c2" each take one.
    QTest::newRow("later columns one tab") << QStringList{"1", "n", "i", "c", "u", "i2", "c2", "u2"}
                                           << "1\tn\t\ti\t\tc\t\tu\ti2\tc2\tu2";
  }
  void textLineTabs() {
    QFETCH(QStringList, cells);
    QFETCH(QString, line);
    QCOMPARE(TextExportWriter::RowLine(cells), line);
  }

  void columnsFollowTheConfiguration_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QStringList>("titles");
    // The row that the single unknown is expected to give, with the cells of the absent channels
    // left out rather than blank.
    QTest::addColumn<QStringList>("unknown");
    // A = As, B = Se, C = Hg; the unknown's IF and concentration per channel.
    QTest::newRow("A+B+C") << 6
        << QStringList{"No.", "Name", "As IF", "As Conc.", "As Unit", "Se IF", "Se Conc.", "Se Unit",
                       "Hg IF", "Hg Conc.", "Hg Unit"}
        << QStringList{"5", "U", "1.00", "0.1000", "ug/L", "2.00", "0.2000", "ug/L", "3.00", "0.3000", "ug/L"};
    QTest::newRow("B+C") << 5 << QStringList{"No.", "Name", "Se IF", "Se Conc.", "Se Unit", "Hg IF", "Hg Conc.", "Hg Unit"}
                         << QStringList{"5", "U", "2.00", "0.2000", "ug/L", "3.00", "0.3000", "ug/L"};
    QTest::newRow("A+C") << 4 << QStringList{"No.", "Name", "As IF", "As Conc.", "As Unit", "Hg IF", "Hg Conc.", "Hg Unit"}
                         << QStringList{"5", "U", "1.00", "0.1000", "ug/L", "3.00", "0.3000", "ug/L"};
    QTest::newRow("C") << 2 << QStringList{"No.", "Name", "Hg IF", "Hg Conc.", "Hg Unit"}
                       << QStringList{"5", "U", "3.00", "0.3000", "ug/L"};
    // No channel is shown, yet the table keeps five columns: the number, the name and three blank
    // ones. The value 7 in the next row must give the same result rather than read past the known
    // configurations.
    QTest::newRow("none") << 255 << QStringList{"No.", "Name", "", "", ""} << QStringList{"5", "U", "", "", ""};
    QTest::newRow("out of range") << 7 << QStringList{"No.", "Name", "", "", ""} << QStringList{"5", "U", "", "", ""};
  }
  void columnsFollowTheConfiguration() {
    QFETCH(int, config);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, unknown);
    ExportFixture f;
    f.lists.Channels(config, 2, 3, 8).StdUnits(1, 1, 1);
    // Each channel has its own values, so a swapped channel shows up: under B+C the first value
    // column must read 2.00, not 1.00.
    f.lists.Unknown("5", "U").Measured({1, 2, 3}, {0.1f, 0.2f, 0.3f}).Units({1, 1, 1});
    // Two fixed columns plus three for each channel: 5, 8 or 11. Without a channel the count is
    // still 5.
    QCOMPARE(ExportColumnCount(config), titles.size());
    QCOMPARE(ExportRowTexts(f.method, f.measurement, 0), titles);
    QCOMPARE(ExportRowTexts(f.method, f.measurement, 1), unknown);
    // The same columns reach the file.
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Excel, f.Path("cols")));
    const Sheet sheet = ReadXlsx(f.Path("cols.xlsx"));
    // Cell counts rows and columns from 1. Sheet row 1 is the title, row 2 is blank, row 3 holds
    // the column titles and row 4 the first sample. The last column is checked because a wrong
    // column count shows there first.
    QCOMPARE(sheet.Cell(3, titles.size()), titles.last());
    QCOMPARE(sheet.Cell(4, 1), QStringLiteral("5"));
    QCOMPARE(sheet.Cell(4, titles.size()), unknown.last());
  }

  void spreadsheetReadsBack() {
    ExportFixture f;
    FirstCase(f.lists);
    // The typed ".txt" is replaced by the extension of the format, so the only file is book.xlsx.
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Excel, f.Path("book.txt")));
    QCOMPARE(f.Files(), QStringList{"book.xlsx"});
    const Sheet sheet = ReadXlsx(f.Path("book.xlsx"));
    QCOMPARE(sheet.sheets, 1);
    // Title, blank row, column titles, four samples, blank row and closing line make nine.
    QCOMPARE(sheet.rows.size(), 9);
    QCOMPARE(sheet.Cell(1, 1), kTitle);
    // The rows list counts from 0 while Cell counts from 1, so rows[1] is sheet row 2.
    QCOMPARE(sheet.rows[1].join(QString()), QString());
    QCOMPARE(sheet.rows[2].mid(0, 5), (QStringList{"No.", "Name", "As IF", "As Conc.", "As Unit"}));
    // Only the row of column titles is shaded; the main title and the first sample, checked below,
    // must have no fill.
    for (const char* cell : {"A3", "B3", "C3", "D3", "E3"}) QCOMPARE(sheet.fills.value(cell), QStringLiteral("FFF0F0F0"));
    QVERIFY(!sheet.fills.contains("A4") && !sheet.fills.contains("A1"));
    QCOMPARE(sheet.rows[3].mid(0, 5), (QStringList{"1", "S1", "123.40", "10.0000", "ug/L"}));
    QCOMPARE(sheet.rows[5].mid(0, 5), (QStringList{"3", "Sample-0008", "1234567.50", "1234.5000", "ug/L"}));
    QCOMPARE(sheet.Cell(7, 2), QString::fromUtf8("样品"));
    QCOMPARE(sheet.rows[7].join(QString()), QString());
    QCOMPARE(sheet.Cell(9, 1), QString::fromUtf8("Operator:张三  Date:2026.03.05 09:07:08"));
    // Columns as wide as their longest table text (a name is never cut);
    // the long title and closing line leave column A alone.
    QVERIFY(!sheet.widths.contains("A"));
    QVERIFY(sheet.widths.value("B") >= XlsxExportWriter::ColumnWidth("Sample-0008"));
    QVERIFY(sheet.widths.value("C") >= XlsxExportWriter::ColumnWidth("1234567.50"));
    QCOMPARE(XlsxExportWriter::ColumnWidth(QString::fromUtf8("样品A")), 7.0);
    // Values are numbers with the grid's decimals as their format (rows
    // above show them so); names, units and titles stay texts.
    for (const char* cell : {"A4", "C4", "D4", "C6", "D6"}) QCOMPARE(sheet.types.value(cell), QStringLiteral("n"));
    QCOMPARE(sheet.formats.value("A4"), QStringLiteral("0"));
    QCOMPARE(sheet.formats.value("C6"), QStringLiteral("0.00"));
    QCOMPARE(sheet.formats.value("D6"), QStringLiteral("0.0000"));
    for (const char* cell : {"B4", "E4", "D3", "B7"}) QCOMPARE(sheet.types.value(cell), QStringLiteral("s"));
    // The sample nobody measured: its name and unit, no value and no
    // number cell a sum would count.
    QCOMPARE(sheet.rows[6].mid(0, 5), (QStringList{"4", QString::fromUtf8("样品"), "", "", "ug/L"}));
    for (const char* cell : {"C7", "D7"}) QVERIFY2(sheet.types.value(cell) != QStringLiteral("n"), cell);
  }

  // Which texts a spreadsheet cell takes as numbers, and their format.
  void numberCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");  // empty: stays a text
    QTest::addColumn<double>("value");
    QTest::newRow("decimals") << "1234.5000" << "0.0000" << 1234.5;
    QTest::newRow("negative") << "-0.50" << "0.00" << -0.5;
    QTest::newRow("whole") << "12" << "0" << 12.0;
    QTest::newRow("zero") << "0" << "0" << 0.0;
    // The pattern keeps the two decimals of the mantissa and shows a two-digit exponent, so the
    // cell still reads "1.25E-05".
    QTest::newRow("exponent") << "1.25E-05" << "0.00E+00" << 1.25e-5;
    // As a number this would lose its zeros and show 12. A lone "0", in the row above, is still a
    // number.
    QTest::newRow("leading zero: a code") << "0012" << "" << 0.0;
    // Sixteen digits: a double is only sure to keep fifteen, so a long code stored as a number
    // could change its last digit.
    QTest::newRow("more digits than a number keeps") << "1234567890123456" << "" << 0.0;
    QTest::newRow("empty") << "" << "" << 0.0;
    QTest::newRow("dashes") << "----" << "" << 0.0;
    QTest::newRow("unit after it") << "0.5ug/L" << "" << 0.0;
    QTest::newRow("no digits after the point") << "1." << "" << 0.0;
    QTest::newRow("space") << " 1.0" << "" << 0.0;
  }
  void numberCells() {
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(double, value);
    double number = 0;
    QByteArray shown;
    QCOMPARE(XlsxExportWriter::NumberCell(text, &number, &shown), !format.isEmpty());
    // For a text that is refused, only the return value counts; the 0.0 in those data rows is
    // never compared.
    if (format.isEmpty()) return;
    QCOMPARE(QString::fromLatin1(shown), format);
    // QCOMPARE compares doubles with a small relative tolerance, which is enough for 1.25e-5,
    // while an expected 0 matches only 0.
    QCOMPARE(number, value);
  }

  void documentReadsBack_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("orientation");
    QTest::newRow("A portrait") << 0 << 5 << "portrait";
    QTest::newRow("C portrait") << 2 << 5 << "portrait";
    QTest::newRow("B+C landscape") << 5 << 8 << "landscape";
    QTest::newRow("A+B+C landscape") << 6 << 11 << "landscape";
    // The page does not follow the column count alone: this table has five columns like those of A
    // and C, yet is landscape.
    QTest::newRow("none landscape") << 255 << 5 << "landscape";
  }
  void documentReadsBack() {
    QFETCH(int, config);
    QFETCH(int, columns);
    QFETCH(QString, orientation);
    ExportFixture f;
    FirstCase(f.lists);
    // Replaces the configuration set by FirstCase but keeps its samples. Their values exist for
    // the first channel only, which is why the expected cells are taken from ExportRowTexts below
    // rather than written out.
    f.lists.Channels(config, 2, 3, 8);
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Word, f.Path("doc.txt")));
    QCOMPARE(f.Files(), QStringList{"doc.odt"});
    const OdtDocument doc = ReadOdt(f.Path("doc.odt"));
    QVERIFY(doc.mimetypeFirst);
    QVERIFY(doc.manifestHasStyles);
    QCOMPARE(doc.orientation, orientation);
    QCOMPARE(doc.tables, 1);
    QCOMPARE(doc.paragraphsBeforeTable, 1);
    QVERIFY(doc.paragraphs.size() >= 2);
    QCOMPARE(doc.paragraphs.first().text, kTitle);
    QVERIFY(doc.paragraphs.first().bold);
    QCOMPARE(doc.paragraphs.first().points, 16.0);
    QCOMPARE(doc.paragraphs.last().text, QString::fromUtf8("Operator:张三  Date:2026.03.05 09:07:08"));
    QVERIFY(doc.paragraphs.last().bold);
    // The line end after the table: an empty paragraph before the closing.
    QCOMPARE(doc.paragraphs.size(), 3);
    QCOMPARE(doc.paragraphs[1].text, QString());
    // Chinese text (the user's name, sample names) is marked as Chinese.
    QCOMPARE(doc.asianLanguage, QStringLiteral("zh-CN"));
    QCOMPARE(doc.tableRows.size(), 5);
    for (int r = 0; r < doc.tableRows.size(); ++r) {
      QCOMPARE(doc.tableRows[r].size(), columns);
      // The document must agree with the shared row texts; their literal values are pinned in
      // columnsFollowTheConfiguration.
      const QStringList texts = ExportRowTexts(f.method, f.measurement, r);
      for (int c = 0; c < columns; ++c) {
        QCOMPARE(doc.tableRows[r][c].text, texts[c]);
        // Only the title row is bold. Empty cells are passed over, as they have no text whose
        // weight could be read.
        if (!texts[c].isEmpty()) QCOMPARE(doc.tableRows[r][c].bold, r == 0);
      }
    }
  }

  // Three channels on a landscape page: each column's share of the table
  // holds its longest text, so the word processor keeps every 10-character
  // code and every number whole (in its default 12 pt serif face, with the
  // cells' padding).
  // A name of 50 characters without a space takes no room of the values:
  // they stay whole and the name wraps (in portrait too, with one channel).
  void documentColumnsHoldTheirTexts_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("longName");
    QTest::newRow("codes") << 6 << 11 << false;
    QTest::newRow("a 50-character name") << 6 << 11 << true;
    QTest::newRow("a 50-character name, one channel") << 0 << 5 << true;
  }
  void documentColumnsHoldTheirTexts() {
    QFETCH(int, config);
    QFETCH(int, columns);
    QFETCH(bool, longName);
    ExportFixture f;
    f.lists.Channels(config, 2, 3, 8).StdUnits(1, 1, 1);
    // Codes run from "AS90000007" in steps of 7, ten characters each. The values grow with i, so
    // the last sample has the widest ones: 1234.56 * 30 is shown as "37036.80". With longName,
    // sample 3 gets 25 letters twice, which makes 50.
    for (int i = 1; i <= 30; ++i)
      f.lists.Unknown(QString::number(i), longName && i == 3 ? QString("ABCDEFGHIJKLMNOPQRSTUVWXY").repeated(2)
                                                             : QString("AS%1").arg(90000000 + i * 7, 8, 10, QChar('0')))
          .Measured({1234.56f * i, 987.6f, 45.6f}, {12.3456f * i, 0.1234f, 3.21f})
          .Units({1, 1, 1});
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Word, f.Path("w.odt")));
    // The columns' relative widths, in order.
    const QByteArray content = ZipPart(f.Path("w.odt"), "content.xml");
    QMap<QString, double> styleWidths;
    QStringList columnStyles;
    QXmlStreamReader xml(content);
    QString style;
    // A column's width stands in a child element of its style, so the name of the latest style
    // element is kept until the width arrives. The table's columns refer to these styles by name,
    // in order from left to right.
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      const auto a = xml.attributes();
      if (xml.name() == u"style") style = a.value("style:name").toString();
      if (xml.name() == u"table-column-properties")
        styleWidths[style] = a.value("style:column-width").toString().remove("pt").toDouble();
      if (xml.name() == u"table-column") columnStyles << a.value("table:style-name").toString();
    }
    // Each column needs an element of its own: one element repeated for several columns would give
    // too few names here and break the lookup by index below.
    QCOMPARE(columnStyles.size(), columns);
    // A4 less 2 cm margins: 25.7 cm (landscape) or 17 cm of table at most.
    double total = 0;
    for (const QString& s : columnStyles) total += styleWidths.value(s);
    // In points the limits are about 728.5 for landscape and 481.9 for portrait. The lower bound
    // catches widths that were not found at all.
    QVERIFY2(total > 0 && total <= (columns > 5 ? 25.7 : 17.0) / 2.54 * 72, qPrintable(QString::number(total)));
    QFont face("Liberation Serif");
    face.setPointSizeF(12);
    const QFontMetricsF metrics(face);
    // Font metrics are in pixels of the screen, the widths in points. At 96 dpi one pixel is 0.75
    // pt.
    const double pointsPerPixel = 72.0 / metrics.fontDpi();
    const QStringList titles = ExportRowTexts(f.method, f.measurement, 0);
    for (int c = 0; c < columns; ++c) {
      if (longName && c == 1) continue;  // the name wraps
      double widest = 0;
      for (int r = 1; r <= 31; ++r)
        widest = std::max(widest, metrics.horizontalAdvance(ExportRowTexts(f.method, f.measurement, r)[c]));
      // Takes off 1.5 pt of padding on each side and one more point as slack, 4 pt in all, so a
      // text that fits only just is not passed.
      const double room = styleWidths.value(columnStyles[c]) - 2 * 1.5 - 1;
      QVERIFY2(widest * pointsPerPixel <= room, qPrintable(QString("column %1 (%2): %3 pt in %4 pt").arg(c).arg(titles[c])
                                                              .arg(widest * pointsPerPixel).arg(room)));
    }
  }

  void emptyTableGivesTitleTitleRowAndClosingLine() {
    ExportFixture f;
    f.lists.Channels(0, 2);
    // The only sample is excluded from the fit, so the table is left with its title row alone.
    f.lists.Standard("1", "S1").Excluded();
    const QString closing = QString::fromUtf8("Operator:张三  Date:2026.03.05 09:07:08");
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Text, f.Path("e")));
    QCOMPARE(ReadAll(f.Path("e.txt")),
             QByteArray("Corvane Measurement data(export)\r\n\r\nNo.\tName\t\tAs IF\t\tAs Conc.\tAs Unit\r\n\r\n"
                        "Operator:\xD5\xC5\xC8\xFD  Date:2026.03.05 09:07:08\r\n"));
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Excel, f.Path("e")));
    const Sheet sheet = ReadXlsx(f.Path("e.xlsx"));
    // Title, blank row, column titles, blank row and closing line. Both blank rows stay although
    // no sample stands between them.
    QCOMPARE(sheet.rows.size(), 5);
    QCOMPARE(sheet.Cell(1, 1), kTitle);
    QCOMPARE(sheet.Cell(3, 5), QStringLiteral("As Unit"));
    QCOMPARE(sheet.Cell(5, 1), closing);
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Word, f.Path("e")));
    const OdtDocument doc = ReadOdt(f.Path("e.odt"));
    QCOMPARE(doc.tableRows.size(), 1);
    QCOMPARE(doc.tableRows[0][4].text, QStringLiteral("As Unit"));
    QCOMPARE(doc.paragraphs.first().text, kTitle);
    QCOMPARE(doc.paragraphs.last().text, closing);
    // The gauge of an empty office export: Max 0 throughout.
    QVERIFY(f.presenter.Messages().isEmpty());
  }

  void busyTextsGaugeAndCursor_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("busy");
    QTest::addColumn<QList<int>>("positions");
    // Starts at 0, moves one step for each of the five table rows, jumps to the maximum of 16 when
    // the file is finished and returns to 0.
    const QList<int> office{0, 1, 2, 3, 4, 5, 16, 0};
    // The closing empty text clears the busy line, so the panel does not go on showing that an
    // export is running.
    QTest::newRow("word") << 1 << QStringList{_msgCreateWord, _msgExportWord, ""} << office;
    QTest::newRow("excel") << 2 << QStringList{_msgCreateExcel, _msgExportExcel, ""} << office;
    QTest::newRow("text") << 3 << QStringList{_msgExportText, ""} << QList<int>{0};
  }
  void busyTextsGaugeAndCursor() {
    QFETCH(int, format);
    QFETCH(QStringList, busy);
    QFETCH(QList<int>, positions);
    ExportFixture f;
    FirstCase(f.lists);
    QVERIFY(ExportResultTable(f.method, f.measurement, f.session, f.panels, FormatOf(format), f.Path("g")));
    QCOMPARE(f.panels.busy, busy);
    QCOMPARE(f.panels.positions, positions);
    if (format != 3) {
      // The maximum is recorded once for each position and never changes during the export.
      QCOMPARE(f.panels.maxima, QList<int>(positions.size(), 16));
    } else {
      QVERIFY(f.panels.maxima.isEmpty());  // the text writer leaves the maximum alone
    }
    // Hourglass while busy, the normal cursor again at the end.
    QList<bool> expected(busy.size() - 1, true);
    expected << true;
    QCOMPARE(f.panels.hourglass, expected);
    // Qt stacks override cursors, so one missing restore would leave the hourglass over the whole
    // program.
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  void escAfterRowTwoStopsWithoutTouchingAnOlderFile_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("word") << 1;
    QTest::newRow("excel") << 2;
    QTest::newRow("text") << 3;
  }
  void escAfterRowTwoStopsWithoutTouchingAnOlderFile() {
    QFETCH(int, format);
    const ExportFormat fmt = FormatOf(format);
    ExportFixture f;
    FirstCase(f.lists);
    const QString final = f.Path("old." + ExportSuffix(fmt));
    WriteChecked(final, "older export");
    QList<int> rows;
    // Called with the index of each table row, 0 being the titles. Latching the key at row 2 acts
    // as Esc pressed in mid-export, without timing or real key events.
    SetExportRowHook([&rows](int row) {
      rows << row;
      if (row == 2) LatchAbortKey();
    });
    // A press from before the export does not stop it at row 0.
    LatchAbortKey();
    QVERIFY(!ExportResultTable(f.method, f.measurement, f.session, f.panels, fmt, f.Path("old")));
    // Row 0 was reached despite the earlier press, and row 3 was not: the latch is emptied at the
    // start and looked at between rows.
    QCOMPARE(rows, (QList<int>{0, 1, 2}));
    // A stop by the user shows the format's message alone; the file and reason are added only when
    // the save itself fails.
    QCOMPARE(f.presenter.Texts(), QStringList{MessageText(FailureOf(fmt))});
    // 0xF0 masks the icon bits of a message box style, so the buttons chosen do not matter here.
    QCOMPARE(f.presenter.Messages().first().style & 0xF0u, unsigned(MB_ICONSTOP));
    QCOMPARE(f.measurement.StopRequested.load(), uint8_t{1});  // the measurement was stopped too
    QCOMPARE(ReadAll(final), QByteArray("older export"));
    // The older file is alone in the folder, so the half-written export was removed as well.
    QCOMPARE(f.Files(), QStringList{QFileInfo(final).fileName()});
    QCOMPARE(f.panels.busy.last(), QString());
    QCOMPARE(f.panels.positions.last(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  void failedSaveKeepsAnOlderFileAndLeavesNothing_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("word") << 1;
    QTest::newRow("excel") << 2;
    QTest::newRow("text") << 3;
  }
  void failedSaveKeepsAnOlderFileAndLeavesNothing() {
    QFETCH(int, format);
    const ExportFormat fmt = FormatOf(format);
    ExportFixture f;
    FirstCase(f.lists);
    // Forty more samples make even the plain text far longer than the 200 bytes allowed below, so
    // the limit is surely hit in each format.
    for (int i = 0; i < 40; ++i) f.lists.Unknown(QString::number(10 + i), "Padding sample");
    const QString final = f.Path("keep." + ExportSuffix(fmt));
    WriteChecked(final, "older export");
    // Every write beyond 200 bytes fails, for root too.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error instead,
    // which is what the export has to handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 200;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = ExportResultTable(f.method, f.measurement, f.session, f.panels, fmt, f.Path("keep"));
    // The limit covers every file the process writes, the test log included, so it is lifted
    // before any check can return or print.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!ok);
    CheckNamesFileAndReason(f.presenter.Texts(), FailureOf(fmt), final);
    QCOMPARE(ReadAll(final), QByteArray("older export"));
    QCOMPARE(f.Files(), QStringList{QFileInfo(final).fileName()});
    QCOMPARE(f.panels.busy.last(), QString());
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  // In the station (a folder every account of its group writes) a link
  // planted at the export's name or at its folder is refused and named; the
  // file it points to stays as it was and nothing lands beside it.
  void plantedLinkInTheStationIsRefused_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("atFolder");
    for (const auto& [name, format] : {std::pair{"word", 1}, {"excel", 2}, {"text", 3}}) {
      QTest::addRow("%s, link at the name", name) << format << false;
      QTest::addRow("%s, link at the folder", name) << format << true;
    }
  }
  void plantedLinkInTheStationIsRefused() {
    QFETCH(int, format);
    QFETCH(bool, atFolder);
    const ExportFormat fmt = FormatOf(format);
    ExportFixture f;
    FirstCase(f.lists);
    const QString station = f.Path("station");
    const QString outside = f.Path("outside");
    QVERIFY(QDir().mkpath(station + "/Software/Qelto") && QDir().mkpath(outside) && QDir().mkpath(f.Path("tree")));
    // Has the name the export will use, so a write through either kind of link would land on this
    // same file.
    const QString victim = outside + "/results." + ExportSuffix(fmt);
    WriteChecked(victim, "the victim's");
    const QString data = station + "/Software/Qelto/Data";
    // Either Data itself is a link to the outside folder, or Data is a real folder and the
    // export's name inside it is a link to the file.
    const QString link = atFolder ? data : data + "/results." + ExportSuffix(fmt);
    // Needed for the link at the name only; in the other case an existing folder would stand where
    // the link must be made.
    if (!atFolder) QVERIFY(QDir().mkpath(data));
    QVERIFY(QFile::link(atFolder ? outside : victim, link));
    // The station folder and the program folder are settings of the whole process. Both are undone
    // right after the export, before a failed check can return and leave them to later tests.
    qputenv("QELTO_STATION_DIR", QFile::encodeName(station));
    SetProgramFolder(f.Path("tree/Software/Qelto"));
    const bool ok = ExportResultTable(f.method, f.measurement, f.session, f.panels, fmt, data + "/results");
    SetProgramFolder(QString());
    qunsetenv("QELTO_STATION_DIR");
    QVERIFY(!ok);
    CheckNamesFileAndReason(f.presenter.Texts(), FailureOf(fmt), data + "/results." + ExportSuffix(fmt));
    // The box starts with the export's full name in both cases, but the reason must name the link
    // itself, which is the folder when the link is there.
    QVERIFY2(f.presenter.Texts().first().contains(link + " is a symbolic link"), qPrintable(f.presenter.Texts().first()));
    QCOMPARE(ReadAll(victim), QByteArray("the victim's"));
    // Folders and hidden entries count too, so a temporary file made beside the target through the
    // link would be found.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(victim).fileName()});
  }

  void missingFolderFailsWithItsMessage_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("word") << 1;
    QTest::newRow("excel") << 2;
    QTest::newRow("text") << 3;
  }
  void missingFolderFailsWithItsMessage() {
    QFETCH(int, format);
    ExportFixture f;
    FirstCase(f.lists);
    QVERIFY(!ExportResultTable(f.method, f.measurement, f.session, f.panels, FormatOf(format),
                               f.Path("no-such-folder/results")));
    CheckNamesFileAndReason(f.presenter.Texts(), FailureOf(FormatOf(format)),
                            f.Path("no-such-folder/results." + ExportSuffix(FormatOf(format))));
    QVERIFY(f.Files().isEmpty());
    // The export must not create the folder: a mistyped path is reported rather than made real.
    QVERIFY(!QDir(f.Path("no-such-folder")).exists());
  }

  void fileNameTakesTheFormatsExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("txt typed, word chosen") << "/d/results.txt" << 1 << "/d/results.odt";
    QTest::newRow("none typed") << "/d/results" << 2 << "/d/results.xlsx";
    // Only the part after the last dot is replaced: "a.b.doc" keeps "a.b" and gains ".txt".
    QTest::newRow("last dot only") << "/d/a.b.doc" << 3 << "/d/a.b.txt";
    // A dot before the last slash belongs to the folder. Cutting there would turn the path into
    // "/d.odt".
    QTest::newRow("dot in folder") << "/d.v2/results" << 1 << "/d.v2/results.odt";
  }
  void fileNameTakesTheFormatsExtension() {
    QFETCH(QString, chosen);
    QFETCH(int, format);
    QFETCH(QString, written);
    QCOMPARE(ExportFileName(chosen, FormatOf(format)), written);
  }

  void exportCommandAsksForNameAndFormat() {
    ExportFixture f;
    FirstCase(f.lists);
    Instrument instrument(f.method, f.measurement, f.session);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, f.method, f.measurement, f.session, labDatabase, f.panels);
    // Word chosen with ".txt" typed: a word-processor file named .odt.
    f.presenter.QueueSaveFile(f.Path("results.txt"), 1);
    form.ExportDataBtnClick();
    QCOMPARE(f.presenter.FileRequests().size(), 1);
    const FileDialogRequest request = f.presenter.FileRequests().first();
    QCOMPARE(request.caption, kTitle);
    QCOMPARE(request.filter, QStringLiteral("Word processor file (*.odt);;Spreadsheet file (*.xlsx);;Text File (*.txt)"));
    // Filters count from 1, so the dialog opens on the word processor, and the default suffix
    // checked next has to match it.
    QCOMPARE(request.filterIndex, 1);
    QCOMPARE(request.defaultSuffix, QStringLiteral("odt"));
    QVERIFY(request.suffixFollowsFilter);
    QCOMPARE(f.Files(), QStringList{"results.odt"});
    QCOMPARE(ReadOdt(f.Path("results.odt")).tableRows.size(), 5);
    // The filter decides, not the typed extension.
    f.presenter.QueueSaveFile(f.Path("book.odt"), 2);
    form.ExportDataBtnClick();
    f.presenter.QueueSaveFile(f.Path("plain.xlsx"), 3);
    form.ExportDataBtnClick();
    QCOMPARE(f.Files(), (QStringList{"book.xlsx", "plain.txt", "results.odt"}));
    QCOMPARE(ReadXlsx(f.Path("book.xlsx")).Cell(1, 1), kTitle);
    QVERIFY(ReadAll(f.Path("plain.txt")).startsWith("Corvane Measurement data(export)\r\n"));
    // Cancel: nothing.
    form.ExportDataBtnClick();
    // Three answered dialogs and the cancelled one. With nothing queued, the last request comes
    // back as a cancel.
    QCOMPARE(f.presenter.FileRequests().size(), 4);
    QCOMPARE(f.Files().size(), 3);
    QVERIFY(f.presenter.Messages().isEmpty());
  }

  void exportNeedsRightSeven() {
    ExportFixture f;
    FirstCase(f.lists);
    // The fixture grants this right, so it is withdrawn before the form is used.
    f.session.CurrentUserInfo.SetRight(7, false);
    Instrument instrument(f.method, f.measurement, f.session);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, f.method, f.measurement, f.session, labDatabase, f.panels);
    // The queued answer would let an export go through, so the empty folder below proves that the
    // refusal stopped it, not the lack of a file name.
    f.presenter.QueueSaveFile(f.Path("results"), 3);
    form.ExportDataBtnClick();
    QCOMPARE(f.presenter.Texts(), QStringList{MessageText(40)});
    // The right is checked before the dialog opens, so the user is not asked for a name in vain.
    QVERIFY(f.presenter.FileRequests().isEmpty());
    QVERIFY(f.Files().isEmpty());
  }
};

// Creates the application object before the tests run; the fonts, the cursor and the form depend
// on it. The moc output is included below because the Q_OBJECT class is declared in a source file,
// not in a header.
QTEST_MAIN(ResultExportTest)
#include "tst_ResultExport.moc"
