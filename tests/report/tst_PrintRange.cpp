// The report's print range: the range texts accepted and the samples they
// select, and the test the layouts make for each sample under "print all"
// and "print the defined range".
#include <QTest>

#include "core/IMainWindowPanels.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "report/PrintRange.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "support/SampleListsBuilder.h"

// Feeds range texts to the print-range parser and checks which samples they select. Each row of
// the table builds its own measurement from a list of number texts, so the same range text can
// pass on one list and fail on another. The second test goes through the report form instead: its
// parse fills PrintRangeList, and the per-sample check reads that list only when the range style
// asks for it.
class tst_PrintRange : public QObject {
  Q_OBJECT

 private slots:
  void parse_data() {
    QTest::addColumn<QStringList>("numbers");  // number texts of UnkList
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("selected");  // checked only when valid
    const QStringList nine{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    QStringList noFive = nine;
    noFive.removeAll("5");
    QTest::newRow("items and a range") << nine << "1,2,3-7" << true << QStringList{"1", "2", "3", "4", "5", "6", "7"};
    // With 5 gone, 3-7 meets a gap, and the whole text is refused although 1, 2, 3 and 4 exist.
    QTest::newRow("range over a missing sample") << noFive << "1,2,3-7" << false << QStringList{};
    QTest::newRow("single item") << nine << "9" << true << QStringList{"9"};
    QTest::newRow("blank after a comma") << nine << "1, 2" << false << QStringList{};
    QTest::newRow("leading blank") << nine << " 2" << false << QStringList{};
    QTest::newRow("trailing comma") << nine << "1," << false << QStringList{};
    QTest::newRow("letter in a bound") << nine << "1-a" << false << QStringList{};
    QTest::newRow("letter as start") << nine << "a-3" << false << QStringList{};
    QTest::newRow("empty text") << nine << "" << false << QStringList{};
    QTest::newRow("empty item") << nine << "1,,2" << false << QStringList{};
    // Still a valid text: it simply selects nothing, which differs from being refused.
    QTest::newRow("start above end") << nine << "7-3" << true << QStringList{};
    QTest::newRow("dash at the end") << nine << "5-" << false << QStringList{};
    // An item that equals a number text as a whole counts as that sample; only the list differs
    // from the row before, where the same text fails.
    QTest::newRow("dash at the end is a number") << QStringList{"1", "5-"} << "5-" << true << QStringList{"5-"};
    QTest::newRow("dash first") << nine << "-5" << false << QStringList{};
    QTest::newRow("two dashes: the last start counts") << nine << "1-3-5" << true << QStringList{"3", "4", "5"};
    QTest::newRow("number not present") << nine << "10" << false << QStringList{};
    // The selection keeps the order of the text, not that of the samples.
    QTest::newRow("text numbers") << QStringList{"A1", "B2"} << "B2,A1" << true << QStringList{"B2", "A1"};
    // Bounds are counted as numbers and looked up as plain decimals, so 1 looks for "1" and never
    // finds "01".
    QTest::newRow("range needs decimal texts") << QStringList{"01", "02"} << "1-2" << false << QStringList{};
    // Refused at 10, the first number missing from nine samples, so the two billion steps are
    // never walked.
    QTest::newRow("huge range stops at the first gap") << nine << "1-2147483647" << false << QStringList{};
    QTest::newRow("bound beyond 32 bits") << nine << "1-99999999999" << false << QStringList{};
  }
  void parse() {
    QFETCH(QStringList, numbers);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, selected);
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    for (const QString& no : numbers) lists.Unknown(no, "S" + no);
    // The old entry must be gone after a valid parse; "7-3" would expose a list that is only
    // appended to.
    QStringList list{"stale"};
    QCOMPARE(ParsePrintRange(measurement, text, list), valid);
    if (valid) QCOMPARE(list, selected);
  }

  // "Print all" never reads the range; a defined range selects by number
  // text, whatever the position.
  void sampleInRange() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    // Added out of order so that position and number differ: index 0 holds number 3, and "1-2"
    // must pick indexes 1 and 2.
    lists.Unknown("3", "c");
    lists.Unknown("1", "a");
    lists.Unknown("2", "b");
    Session session;
    Instrument instrument(method, measurement, session);
    IMainWindowPanels panels;
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, method, measurement, session, labDatabase, panels);
    // Neither this entry nor the range string below matches a sample, so print-all passes only if
    // it ignores both.
    form.PrintRangeList = {"garbage"};
    method.PrintParams.ReportRangeStyle = 0;
    method.PrintParams.ReportRangeString = "nonsense,,";
    for (int i = 0; i < 3; ++i) QVERIFY(form.IsSampleInPrintRange(i));
    method.PrintParams.ReportRangeStyle = 1;
    QVERIFY(form.ParsePrintRange("1-2"));
    QCOMPARE(form.PrintRangeList, (QStringList{"1", "2"}));
    QVERIFY(!form.IsSampleInPrintRange(0));
    QVERIFY(form.IsSampleInPrintRange(1));
    QVERIFY(form.IsSampleInPrintRange(2));
    QVERIFY(!form.IsSampleInPrintRange(3));  // no such sample
    QVERIFY(!form.IsSampleInPrintRange(-1));
  }
};

QTEST_MAIN(tst_PrintRange)
#include "tst_PrintRange.moc"
