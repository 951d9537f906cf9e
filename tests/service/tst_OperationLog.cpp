// The operation log: rows written and read back by period through SQLite's
// strftime, the viewer's periods on an injected today, its listing texts,
// sorting, and Clear (asked, refused, failed); the Add-log dialog.
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <functional>
#include <QTreeView>
#include <QTreeWidget>

#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "platform/OperationLogDatabase.h"
#include "service/OperationLogFile.h"
#include "service/OperationLogModel.h"
#include "service/TAddLogForm.h"
#include "service/TLogForm.h"
#include "support/ScriptedPresenter.h"

namespace {

// Checks the operation log from its SQLite file up to the viewer and the Add-log dialog. Tests
// that need rows write them first, mostly through the program's own database class, then build a
// form, which lists the period of today as it is constructed. From there they change the tree
// node, click columns or trigger Clear, and compare the texts shown with values worked out in the
// test. The program folder, the injected today and the log sink are shared by the whole process,
// so they are set and reset around each test.
QDateTime At(int y, int m, int d, int hh, int mm, int ss = 0) { return QDateTime(QDate(y, m, d), QTime(hh, mm, ss)); }

// Runs one statement on the log file outside the program's code.
bool RawSql(const QString& file, const QString& sql) {
  // Declared outside the block below so that the result outlives the connection objects.
  bool ok = false;
  {
    // The inner block ends the database handle before removeDatabase, which needs every handle and
    // query of the connection gone. The connection has a name of its own, so it does not replace
    // the default one.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    db.setDatabaseName(file);
    // The statement runs only if the file opened; the temporary query is gone before close.
    ok = db.open() && QSqlQuery(db).exec(sql);
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("raw"));
  return ok;
}

}  // namespace

// One temporary folder serves all tests and lasts as long as the test object, so a test starts
// clean only because init removes the log file left by the one before.
class tst_OperationLog : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // Opens the log anew for each row and creates the file if it is missing. QVERIFY2 returns from
  // this helper alone: after a failure the calling test is marked failed but runs on.
  void Add(const QDateTime& moment, const QString& user, const QString& text) {
    OperationLogDatabase log(OperationLogFileName());
    QVERIFY2(log.Add(moment, user, text), qPrintable(log.LastError()));
  }

 private slots:
  // Runs before every test and every data row. The folder comes first, so that the file name asked
  // for next belongs to the temporary folder. With today fixed at 1 March 2024, yesterday is 29
  // February and last month is a leap February.
  void init() {
    SetProgramFolder(dir_.path());
    QFile::remove(OperationLogFileName());
    SetLogToday([] { return QDate(2024, 3, 1); });
  }
  // Runs after a failed test as well. The sink must go in any case: the one set by
  // addLogDialogPassesItsText refers to a local list of that test.
  void cleanup() {
    SetLogToday({});
    SetOperationLogSink({});
    SetProgramFolder(QString());
  }

  // Node numbers are 0 for all, 1 for last month, 2 for yesterday and 3 for today. Parts of the
  // date that a period does not use are expected as 0: the day of a month, and all three parts for
  // the whole log. Each row must give its values in the order of the columns.
  void periodsOfTheNodes_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // The day before 1 March depends on the leap year: 29 February in 2024, 28 in the next row's
    // 2023.
    QTest::newRow("yesterday of 1 Mar 2024") << QDate(2024, 3, 1) << 2 << int(OperationLogPeriod::OneDay) << 2024 << 2 << 29;
    QTest::newRow("yesterday of 1 Mar 2023") << QDate(2023, 3, 1) << 2 << int(OperationLogPeriod::OneDay) << 2023 << 2 << 28;
    QTest::newRow("yesterday of 1 Jan 2024") << QDate(2024, 1, 1) << 2 << int(OperationLogPeriod::OneDay) << 2023 << 12 << 31;
    // February has no day 31, so stepping back a month must not spill over into March again.
    QTest::newRow("last month of 31 Mar") << QDate(2024, 3, 31) << 1 << int(OperationLogPeriod::OneMonth) << 2024 << 2 << 0;
    // From January the month becomes 12 and the year goes down with it.
    QTest::newRow("last month of 15 Jan") << QDate(2024, 1, 15) << 1 << int(OperationLogPeriod::OneMonth) << 2023 << 12 << 0;
    QTest::newRow("today") << QDate(2024, 3, 1) << 3 << int(OperationLogPeriod::OneDay) << 2024 << 3 << 1;
    QTest::newRow("all") << QDate(2024, 3, 1) << 0 << int(OperationLogPeriod::All) << 0 << 0 << 0;
  }
  void periodsOfTheNodes() {
    QFETCH(QDate, today);
    QFETCH(int, node);
    QFETCH(int, kind);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    OperationLogPeriod p;
    QVERIFY(LogPeriodOfNode(node, today, &p));
    QCOMPARE(int(p.kind), kind);
    QCOMPARE(p.Year, year);
    QCOMPARE(p.Month, month);
    QCOMPARE(p.Day, day);
    // The numbers on either side of the valid range 0 to 3 are refused.
    QVERIFY(!LogPeriodOfNode(4, today, &p));
    QVERIFY(!LogPeriodOfNode(-1, today, &p));
  }

  // The rows sit on the edges of the periods: the last second of yesterday, the first minute of
  // last month, and a February of another year. Expected counts are 2 for today, 1 for yesterday,
  // 2 for last month and 6 for all.
  void viewerListsThePeriodsFromTheFile() {
    Add(At(2024, 3, 1, 13, 30), QStringLiteral("analyst"), QStringLiteral("View log"));
    Add(At(2024, 3, 1, 9, 5, 7), QStringLiteral("admin"), QStringLiteral("Measuring"));
    Add(At(2024, 2, 29, 23, 59, 59), QStringLiteral("analyst"), QStringLiteral("Stop"));
    Add(At(2024, 2, 1, 0, 0), QStringLiteral("analyst"), QStringLiteral("Set parameters"));
    // Same month number as last month but another year: a filter on the month alone would list
    // three rows there instead of two.
    Add(At(2023, 2, 10, 8, 0), QStringLiteral("analyst"), QStringLiteral("a year before"));
    // A text with a quote is data, not SQL.
    Add(At(2024, 1, 3, 8, 0), QStringLiteral("o'brien"), QStringLiteral("open file x'); DROP TABLE LOGTABLE; --"));

    TLogForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("LogForm"));
    QCOMPARE(form.LogTree->currentItem(), form.Nodes[TLogForm::NodeToday]);
    QCOMPARE(form.RowCount(), 2);
    // 13:30 stands before 09:05 because an unsorted listing keeps the order in which the rows were
    // added.
    QCOMPARE(form.RowTexts(0), (QStringList{"2024-03-01", "01:30:00 PM", "analyst", "View log"}));
    QCOMPARE(form.RowTexts(1), (QStringList{"2024-03-01", "09:05:07 AM", "admin", "Measuring"}));
    QCOMPARE(form.PanelText(), QStringLiteral("today    "));
    QCOMPARE(form.LogList->currentIndex().row(), 0);
    // The time column holds the whole time; the selected row is drawn in
    // the selection's colours, its text in their text colour.
    const QFontMetrics metrics(form.LogList->font());
    QVERIFY(form.LogList->columnWidth(1) > metrics.horizontalAdvance(form.RowTexts(0)[1]));
    form.show();
    // The window must be on screen before cells are measured and grabbed, or the layout may not be
    // final.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QRect rowRect;
    // Joins the cells of row 0 into one rectangle that spans all columns.
    for (int c = 0; c < TLogForm::ColumnCount; ++c)
      rowRect |= form.LogList->visualRect(form.LogList->model()->index(0, c));
    const QImage row = form.LogList->viewport()->grab(rowRect).toImage();
    const QPalette palette = form.LogList->palette();
    // Either colour counts, since the window may or may not have the focus while the test runs.
    const QSet<QRgb> highlight{palette.color(QPalette::Active, QPalette::Highlight).rgb(),
                               palette.color(QPalette::Inactive, QPalette::Highlight).rgb()};
    int selectionPixels = 0;
    for (int y = 0; y < row.height(); ++y)
      for (int x = 0; x < row.width(); ++x) selectionPixels += highlight.contains(row.pixel(x, y)) ? 1 : 0;
    // More than half of the pixels is enough, because the text and its smoothed edges cover part
    // of the background.
    QVERIFY2(selectionPixels > row.width() * row.height() / 2, QByteArray::number(selectionPixels).constData());
    form.hide();

    form.LogTree->setCurrentItem(form.Nodes[TLogForm::NodeYesterday]);
    QCOMPARE(form.RowCount(), 1);
    QCOMPARE(form.RowTexts(0).value(3), QStringLiteral("Stop"));
    QCOMPARE(form.PanelText(), QStringLiteral("yesterday    "));
    form.LogTree->setCurrentItem(form.Nodes[TLogForm::NodeLastMonth]);
    QCOMPARE(form.RowCount(), 2);
    QCOMPARE(form.RowTexts(0).value(3), QStringLiteral("Stop"));
    QCOMPARE(form.RowTexts(1).value(3), QStringLiteral("Set parameters"));
    form.LogTree->setCurrentItem(form.Nodes[TLogForm::NodeAll]);
    QCOMPARE(form.RowCount(), 6);
    // The oldest entry of 2024 comes last because it was added last; its text returns unchanged,
    // quote and semicolons included.
    QCOMPARE(form.RowTexts(5), (QStringList{"2024-01-03", "08:00:00 AM", "o'brien",
                                            "open file x'); DROP TABLE LOGTABLE; --"}));
    QCOMPARE(form.PanelText(), QStringLiteral("All the log    "));
    QVERIFY(form.TodayPanelText().startsWith(QStringLiteral("Today is: ")));
    QVERIFY(form.TodayPanelText().contains(QStringLiteral("2024")));
    QCOMPARE(form.FilePanelText(), QStringLiteral("Log file: ") + OperationLogFileName());
  }

  // Tells two empty lists apart: a file that cannot be read, and a readable one with no row in the
  // period. The first form is closed before the file is created.
  void emptyAndMissingLogs() {
    {
      // No file: the listing fails with its text and creates nothing.
      TLogForm form;
      QCOMPARE(form.RowCount(), 0);
      QCOMPARE(form.PanelText(), QStringLiteral("The log could not be read."));
      // Opening a missing SQLite file normally creates it, so the viewer has to avoid that when it
      // only reads.
      QVERIFY(!QFile::exists(OperationLogFileName()));
    }
    // Falls in last month, so the file exists while today stays empty.
    Add(At(2024, 2, 3, 10, 0), QStringLiteral("analyst"), QStringLiteral("older"));
    TLogForm form;
    QCOMPARE(form.RowCount(), 0);
    QCOMPARE(form.PanelText(), QStringLiteral("today No Record"));
  }

  void sortingByColumns() {
    Add(At(2024, 3, 1, 11, 0), QStringLiteral("bob"), QStringLiteral("b"));
    Add(At(2024, 3, 1, 13, 30), QStringLiteral("Alice"), QStringLiteral("C"));
    Add(At(2024, 2, 29, 9, 0), QStringLiteral("carol"), QStringLiteral("a"));
    TLogForm form;
    form.LogTree->setCurrentItem(form.Nodes[TLogForm::NodeAll]);
    // Collects one column from top to bottom, so that a single comparison checks the order of all
    // rows.
    auto column = [&form](int c) {
      QStringList out;
      for (int r = 0; r < form.RowCount(); ++r) out << form.RowTexts(r).value(c);
      return out;
    };
    // The listing runs as the rows were added; the first click on Date
    // lists the newest first, each day's entries by their time.
    QCOMPARE(column(0), (QStringList{"2024-03-01", "2024-03-01", "2024-02-29"}));
    QCOMPARE(form.HeaderImage(0), int(TLogForm::NoImage));
    form.LogListColumnClick(0);
    QCOMPARE(column(0), (QStringList{"2024-03-01", "2024-03-01", "2024-02-29"}));
    // The dates looked the same before the click; only the times show that 13:30 has moved ahead
    // of 11:00.
    QCOMPARE(column(1), (QStringList{"01:30:00 PM", "11:00:00 AM", "09:00:00 AM"}));
    QCOMPARE(form.HeaderImage(0), int(TLogForm::ImageDescending));
    form.LogListColumnClick(0);
    QCOMPARE(column(1), (QStringList{"09:00:00 AM", "11:00:00 AM", "01:30:00 PM"}));
    QCOMPARE(form.HeaderImage(0), int(TLogForm::ImageAscending));
    // User starts descending (case-insensitive) and clears the other images.
    form.LogListColumnClick(2);
    QCOMPARE(column(2), (QStringList{"carol", "bob", "Alice"}));
    QCOMPARE(form.HeaderImage(2), int(TLogForm::ImageDescending));
    QCOMPARE(form.HeaderImage(0), int(TLogForm::NoImage));
    form.LogListColumnClick(2);
    QCOMPARE(column(2), (QStringList{"Alice", "bob", "carol"}));
    // Time orders by the moment, day and time together, never as text.
    form.SortbyDateClick(1);  // the Display item: descending first
    // As text, descending order would start with "11:00:00 AM" and end with "01:30:00 PM", giving
    // b, a, C.
    QCOMPARE(column(3), (QStringList{"C", "b", "a"}));
    form.SortbyDateClick(1);
    QCOMPARE(column(1), (QStringList{"09:00:00 AM", "11:00:00 AM", "01:30:00 PM"}));
    QVERIFY(form.SortAscending(1));
    form.ViewMenuPopup();
    // Opening the menu brings the check marks up to date; only the item of the column sorted last
    // may carry one.
    for (int i = 0; i < TLogForm::ColumnCount; ++i) QCOMPARE(form.SortItems[i]->isChecked(), i == 1);
    // Each column keeps its own direction.
    form.LogListColumnClick(3);
    // This column shows that case is ignored: by character code the capital C would sort below
    // both small letters, giving b, a, C.
    QCOMPARE(column(3), (QStringList{"C", "b", "a"}));
    // Back on Date: its stored direction (ascending), not flipped.
    form.LogListColumnClick(0);
    // The second click on Date had left it ascending. A click flips the direction only when the
    // column is already the sorted one.
    QVERIFY(form.SortAscending(0));
    QCOMPARE(form.HeaderImage(0), int(TLogForm::ImageAscending));
    QCOMPARE(column(3), (QStringList{"a", "b", "C"}));
    // The chosen order holds for the next period listed.
    form.LogListColumnClick(0);
    form.LogTree->setCurrentItem(form.Nodes[TLogForm::NodeToday]);
    // The rows were added as b, then C, so this order can come only from the sort carried over to
    // the new period.
    QCOMPARE(column(3), (QStringList{"C", "b"}));
    QCOMPARE(form.HeaderImage(0), int(TLogForm::ImageDescending));
  }

  // A log of years: each period shows its first rows at once, the rest come
  // as the list scrolls, and every period ends with exactly its own rows.
  void largeLogListsAsItScrolls() {
    // A row every 30 minutes from 15 Jan 2023 on: 20,000 rows, past "today".
    constexpr int kRows = 20000;
    // 20,000 half hours are about 416 days, so the rows run into 6 March 2024 and some lie after
    // the injected today.
    const QDateTime first = At(2023, 1, 15, 0, 0);
    // Row 0 goes through the program's own code, which creates the file and the table that the
    // bulk insert needs.
    Add(first, QStringLiteral("analyst"), QStringLiteral("row 0"));
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bulk"));
      db.setDatabaseName(OperationLogFileName());
      // One transaction for all inserts; otherwise SQLite would commit each of the 19,999 rows
      // separately.
      QVERIFY(db.open() && db.transaction());
      QSqlQuery insert(db);
      QVERIFY(insert.prepare(QString::fromUtf8("INSERT INTO LOGTABLE (\"日期\", \"用户\", \"日志\") VALUES (?, ?, ?)")));
      for (int i = 1; i < kRows; ++i) {
        // Uses the program's own conversion, so the bulk rows hold moments in the same form as
        // logged ones.
        insert.addBindValue(OperationLogDatabase::MomentText(first.addSecs(1800LL * i)));
        // Odd rows belong to admin and even ones to analyst, which gives the sort by user two long
        // runs of equal keys.
        insert.addBindValue(i % 2 ? QStringLiteral("admin") : QStringLiteral("analyst"));
        insert.addBindValue(QStringLiteral("row %1").arg(i));
        QVERIFY(insert.exec());
      }
      QVERIFY(db.commit());
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bulk"));

    // Row numbers of each period, worked out here from the moments.
    const QDate today(2024, 3, 1);
    // Filters by date in plain C++, independent of the SQL under test. The numbers come out
    // ascending, so first() and last() are the ends of the unsorted listing. A day normally has 48
    // rows.
    const auto rowsOf = [&](const std::function<bool(const QDate&)>& in) {
      QList<int> rows;
      for (int i = 0; i < kRows; ++i)
        if (in(first.addSecs(1800LL * i).date())) rows << i;
      return rows;
    };
    struct Period {
      int node;
      QList<int> rows;
    };
    const Period periods[] = {
        {TLogForm::NodeToday, rowsOf([&](const QDate& d) { return d == today; })},
        {TLogForm::NodeYesterday, rowsOf([&](const QDate& d) { return d == today.addDays(-1); })},
        {TLogForm::NodeLastMonth, rowsOf([](const QDate& d) { return d.year() == 2024 && d.month() == 2; })},
        {TLogForm::NodeAll, rowsOf([](const QDate&) { return true; })},
    };
    TLogForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const Period& p : periods) {
      form.LogTree->setCurrentItem(form.Nodes[p.node]);
      const QString node = form.Nodes[p.node]->text(0);
      QVERIFY2(form.RowCount() > 0 && form.RowCount() <= std::max<int>(p.rows.size(), OperationLogModel::kFirstPageRows),
               qPrintable(node));
      QCOMPARE(form.RowTexts(0).value(3), QStringLiteral("row %1").arg(p.rows.first()));
      QCOMPARE(form.PanelText(), node + QStringLiteral("    "));
      QCOMPARE(form.LogList->currentIndex().row(), 0);
      // Scrolling to the end reads the rest.
      for (int tries = 0; !form.LogRows->AtEnd() && tries < 1000; ++tries) {
        // Scrolling makes the view ask the model for its next page, and processing events lets it
        // take the rows in. The limit on tries keeps a model that never reaches its end from
        // hanging the test.
        form.LogList->scrollToBottom();
        QCoreApplication::processEvents();
      }
      // Checked before the count, so a loop stopped by its limit is reported as such.
      QVERIFY2(form.LogRows->AtEnd(), qPrintable(node));
      QCOMPARE(form.RowCount(), p.rows.size());
      const int last = p.rows.last();
      QCOMPARE(form.RowTexts(form.RowCount() - 1),
               (QStringList{first.addSecs(1800LL * last).toString(QStringLiteral("yyyy-MM-dd")),
                            first.addSecs(1800LL * last).toString(QStringLiteral("hh:mm:ss AP")),
                            last % 2 ? QStringLiteral("admin") : QStringLiteral("analyst"),
                            QStringLiteral("row %1").arg(last)}));
    }
    // Newest first is one click away: the database orders the period, the
    // list shows its first page at once and reads the rest in that order
    // as it scrolls; pages part inside runs of equal keys (the users) lose
    // and repeat no row.
    struct Order {
      // The column to click, how often, and the log texts then expected in the first and last row.
      int column;
      int clicks;
      QString first;
      QString last;
    };
    // A first click sorts descending. By text, "row 9999" is the greatest, above "row 19999". By
    // user, analyst comes before admin, and equal users run from the newest row down: 19998 is the
    // highest even number, and row 1 is the lowest odd one.
    const Order orders[] = {
        {0, 1, QStringLiteral("row %1").arg(kRows - 1), QStringLiteral("row 0")},
        {3, 1, QStringLiteral("row 9999"), QStringLiteral("row 0")},
        {2, 1, QStringLiteral("row %1").arg(kRows - 2), QStringLiteral("row 1")},
    };
    for (const Order& o : orders) {
      // Leaving for another node and coming back lists the whole log afresh; selecting the node
      // that is already current would change nothing.
      form.LogTree->setCurrentItem(form.Nodes[TLogForm::NodeToday]);
      form.LogTree->setCurrentItem(form.Nodes[TLogForm::NodeAll]);
      for (int i = 0; i < o.clicks; ++i) form.LogListColumnClick(o.column);
      // Only part of the rows may be loaded after the click, or the scrolling below would prove
      // nothing.
      QVERIFY(!form.LogRows->AtEnd() && form.RowCount() < kRows);
      QCOMPARE(form.RowTexts(0).value(3), o.first);
      for (int tries = 0; !form.LogRows->AtEnd() && tries < 1000; ++tries) {
        form.LogList->scrollToBottom();
        QCoreApplication::processEvents();
      }
      QCOMPARE(form.RowCount(), kRows);
      QCOMPARE(form.RowTexts(kRows - 1).value(3), o.last);
      QSet<QString> texts;
      for (int r = 0; r < kRows; ++r) texts.insert(form.RowTexts(r).value(3));
      // Every row has a text of its own, so 20,000 rows with 20,000 different texts mean that none
      // was lost or repeated.
      QCOMPARE(texts.size(), kRows);
    }
  }

  void clearAsksAndReportsAFailure() {
    Add(At(2024, 3, 1, 8, 0), QStringLiteral("analyst"), QStringLiteral("one"));
    Add(At(2024, 3, 1, 9, 0), QStringLiteral("analyst"), QStringLiteral("two"));
    ScriptedPresenter presenter;
    TLogForm form;
    QCOMPARE(form.RowCount(), 2);

    // The answer must be queued before the action, because the question is asked while the action
    // runs.
    presenter.QueueAnswer(IDNO);
    form.ClearItem->trigger();
    QCOMPARE(presenter.Messages().value(0).text, QStringLiteral("Do you want to clear the database?"));
    QCOMPARE(presenter.Messages().value(0).caption, QStringLiteral("Information"));
    QCOMPARE(presenter.Messages().value(0).style, unsigned(MB_YESNO | MB_ICONEXCLAMATION));
    QCOMPARE(form.RowCount(), 2);
    QList<OperationLogRow> rows;
    // Reads the file itself, since an unchanged list would not prove that the rows are still
    // stored.
    QVERIFY(OperationLogDatabase(OperationLogFileName()).Select({}, &rows));
    QCOMPARE(rows.size(), 2);

    // A DELETE that fails is told, and the list still shows the rows.
    QVERIFY(RawSql(OperationLogFileName(),
                   QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON LOGTABLE BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    // Drops the messages of the first attempt, so that index 0 is the new question and index 1 the
    // error. The trigger just created aborts the DELETE, and SQLite then undoes that statement.
    presenter.Clear();
    presenter.QueueAnswer(IDYES);
    form.ClearItemClick();
    QCOMPARE(presenter.Texts().size(), 2);
    QVERIFY(presenter.Texts()[1].startsWith(QStringLiteral("The log could not be cleared: ")));
    QCOMPARE(presenter.Messages()[1].caption, QStringLiteral("Error"));
    QCOMPARE(form.RowCount(), 2);
    QCOMPARE(form.PanelText(), QStringLiteral("today    "));

    QVERIFY(RawSql(OperationLogFileName(), QStringLiteral("DROP TRIGGER keep")));
    presenter.Clear();
    presenter.QueueAnswer(IDYES);
    form.ClearItemClick();
    // Only the question this time: a successful clear shows no further message.
    QCOMPARE(presenter.Texts().size(), 1);
    QCOMPARE(form.RowCount(), 0);
    QCOMPARE(form.PanelText(), QStringLiteral("today No Record"));
  }

  void addLogDialogPassesItsText() {
    QStringList logged;
    // Stands in for the log and records each text it is handed, so the test needs no database.
    SetOperationLogSink([&logged](const QString& text) {
      logged << text;
      return QString();
    });
    {
      TAddLogForm form;
      QCOMPARE(form.windowTitle(), QStringLiteral("Add Record Log"));
      QCOMPARE(form.ValueList->currentText(), QStringLiteral("ValueList"));
      form.CancelBtn->click();
    }
    // Cancel must not hand anything to the sink, not even the text the box starts with.
    QVERIFY(logged.isEmpty());
    TAddLogForm form;
    form.ValueList->setEditText(QStringLiteral("Lamp A replaced"));
    form.OKBtn->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Comparing the whole list also shows that OK logs the text exactly once.
    QCOMPARE(logged, QStringList{QStringLiteral("Lamp A replaced")});
  }

  void addCreatesTheFileAndReportsAFolder() {
    OperationLogDatabase log(OperationLogFileName());
    QVERIFY(log.Add(At(2024, 3, 1, 8, 0), QStringLiteral("analyst"), QStringLiteral("first")));
    QVERIFY(QFile::exists(OperationLogFileName()));
    // A folder cannot be opened as a database file, which forces the failure without touching
    // permissions.
    OperationLogDatabase folder(dir_.path());
    QVERIFY(!folder.Add(At(2024, 3, 1, 8, 0), QStringLiteral("analyst"), QStringLiteral("x")));
    QVERIFY(!folder.LastError().isEmpty());
  }
};

// Creates the application object the widgets need and runs the slots. The generated file included
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_OperationLog)
#include "tst_OperationLog.moc"
