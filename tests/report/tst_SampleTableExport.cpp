// The export of the sample table: the byte-exact text file with its blocks
// and single TABs, the spreadsheet's block rows read back with openpyxl, the
// word-processor blocks read back through libzip, the gauge, the export
// flags, and the command's remembered filter and log text.
#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QLocale>
#include <QStringLiteral>
#include <QTest>
#include <QTime>

#include <QDir>
#include <QTemporaryDir>

#include "core/AbortKey.h"
#include "core/Session.h"
#include "core/StdListKeeper.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "report/ResultExport.h"
#include "report/ResultExportTexts.h"
#include "report/SampleTableExport.h"
#include "report/SampleTableTextWriter.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "support/ExportReadBack.h"
#include "support/FileBytes.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"

namespace {

const QDateTime kSampleNow(QDate(2026, 3, 5), QTime(9, 7, 8));

struct SampleExportFixture {
  QTemporaryDir dir;
  ScriptedPresenter presenter;
  RecordingPanels panels;
  Method method;
  Measurement measurement;
  Session session;
  SampleListsBuilder lists{method, measurement};

  SampleExportFixture() {
    QLocale::setDefault(QLocale::c());
    session.CurrentUserInfo.SetName(QStringLiteral("Ann"));
    session.CurrentUserInfo.SetRight(7, true);
    SetExportClock([] { return kSampleNow; });
    ClearAbortKey();
  }
  ~SampleExportFixture() {
    SetExportClock(nullptr);
    SetExportRowHook(nullptr);
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
};

void SetFlags(SampleExportFixture& f, std::initializer_list<int> flags) {
  int k = 0;
  for (int flag : flags) f.method.SystemParams.ExportItem[k++] = static_cast<uint8_t>(flag);
}

// One channel (A = As, standards in ug/L), keys 0, 1, 3, 4 (no sample
// holds key 2), CurrentSampleNo 4: R = 5.
void GapCase(SampleExportFixture& f) {
  SampleListsBuilder& l = f.lists;
  l.Channels(0, 2).StdUnits(1, 1, 1);
  l.Unknown("1", "U1").Measured({10.5f}, {1.25f});
  l.Unknown("2", "U2").Measured({20}, {2});
  l.Unknown("3", "U3").Measured({30}, {3});
  l.Unknown("4", "U4").Measured({40}, {4});
  RenumberAllSamples(f.measurement);
  f.measurement.UnkList.GetItems(2)->SeqNo = 3;
  f.measurement.UnkList.GetItems(3)->SeqNo = 4;
  f.measurement.UnkList.GetItems(1)->SeqNo = 1;
  f.measurement.CurrentSampleNo = 4;
}

// `count` measured samples, keys 0 .. count - 1, under configuration
// `config`.
void PlainCase(SampleExportFixture& f, int config, int count) {
  SampleListsBuilder& l = f.lists;
  l.Channels(config, 2, 3, 8).StdUnits(1, 0, 2);
  for (int i = 0; i < count; ++i)
    l.Unknown(QString::number(i + 1), QStringLiteral("S%1").arg(i)).Measured({1.0f + i, 2.0f + i, 3.0f + i}, {0.5f, 0.25f, 0.125f});
  RenumberAllSamples(f.measurement);
  f.measurement.CurrentSampleNo = count - 1;
}

}  // namespace

class SampleTableExportTest : public QObject {
  Q_OBJECT
 private slots:
  // Two blocks of a title row and five rows; the row of the missing key 2
  // is empty; As titled alone on "IF" and with its unit on "Conc".
  void textFileIsByteExact() {
    SampleExportFixture f;
    GapCase(f);
    SetFlags(f, {1, 1, 0, 0});
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Text, f.Path("table")));
    const QByteArray expected =
        "Corvane Measurement data(export)\r\n"
        "\r\n"
        "IF\r\n"
        "Sample\tRack type\tPos.\tAs\r\n"
        "U1\t\t0\t10.50\r\n"
        "U2\t\t0\t20.00\r\n"
        "\t\t\t\r\n"
        "U3\t\t0\t30.00\r\n"
        "U4\t\t0\t40.00\r\n"
        "\r\n"
        "Conc\r\n"
        "Sample\tRack type\tPos.\tAs(ug/L)\r\n"
        "U1\t\t0\t1.2500\r\n"
        "U2\t\t0\t2.0000\r\n"
        "\t\t\t\r\n"
        "U3\t\t0\t3.0000\r\n"
        "U4\t\t0\t4.0000\r\n"
        "\r\n"
        "Operator:Ann  Date:2026.03.05 09:07:08\r\n";
    QCOMPARE(ReadAll(f.Path("table.txt")), expected);
    QCOMPARE(f.Files(), QStringList{"table.txt"});
    QVERIFY(f.presenter.Messages().isEmpty());
  }

  // Three channels: six texts and five single TABs on every table line,
  // empty texts included; "Rack No." is never exported.
  void threeChannelsGiveSixTextsWithSingleTabs() {
    SampleExportFixture f;
    PlainCase(f, 6, 2);
    f.lists.Unknown("9", "").Get().SeqNo = -1;  // numbered nowhere
    SetFlags(f, {0, 0, 1, 0});
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Text, f.Path("three.txt")));
    const QList<QByteArray> lines = ReadAll(f.Path("three.txt")).split('\n');
    // title, empty, caption, title row, 2 rows, empty, closing, end
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[2], QByteArray("SD\r"));
    QCOMPARE(lines[3], QByteArray("Sample\tRack type\tPos.\tAs\tSe\tHg\r"));
    for (int i = 3; i <= 5; ++i) {
      QCOMPARE(lines[i].count('\t'), 5);
      QVERIFY2(!lines[i].contains("\t\t\t\t\t"), lines[i].constData());
    }
    QVERIFY(!ReadAll(f.Path("three.txt")).contains("Rack No."));
  }

  // Flags all off: the title and the closing line only.
  void allFlagsOffLeaveTitleAndClosingLine() {
    SampleExportFixture f;
    PlainCase(f, 0, 3);
    SetFlags(f, {0, 0, 0, 0});
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Text, f.Path("none.txt")));
    QCOMPARE(ReadAll(f.Path("none.txt")),
             QByteArray("Corvane Measurement data(export)\r\n\r\nOperator:Ann  Date:2026.03.05 09:07:08\r\n"));
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Excel, f.Path("none.xlsx")));
    const Sheet sheet = ReadXlsx(f.Path("none.xlsx"));
    QCOMPARE(sheet.rows.size(), 3);
    QCOMPARE(sheet.Cell(3, 1), QStringLiteral("Operator:Ann  Date:2026.03.05 09:07:08"));
  }

  // Two blocks with R = 3: the rows the workbook puts them on.
  void spreadsheetBlockRows() {
    SampleExportFixture f;
    PlainCase(f, 3, 3);  // A+B: As, Se
    SetFlags(f, {1, 0, 0, 1});
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Excel, f.Path("book")));
    QCOMPARE(f.Files(), QStringList{"book.xlsx"});
    const Sheet sheet = ReadXlsx(f.Path("book.xlsx"));
    QCOMPARE(sheet.sheets, 1);
    QCOMPARE(sheet.rows.size(), 15);
    QCOMPARE(sheet.Cell(1, 1), QString::fromUtf8(_ExportTitle));
    for (int empty : {2, 8, 14}) QVERIFY2(sheet.rows[empty - 1].join(QString()).isEmpty(), qPrintable(QString::number(empty)));
    QCOMPARE(sheet.Cell(3, 1), QStringLiteral("IF"));
    QCOMPARE(sheet.Cell(9, 1), QStringLiteral("RSD(%)"));
    QCOMPARE(sheet.bolds, (QStringList{"A3", "A9"}));
    for (int title : {4, 10}) {
      QCOMPARE(sheet.rows[title - 1].mid(0, 5), (QStringList{"Sample", "Rack type", "Pos.", "As", "Se"}));
      for (const char* column : {"A", "B", "C", "D", "E"})
        QCOMPARE(sheet.fills.value(QLatin1String(column) + QString::number(title)), QStringLiteral("FFF0F0F0"));
    }
    QCOMPARE(sheet.fills.size(), 10);
    QCOMPARE(sheet.Cell(5, 1), QStringLiteral("S0"));
    QCOMPARE(sheet.Cell(7, 4), QStringLiteral("3.00"));
    QCOMPARE(sheet.Cell(13, 1), QStringLiteral("S2"));
    QCOMPARE(sheet.Cell(15, 1), QStringLiteral("Operator:Ann  Date:2026.03.05 09:07:08"));
    // Positions and values are numbers shown with the grid's decimals; the
    // sample names and the titles stay texts.
    QCOMPARE(sheet.types.value("C5"), QStringLiteral("n"));
    QCOMPARE(sheet.types.value("D7"), QStringLiteral("n"));
    QCOMPARE(sheet.formats.value("D7"), QStringLiteral("0.00"));
    QCOMPARE(sheet.types.value("A5"), QStringLiteral("s"));
    QCOMPARE(sheet.types.value("D4"), QStringLiteral("s"));
  }

  // Only RSD: the title, the caption after the line break of a kind other
  // than 0, a plain table of R + 1 rows and four columns; no page layout.
  // A first block of kind 0 follows the title without the break.
  void documentBlocks() {
    SampleExportFixture f;
    GapCase(f);
    SetFlags(f, {0, 0, 0, 1});
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Word, f.Path("doc")));
    OdtDocument doc = ReadOdt(f.Path("doc.odt"));
    QCOMPARE(doc.tables, 1);
    QCOMPARE(doc.paragraphsBeforeTable, 3);
    QCOMPARE(doc.paragraphs[0].text, QString::fromUtf8(_ExportTitle));
    QVERIFY(doc.paragraphs[0].bold);
    QCOMPARE(doc.paragraphs[1].text, QString());
    QCOMPARE(doc.paragraphs[2].text, QStringLiteral("RSD(%)"));
    QVERIFY(doc.paragraphs[2].bold);
    QCOMPARE(doc.tableRows.size(), 6);
    for (const auto& row : doc.tableRows) QCOMPARE(row.size(), 4);
    QCOMPARE(doc.tableRows[0][3].text, QStringLiteral("As"));
    QVERIFY(!doc.tableRows[0][0].bold);  // the title row is plain
    QCOMPARE(doc.tableRows[3][0].text, QString());  // key 2
    QCOMPARE(doc.paragraphs.last().text, QStringLiteral("Operator:Ann  Date:2026.03.05 09:07:08"));
    QVERIFY(doc.orientation.isEmpty());
    QCOMPARE(doc.asianLanguage, QStringLiteral("zh-CN"));

    SetFlags(f, {1, 1, 0, 0});
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Word, f.Path("two.odt")));
    doc = ReadOdt(f.Path("two.odt"));
    QCOMPARE(doc.tables, 2);
    QCOMPARE(doc.paragraphsBeforeTable, 2);
    QCOMPARE(doc.paragraphs[1].text, QStringLiteral("IF"));
    QCOMPARE(doc.tableRows.size(), 12);
    QStringList texts;
    for (const auto& p : doc.paragraphs) texts << p.text;
    const int conc = texts.indexOf(QStringLiteral("Conc"));
    QVERIFY(conc > 2);
    QCOMPARE(texts[conc - 1], QString());  // the break before kind 1
    QCOMPARE(doc.tableRows[6][3].text, QStringLiteral("As(ug/L)"));
  }

  // The gauge: maximum 4 x R, one step per written row of every block,
  // full before the save, 0 at the end; the text file leaves it alone.
  void gaugeAndBusyTexts() {
    SampleExportFixture f;
    GapCase(f);
    SetFlags(f, {1, 1, 0, 0});
    QVERIFY(ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Excel, f.Path("gauge")));
    QCOMPARE(f.panels.maxima.first(), 20);
    QList<int> expected{0};
    for (int i = 1; i <= 12; ++i) expected << i;
    expected << 20 << 0;
    QCOMPARE(f.panels.positions, expected);
    QCOMPARE(f.panels.busy, (QStringList{"Creating spreadsheet file...",
                                         "Exporting spreadsheet file...(press ESC to stop)", QString()}));
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  // Esc after the third written row stops the export: no file, message 31.
  void escStopsTheExport() {
    SampleExportFixture f;
    GapCase(f);
    SetFlags(f, {1, 1, 1, 1});
    QList<int> rows;
    SetExportRowHook([&rows](int row) {
      rows << row;
      if (row == 2) LatchAbortKey();
    });
    QVERIFY(!ExportSampleTable(f.method, f.measurement, f.session, f.panels, ExportFormat::Text, f.Path("stopped")));
    QCOMPARE(rows, (QList<int>{0, 1, 2}));
    QCOMPARE(f.presenter.Texts(), QStringList{MessageText(31)});
    QVERIFY(f.Files().isEmpty());
  }

  // The command: the filter chosen at a sample-table export is the first
  // one shown at the next, while the report page's export starts on the
  // first filter; the log gets the name the dialog returned.
  void commandRemembersItsFilter() {
    SampleExportFixture f;
    PlainCase(f, 0, 2);
    SetFlags(f, {1, 0, 0, 0});
    QCOMPARE(SampleExportFilterIndex(), 1);
    f.presenter.QueueSaveFile(f.Path("data1"), 2);
    ExportSampleTableCommand(f.method, f.measurement, f.session, f.panels);
    QCOMPARE(f.Files(), QStringList{"data1.xlsx"});
    QCOMPARE(SampleExportLogText(f.Path("data1")), QStringLiteral("Export files to  ") + f.Path("data1"));
    QCOMPARE(SampleExportLogText(QStringLiteral("data1")), QStringLiteral("Export files to  data1"));
    f.presenter.QueueSaveFile(f.Path("again"), 3);
    ExportSampleTableCommand(f.method, f.measurement, f.session, f.panels);
    ExportSampleTableCommand(f.method, f.measurement, f.session, f.panels);  // cancelled: nothing
    Instrument instrument(f.method, f.measurement, f.session);
    LabDatabaseClient labDatabase;
    TKVReportForm report(instrument, f.method, f.measurement, f.session, labDatabase, f.panels);
    report.ExportDataBtnClick();  // cancelled
    const QList<FileDialogRequest> requests = f.presenter.FileRequests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0].filterIndex, 1);
    QCOMPARE(requests[0].defaultSuffix, QStringLiteral("odt"));
    QCOMPARE(requests[1].filterIndex, 2);
    QCOMPARE(requests[1].defaultSuffix, QStringLiteral("xlsx"));
    QCOMPARE(requests[2].filterIndex, 3);
    QCOMPARE(requests[3].filterIndex, 1);
    QCOMPARE(requests[1].filter, requests[3].filter);
    QCOMPARE(f.Files(), (QStringList{"again.txt", "data1.xlsx"}));
  }
};

QTEST_MAIN(SampleTableExportTest)
#include "tst_SampleTableExport.moc"
