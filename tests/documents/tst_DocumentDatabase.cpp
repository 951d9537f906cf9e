// The document database: statements with bound texts, the per-operation
// connection, the name-to-id lists and their order, read errors.
#include <QComboBox>
#include <QFile>
#include <QIODevice>
#include <QSqlDatabase>
#include <QStringLiteral>
#include <QTest>
#include <QVariantList>

#include "documents/AdoConn.h"
#include "documents/DatabaseError.h"
#include "documents/DocumentLists.h"
#include "documents/DocumentStatements.h"
#include "support/ScriptedPresenter.h"
#include "DocumentsFixture.h"

// Besides its own subject, nearly each test looks for connections left behind, in two ways:
// AdoConn's own count and Qt's list of connection names. A connection belongs to one operation, so
// after Close both have to be back at nothing; a new test that opens an AdoConn should close it
// before making those checks.
class TestDocumentDatabase : public QObject {
  Q_OBJECT

  static QStringList SearchNames(const DocumentStatements::Search& search) {
    // Each row becomes one string, its fields joined by '|', so a test can compare whole results
    // in one go. The two names at the end are read through the aliases that the search statement
    // gives them.
    QStringList found;
    AdoConn conn;
    // OpenRecordset hands out a reference tied to conn, so the rows are read to the end before
    // conn is closed.
    Recordset& rows = conn.OpenRecordset(search.sql, search.params);
    while (!rows.IsEOF()) {
      found << rows.Field(QStringLiteral("file_name")) + u'|' + rows.Field(QStringLiteral("file_path")) + u'|' +
                   rows.Field(QStringLiteral("index_key")) + u'|' + rows.Field(QStringLiteral("category_name")) +
                   u'|' + rows.Field(QStringLiteral("element_name"));
      rows.MoveNext();
    }
    conn.Close();
    return found;
  }

 private slots:
  void apostrophesAreStoredAndFound() {
    DocumentsFixture fx;
    const QString name = QStringLiteral("O'Brien's notes.txt");
    const QString path = QStringLiteral("/home/o'neil/it's here/O'Brien's notes.txt");
    // Pasted into a statement, this text would end the string literal and start a second
    // statement. Bound as a parameter it is plain data, which the comparison with the stored
    // column shows.
    const QString keys = QStringLiteral("it's'; DROP TABLE docinfo; --");
    {
      AdoConn conn;
      // The two ids are written into the statement itself; the four texts are bound in the order
      // file name, path, backup name, keywords.
      QVERIFY(conn.Execute(DocumentStatements::InsertDocument(4, 1), {name, path, QStringLiteral("{X}.txt"), keys}));
      conn.Close();
    }
    QCOMPARE(AdoConn::OpenConnections(), 0);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    const QList<QVariantList> rows = fx.Documents();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1].toInt(), 4);
    QCOMPARE(rows[0][2].toInt(), 1);
    QCOMPARE(rows[0][3].toString(), name);
    QCOMPARE(rows[0][4].toString(), path);
    QCOMPARE(rows[0][6].toString(), keys);
    // Found by a keyword holding the apostrophe, read through the aliases.
    const QStringList found = SearchNames(DocumentStatements::SearchDocuments(4, 1, {QStringLiteral("it's'")}));
    QCOMPARE(found, QStringList{name + u'|' + path + u'|' + keys + QStringLiteral("|中药|砷")});
    // With no keywords given, the ids alone decide: the row has element 1, so asking for element 2
    // finds nothing.
    QVERIFY(SearchNames(DocumentStatements::SearchDocuments(4, 2, {})).isEmpty());
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
  }

  void listsLoadInCodePageOrderAndKeepTheLaterId() {
    DocumentsFixture fx;
    // 中药 is there twice, with ids 1 and 4. The four rows make three names, and looking up 中药 gives
    // 4, the id read later.
    QVERIFY(fx.Seed({{1, QStringLiteral("中药")}, {2, QStringLiteral("阿胶")}, {3, QStringLiteral("Zinc")},
                     {4, QStringLiteral("中药")}},
                    {{7, QStringLiteral("汞")}, {9, QStringLiteral("砷")}})
                .isEmpty());
    ScriptedPresenter presenter;
    DocumentLists lists;
    lists.LoadLists();
    QVERIFY(presenter.Texts().isEmpty());
    // "阿胶" (B0 A2) before "中药" (D6 D0): code page order, not code points
    // (U+963F after U+4E2D).
    QCOMPARE(lists.categoryIds.Names(),
             (QStringList{QStringLiteral("Zinc"), QStringLiteral("阿胶"), QStringLiteral("中药")}));
    QCOMPARE(lists.categoryIds.Find(QStringLiteral("中药")), std::optional<int>(4));
    QCOMPARE(lists.elementIds.Find(QStringLiteral("砷")), std::optional<int>(9));
    QCOMPARE(AdoConn::OpenConnections(), 0);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());

    QComboBox category, element;
    lists.FillChoiceBoxes(&category, &element);
    // Three distinct names and "未选择" in front make four entries, so index 2 is the second name in
    // order, 阿胶.
    QCOMPARE(category.count(), 4);
    QCOMPARE(category.itemText(0), QStringLiteral("未选择"));
    QCOMPARE(category.currentIndex(), 0);
    QCOMPARE(category.itemText(2), QStringLiteral("阿胶"));
    QCOMPARE(element.count(), 3);
    // Filling again starts afresh.
    category.setCurrentIndex(3);
    // Without clearing first, the second fill would leave more than four entries, and the choice
    // of entry 3 would survive.
    lists.FillChoiceBoxes(&category, &element);
    QCOMPARE(category.count(), 4);
    QCOMPARE(category.currentIndex(), 0);
  }

  void missingOrForeignDatabaseGivesEmptyListsSilently() {
    // Runs once with no file at all and once with a file whose content is not a database. Both
    // have to end the same way: empty lists, no message box and no exception out of LoadLists.
    for (const bool foreign : {false, true}) {
      DocumentsFixture fx(false);
      if (foreign) {
        QFile f(fx.Database());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Standard Jet DB, not a database of ours");
      }
      ScriptedPresenter presenter;
      DocumentLists lists;
      lists.LoadLists();
      QVERIFY(lists.categoryIds.IsEmpty());
      QVERIFY(lists.elementIds.IsEmpty());
      QVERIFY(presenter.Texts().isEmpty());
      // The program never creates the database.
      QCOMPARE(QFile::exists(fx.Database()), foreign);
      AdoConn conn;
      // An unusable database is reported in three ways: Execute returns false, OpenRecordset gives
      // a set that is not open, and reading from that set throws DatabaseError. Code that opens a
      // recordset therefore has to expect the exception at its first read, not at the opening.
      QVERIFY(!conn.Execute(DocumentStatements::InsertDocument(1, 1), {QString(), QString(), QString(), QString()}));
      QVERIFY(!conn.OpenRecordset(DocumentStatements::SelectCategories()).IsOpen());
      QVERIFY_THROWS_EXCEPTION(DatabaseError, conn.OpenRecordset(DocumentStatements::SelectCategories()).IsEOF());
      conn.Close();
      QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }
  }

  void nullNameStopsWithTheErrorBoxAndKeepsEarlierRows() {
    DocumentsFixture fx;
    QVERIFY(fx.Seed({{1, QStringLiteral("环境")}, {2, QString()}, {3, QStringLiteral("农业")}}, {{1, QStringLiteral("砷")}})
                .isEmpty());
    // The row is seeded with an empty name and only then set to NULL, so the stored value is a
    // real NULL whatever Seed makes of an empty text.
    QVERIFY(fx.Exec(QStringLiteral("UPDATE category SET name = NULL WHERE category_id = 2")));
    ScriptedPresenter presenter;
    DocumentLists lists;
    lists.LoadLists();
    QCOMPARE(presenter.Messages().size(), 1);
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("Lumiscribe"));
    QCOMPARE(presenter.Messages()[0].style, unsigned(MB_OK));
    QVERIFY(presenter.Messages()[0].text.contains(QStringLiteral("Null")));
    // The error ends the whole load and not just the one row: 环境 was read before it and is kept,
    // 农业 after it is missing, and the elements, which had a valid row, are not loaded at all. The
    // connection is still closed, as the checks below show.
    QCOMPARE(lists.categoryIds.Names(), QStringList{QStringLiteral("环境")});
    QVERIFY(lists.elementIds.IsEmpty());
    QCOMPARE(AdoConn::OpenConnections(), 0);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
  }

  void aFailedStatementIsMetAtTheFirstRead() {
    DocumentsFixture fx;
    AdoConn conn;
    Recordset& rows = conn.OpenRecordset(QStringLiteral("SELECT nothing FROM nowhere"));
    QVERIFY(!rows.IsOpen());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rows.IsEOF());
    QVERIFY(!conn.Execute(QStringLiteral("DELETE FROM nowhere")));
    // Failed statements do not close the connection; it counts as open until Close is called.
    QCOMPARE(AdoConn::OpenConnections(), 1);
    conn.Close();
    QCOMPARE(AdoConn::OpenConnections(), 0);
  }

  // Leading blanks and a sign are accepted, reading stops at the first character that is not a
  // digit ("17abc" gives 17), and a text without a number gives 0 instead of an error. A result of
  // 0 can therefore mean "0" or no number.
  void leadingNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("trailing text") << "17abc" << 17;
    QTest::newRow("no digits") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blank and sign") << " -5" << -5;
  }
  void leadingNumbers() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(LeadingNumber(text), value);
  }
};

// Runs the slots in the order they are declared; each builds its own fixture, so none relies on
// rows left by another.
QTEST_MAIN(TestDocumentDatabase)
#include "tst_DocumentDatabase.moc"
