// The search page: filters and their statement, the list, the current
// row, and the document actions through a recording shell service; once
// through the desktop's service with a stub "xdg-open".
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QIODevice>
#include <QLatin1String>
#include <QLineEdit>
#include <QMenu>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVariantList>

#include "DocumentsFixture.h"
#include "RecordingShell.h"
#include "documents/CChildEditDlg.h"
#include "documents/CChildViewDlg.h"
#include "documents/CComboBoxXP.h"
#include "documents/DesktopShell.h"
#include "documents/DocumentLists.h"
#include "documents/DocumentStatements.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

namespace {
// Searches a small database through the page and checks the statement, the listed rows and what
// the document actions do. SearchFixture writes the files and rows first, then loads the lists and
// builds the page from them; a slot then sets filters, calls OnSearch, selects rows and calls an
// action. Questions are answered by ScriptedPresenter, so an answer has to be queued before the
// action that asks. RecordingShell notes its calls as "open", "show" or "trash" and a path. The
// constant is the part of the statement that comes before the filters.
const QString kBase = QStringLiteral(
    "SELECT id,element.name AS element_name,category.name AS category_name,file_name,file_path,file_save_name,"
    "index_key FROM docinfo,element,category WHERE docinfo.element_id = element.element_id and "
    "docinfo.category_id = category.category_id");

struct Row {
  // The category_id and element_id of the record. The record's own id is not given here: it
  // follows from the order of insertion, starting at 1.
  int category, element;
  QString name, keys;
};

// A fixture database with documents whose files lie in the fixture folder
// and whose backups lie in the backup folder.
struct SearchFixture {
  // Members are destroyed from the last to the first, so the page goes before the lists it was
  // built from, and these go before the database fixture.
  DocumentsFixture fx;
  DocumentLists lists;
  // Held by pointer because the page can be built only after the rows are inserted and the lists
  // loaded, which happens in the constructor's body.
  std::unique_ptr<CChildViewDlg> page;

  explicit SearchFixture(const QList<Row>& rows) {
    for (const Row& r : rows) {
      const QString path = fx.File(r.name);
      // A document contains its own name and its backup "backup of" and the name, so a test that
      // reads a file can tell which of the two it got.
      WriteFile(path, r.name.toUtf8());
      WriteFile(fx.Backup(QStringLiteral("{B}") + r.name), "backup of " + r.name.toUtf8());
      fx.Exec(QStringLiteral("INSERT INTO docinfo (category_id, element_id, file_name, file_path, file_save_name, "
                             "index_key) VALUES (?, ?, ?, ?, ?, ?)"),
              {r.category, r.element, r.name, path, QStringLiteral("{B}") + r.name, r.keys});
    }
    // Has to come before the page is made, since the page gets its boxes from these lists.
    lists.LoadLists();
    page = std::make_unique<CChildViewDlg>(lists);
  }
  // Replaces a file's earlier content. If the file cannot be opened, nothing is written and
  // nothing is reported. It is static so that slots can also write files outside the fixture.
  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  // Sets the three filters without searching. An empty name selects entry 0, the "nothing chosen"
  // one; other names must be in the box, because findText gives -1 for an unknown one and that
  // would leave the box without a choice.
  void Filter(const QString& category, const QString& element, const QString& keys) {
    page->CategoryBox()->setCurrentIndex(category.isEmpty() ? 0 : page->CategoryBox()->findText(category));
    page->ElementBox()->setCurrentIndex(element.isEmpty() ? 0 : page->ElementBox()->findText(element));
    page->KeywordsEdit()->setText(keys);
  }
  // The ids in the order of the list, so comparisons check the order as well as the set.
  QStringList ListedIds() const {
    QStringList ids;
    for (int i = 0; i < page->List()->topLevelItemCount(); ++i)
      ids << page->List()->topLevelItem(i)->text(CChildViewDlg::kId);
    return ids;
  }
  // Replaces the selection, so an empty list just clears it. Rows are positions in the list, not
  // record ids, and are selected in the order given.
  void Select(const QList<int>& rows) {
    page->List()->clearSelection();
    for (int r : rows) page->List()->topLevelItem(r)->setSelected(true);
  }
};

// These become ids 1 to 4. Category 4 is "中药", element 1 is "砷" and element 2 is "汞". The third
// record has an empty keyword text, which is not NULL and so still matches an empty piece; the
// fourth contains both LIKE wildcards as plain characters.
const QList<Row> kRows = {{4, 1, QStringLiteral("a.pdf"), QStringLiteral("alpha beta")},
                          {8, 2, QStringLiteral("b.txt"), QStringLiteral("gamma")},
                          {4, 2, QStringLiteral("c.doc"), QStringLiteral("")},
                          {4, 1, QStringLiteral("d.xls"), QStringLiteral("100%_pure")}};
}  // namespace

class TestSearchPage : public QObject {
  Q_OBJECT

 private slots:
  // Every separator splits, so spaces at the start, at the end or doubled give empty pieces: "a
  // b" becomes "a", "" and "b". The search relies on this, as an empty piece turns into a pattern
  // of its own.
  void splitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("one") << "abc" << QStringList{"abc"};
    QTest::newRow("two") << "a b" << QStringList{"a", "b"};
    QTest::newRow("leading") << " a" << QStringList{"", "a"};
    QTest::newRow("doubled") << "a  b" << QStringList{"a", "", "b"};
    QTest::newRow("trailing") << "a " << QStringList{"a", ""};
    QTest::newRow("tab is no separator") << "a\tb" << QStringList{"a\tb"};
  }
  void splitText() {
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(CChildViewDlg::SplitText(text, QStringLiteral(" ")), pieces);
  }

  void filters_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("keys");
    // What the filters append to kBase; params are the values bound to its question marks, and ids
    // the records that should be listed.
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("nothing chosen") << "" << "" << "" << "" << QVariantList{} << QStringList{"1", "2", "3", "4"};
    QTest::newRow("category") << "中药" << "" << "" << " and docinfo.category_id=4" << QVariantList{}
                              << QStringList{"1", "3", "4"};
    QTest::newRow("element") << "" << "汞" << "" << " and docinfo.element_id=2" << QVariantList{}
                             << QStringList{"2", "3"};
    QTest::newRow("both") << "中药" << "汞" << "" << " and docinfo.category_id=4 and docinfo.element_id=2"
                          << QVariantList{} << QStringList{"3"};
    // Keywords are alternatives: the brackets keep the "or" parts together, so that they do not
    // loosen the category and element conditions joined with "and".
    QTest::newRow("or group") << "" << "" << "alpha gamma"
                              << " and (index_key like ? or index_key like ?)"
                              << QVariantList{"%alpha%", "%gamma%"} << QStringList{"1", "2"};
    // The leading space gives an empty first piece and so the pattern "%%", which fits any text
    // that is not NULL. Through the "or" it makes the second keyword irrelevant.
    QTest::newRow("empty piece matches all") << "" << "" << " gamma"
                                             << " and (index_key like ? or index_key like ?)"
                                             << QVariantList{"%%", "%gamma%"} << QStringList{"1", "2", "3", "4"};
    // The user's percent sign is not escaped. The pattern "%a%a%" wants two letters a, which
    // "alpha beta" and "gamma" have and "100%_pure" has not.
    QTest::newRow("percent is a wildcard") << "" << "" << "a%a" << " and (index_key like ?)"
                                           << QVariantList{"%a%a%"} << QStringList{"1", "2"};
    QTest::newRow("underscore is a wildcard") << "" << "" << "g_mma" << " and (index_key like ?)"
                                              << QVariantList{"%g_mma%"} << QStringList{"2"};
    // The apostrophe travels as a bound value and not in the statement's text, so it cannot end a
    // string there; the search runs normally and finds nothing.
    QTest::newRow("apostrophe") << "中药" << "" << "it's" << " and docinfo.category_id=4 and (index_key like ?)"
                                << QVariantList{"%it's%"} << QStringList{};
  }
  void filters() {
    QFETCH(QString, category);
    QFETCH(QString, element);
    QFETCH(QString, keys);
    QFETCH(QString, tail);
    QFETCH(QVariantList, params);
    QFETCH(QStringList, ids);
    SearchFixture s(kRows);
    ScriptedPresenter presenter;
    // 0 stands for "nothing chosen". The result of Find is dereferenced directly, so the names in
    // the table must exist in the fixture's lists.
    const int categoryId = category.isEmpty() ? 0 : *s.lists.categoryIds.Find(category);
    const int elementId = element.isEmpty() ? 0 : *s.lists.elementIds.Find(element);
    // Empty keywords are passed as no pieces at all, so that no "like" condition is added; the
    // page has to treat them the same way for the ids to agree.
    const auto search = DocumentStatements::SearchDocuments(
        categoryId, elementId, keys.isEmpty() ? QStringList() : CChildViewDlg::SplitText(keys, QStringLiteral(" ")));
    QCOMPARE(search.sql, kBase + tail);
    QCOMPARE(search.params, params);
    // The same filters again, now through the page's own boxes, to tie the statement checked above
    // to what the user sees.
    s.Filter(category, element, keys);
    s.page->OnSearch();
    QCOMPARE(s.ListedIds(), ids);
    QVERIFY(presenter.Texts().isEmpty());
  }

  void listColumnsAndReset() {
    SearchFixture s(kRows);
    ScriptedPresenter presenter;
    s.page->OnSearch();
    QTreeWidgetItem* row = s.page->List()->topLevelItem(0);
    QStringList texts;
    for (int c = 0; c < CChildViewDlg::kColumns; ++c) texts << row->text(c);
    // The columns do not follow the order of the selected fields: category comes before element,
    // and keywords and save name come before the path.
    QCOMPARE(texts, (QStringList{"1", "中药", "砷", "a.pdf", "alpha beta", "{B}a.pdf", s.fx.File("a.pdf")}));
    // The two columns are hidden but filled, as the texts above show.
    QVERIFY(s.page->List()->isColumnHidden(CChildViewDlg::kSaveName));
    QVERIFY(s.page->List()->isColumnHidden(CChildViewDlg::kPath));
    QCOMPARE(s.page->List()->headerItem()->text(4), QStringLiteral("关键字"));
    // Reset clears the filters and keeps the list.
    s.Filter(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("x"));
    s.page->OnReset();
    QCOMPARE(s.page->CategoryBox()->currentIndex(), 0);
    QCOMPARE(s.page->ElementBox()->currentIndex(), 0);
    QVERIFY(s.page->KeywordsEdit()->text().isEmpty());
    // The filters set above were not searched for, so the four rows come from the first search.
    QCOMPARE(s.ListedIds().size(), 4);
  }

  void nullTextStopsTheSearchKeepingEarlierRows() {
    SearchFixture s(kRows);
    // Id 3 sits in the middle, so the rows read before it can be told from those after it. The
    // search adds ids 1 and 2, fails at the NULL with one message and does not go on to id 4.
    QVERIFY(s.fx.Exec(QStringLiteral("UPDATE docinfo SET index_key = NULL WHERE id = 3")));
    ScriptedPresenter presenter;
    s.page->OnSearch();
    QCOMPARE(s.ListedIds(), (QStringList{"1", "2"}));
    QCOMPARE(presenter.Messages().size(), 1);
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("Lumiscribe"));
    // A NULL index_key never matches a keyword, not even the empty piece.
    s.page->KeywordsEdit()->setText(QStringLiteral(" "));
    s.page->OnSearch();
    QCOMPARE(s.ListedIds(), (QStringList{"1", "2", "4"}));
    // No database: the search says so.
    presenter.Clear();
    s.fx.RemoveDatabase();
    s.page->OnSearch();
    // The list is emptied even though the search fails, so old rows do not stay as if they were
    // its result.
    QCOMPARE(s.ListedIds(), QStringList{});
    QCOMPARE(presenter.Messages().size(), 1);
  }

  void actionsUseTheLowestSelectedRow() {
    SearchFixture s(kRows);
    ScriptedPresenter presenter;
    RecordingShell shell;
    s.page->OnSearch();
    // With nothing selected the three actions return without a question, a message or a call to
    // the shell.
    s.Select({});
    s.page->OnOpenDocument();
    s.page->OnOpenLocation();
    s.page->OnDeleteRecord();
    QVERIFY(shell.calls.isEmpty());
    QVERIFY(presenter.Texts().isEmpty());
    // Row 3 is selected first, so a choice by order of selection would give "d.xls"; the lowest
    // position gives row 1, "b.txt".
    s.Select({3, 1});
    QCOMPARE(s.page->CurrentRow(), s.page->List()->topLevelItem(1));
    s.page->OnOpenDocument();
    s.page->OnOpenLocation();
    QCOMPARE(shell.calls, (QStringList{"open " + s.fx.File("b.txt"), "show " + s.fx.File("b.txt")}));
    // The context menu's commands, in order.
    std::unique_ptr<QMenu> menu(s.page->CreateContextMenu(nullptr));
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{"查看文档     (&V)", "-", "打开文件位置 (&O)", "-", "修改信息     (&E)",
                                 "移除记录     (&D)"}));
    shell.calls.clear();
    // Triggers the first command to show that it is connected, and that it acts on the same
    // current row as the direct call.
    menu->actions().at(0)->trigger();
    QCOMPARE(shell.calls, QStringList{"open " + s.fx.File("b.txt")});
  }

  void movedDocumentOffersItsBackup() {
    SearchFixture s(kRows);
    ScriptedPresenter presenter;
    RecordingShell shell;
    s.page->OnSearch();
    // Takes away the document but not its backup, which is the state in which the page offers the
    // backup.
    QVERIFY(QFile::remove(s.fx.File("a.pdf")));
    s.Select({0});
    // Answers are used up one per question: the first "no" opens nothing, and the two "yes"
    // answers lead to the two calls checked at the end.
    presenter.QueueAnswer(IDNO);
    s.page->OnOpenDocument();
    presenter.QueueAnswer(IDYES);
    s.page->OnOpenDocument();
    presenter.QueueAnswer(IDYES);
    s.page->OnOpenLocation();
    QCOMPARE(presenter.Texts(), (QStringList{"源文件已被删除，是否打开备份文件？", "源文件已被删除，是否打开备份文件？",
                                             "源文件已被删除，是否打开备份文件目录？"}));
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("询问"));
    // The lowest four bits of a message box style hold the choice of buttons; the mask leaves out
    // the icon and other flags.
    QCOMPARE(presenter.Messages()[0].style & 0xF, unsigned(MB_YESNO));
    QCOMPARE(shell.calls, (QStringList{"open " + s.fx.Backup("{B}a.pdf"), "show " + s.fx.Backup("{B}a.pdf")}));
  }

  // In the station a backup reaches the desktop's opener as a private copy
  // in the account's temporary folder; a link planted at a backup's name is
  // named and nothing is opened.
  void stationBackupOpensAsAPrivateCopy() {
    SearchFixture s(kRows);
    ScriptedPresenter presenter;
    RecordingShell shell;
    s.page->OnSearch();
    QTemporaryDir other;
    const QString station = other.filePath("station");
    const QString backups = station + "/file_backup";
    QVERIFY(QDir().mkpath(backups));
    // Lies outside the station folder, so its path could reach the shell only if the link were
    // followed.
    const QString victim = other.filePath("private.pdf");
    SearchFixture::WriteFile(victim, "the victim's");
    QVERIFY(QFile::link(victim, backups + "/{B}a.pdf"));
    SearchFixture::WriteFile(backups + "/{B}b.txt", "backup of b.txt");
    // With both documents gone, the page has to turn to the backups for each of them.
    QVERIFY(QFile::remove(s.fx.File("a.pdf")) && QFile::remove(s.fx.File("b.txt")));
    // Set only after the fixture is complete, so the database, the documents and the page were set
    // up without a station; the backup is looked up when the action runs, and so in the station's
    // folder.
    qputenv("QELTO_STATION_DIR", QFile::encodeName(station));
    // Undoes the setting even when a failed check leaves the slot early, so the later slots do not
    // run in a station.
    const auto restore = qScopeGuard([] { qunsetenv("QELTO_STATION_DIR"); });
    s.Select({0});
    presenter.QueueAnswer(IDYES);
    s.page->OnOpenDocument();
    QVERIFY2(shell.calls.isEmpty(), qPrintable(shell.calls.join(u'\n')));
    QVERIFY2(presenter.Texts().last().contains(backups + "/{B}a.pdf is a symbolic link"),
             qPrintable(presenter.Texts().last()));
    s.Select({1});
    presenter.QueueAnswer(IDYES);
    s.page->OnOpenDocument();
    QCOMPARE(shell.calls.size(), 1);
    // Cuts off the recorded verb and leaves the path that was handed to the opener.
    const QString copy = shell.calls[0].mid(QStringLiteral("open ").size());
    // The copy is still there after the action returns, because the opener may need it. The guard
    // takes it by value and removes its folder on every way out of the slot.
    const auto removeCopy = qScopeGuard([copy] { QDir(QFileInfo(copy).path()).removeRecursively(); });
    QVERIFY2(!copy.startsWith(station), qPrintable(copy));
    // The copy keeps the backup's file name, so the ending that tells the desktop which program to
    // use is still there.
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("{B}b.txt"));
    QFile opened(copy);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), QByteArray("backup of b.txt"));
    // No read permission for the group or for others, since the temporary folder may be shared
    // with other accounts.
    QCOMPARE(int(opened.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)), 0);
  }

  void deleteRemovesTheRowThenTrashesTheBackup() {
    QTemporaryDir data;
    // The trash of the desktop lies below this folder, so the backup ends up in a temporary place
    // and not in the user's own trash.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    SearchFixture s(kRows);
    ScriptedPresenter presenter;
    RecordingShell shell;
    s.page->OnSearch();
    s.Select({1});
    // The first round answers "no", which has to leave all four records. The second round needs a
    // question of its own, which is why the text is expected twice.
    presenter.QueueAnswer(IDNO);
    s.page->OnDeleteRecord();
    QCOMPARE(s.fx.Documents().size(), 4);
    presenter.QueueAnswer(IDYES);
    s.page->OnDeleteRecord();
    QCOMPARE(presenter.Texts(), (QStringList{"是否删除记录和备份文件(放入回收站)？", "是否删除记录和备份文件(放入回收站)？"}));
    QCOMPARE(s.fx.Documents().size(), 3);
    // The list was searched again after the delete, so the positions below count from the new
    // list: row 0 is id 1.
    QCOMPARE(s.ListedIds(), (QStringList{"1", "3", "4"}));
    QCOMPARE(shell.calls, QStringList{"trash " + s.fx.Backup("{B}b.txt")});
    QVERIFY(!QFile::exists(s.fx.Backup("{B}b.txt")));
    // Checks the file itself as well as the recorded call: the backup was moved and not erased.
    QVERIFY(QFile::exists(data.filePath("Trash/files/{B}b.txt")));
    QVERIFY(QFile::exists(s.fx.File("b.txt")));  // the document itself stays

    // A backup already gone: the row goes, then the message.
    presenter.Clear();
    // Deleting the record does not depend on the backup. The missing file leads to a message, but
    // id 1 is gone from the list all the same.
    QVERIFY(QFile::remove(s.fx.Backup("{B}a.pdf")));
    s.Select({0});
    presenter.QueueAnswer(IDYES);
    s.page->OnDeleteRecord();
    QCOMPARE(s.ListedIds(), (QStringList{"3", "4"}));
    QCOMPARE(presenter.Texts().last(), QStringLiteral("删除备份文件出现错误，请您手动删除！"));
    QCOMPARE(presenter.Messages().last().caption, QStringLiteral("Lumiscribe"));
    qunsetenv("XDG_DATA_HOME");
  }

  void foreignBackupNamesReachNoOtherFile() {
    SearchFixture s(kRows);
    // Taken as a path, this name would lead out of the backup folder, and the one below would name
    // the folder above it. Neither is a plain file name inside the folder.
    QVERIFY(s.fx.Exec(QStringLiteral("UPDATE docinfo SET file_save_name = '../data.mdb' WHERE id = 1")));
    QVERIFY(s.fx.Exec(QStringLiteral("UPDATE docinfo SET file_save_name = '..' WHERE id = 2")));
    ScriptedPresenter presenter;
    RecordingShell shell;
    s.page->OnSearch();
    // Without its document the record falls back on the backup name, so both the open and the show
    // action have to refuse it even after a "yes".
    QVERIFY(QFile::remove(s.fx.File("a.pdf")));
    s.Select({0});
    presenter.QueueAnswer(IDYES);
    s.page->OnOpenDocument();
    presenter.QueueAnswer(IDYES);
    s.page->OnOpenLocation();
    QVERIFY(shell.calls.isEmpty());
    // The same position twice is meant: after the first delete the list is refreshed and id 2
    // moves up to row 0, so the two rounds remove ids 1 and 2.
    for (int row : {0, 0}) {
      s.Select({row});
      presenter.QueueAnswer(IDYES);
      s.page->OnDeleteRecord();
    }
    QVERIFY(shell.calls.isEmpty());
    QVERIFY(QFile::exists(s.fx.Database()));
    QCOMPARE(s.ListedIds(), (QStringList{"3", "4"}));
    // One message for each of the two names. The records themselves are removed, and just the step
    // for the backup is refused.
    QCOMPARE(presenter.Texts().count(QStringLiteral("删除备份文件出现错误，请您手动删除！")), 2);
  }

  // A database gone, or one that refuses the delete (as a read-only file
  // does): the row and its backup stay, the failure is said as such and no
  // backup message follows.
  void failedDeleteKeepsRowAndBackup() {
    const struct {
      const char* name;
      bool removeDatabase;
      // An empty text means that the wording is not checked for that case.
      QString failure;  // the start of the message after the question
    } cases[] = {
        {"database gone", true, QString()},
        {"delete refused", false, QStringLiteral("删除记录失败，记录和备份文件均未改动。")},
    };
    for (const auto& c : cases) {
      SearchFixture s(kRows);
      ScriptedPresenter presenter;
      RecordingShell shell;
      s.page->OnSearch();
      // The search has already filled the list, so the page still has a row to delete in both
      // cases. The trigger aborts each DELETE with an error text, which makes a writable database
      // answer like a read-only one.
      if (c.removeDatabase)
        s.fx.RemoveDatabase();
      else
        QVERIFY(s.fx.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON docinfo "
                                         "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")));
      s.Select({0});
      presenter.QueueAnswer(IDYES);
      s.page->OnDeleteRecord();
      QVERIFY2(shell.calls.isEmpty(), c.name);
      QVERIFY2(QFile::exists(s.fx.Backup("{B}a.pdf")), c.name);
      QCOMPARE(s.ListedIds().size(), 4);  // not refreshed
      const QStringList texts = presenter.Texts();
      // The exact count shows that the delete stops at the first failure and does not go on to the
      // backup.
      QCOMPARE(texts.size(), 2);  // the question, the failure
      QVERIFY2(!texts.contains(QStringLiteral("删除备份文件出现错误，请您手动删除！")), c.name);
      if (!c.failure.isEmpty()) {
        QVERIFY2(texts[1].startsWith(c.failure), qPrintable(texts[1]));
        QVERIFY2(texts[1].contains(QLatin1String("readonly")), qPrintable(texts[1]));
        // Can be checked only in this case, since the other one has no database left to count in.
        QCOMPARE(s.fx.Documents().size(), 4);
      }
    }
  }

  void editRefreshesOnlyWhenUpdated() {
    SearchFixture s(kRows);
    ScriptedPresenter presenter;
    s.page->OnSearch();
    // Selected in reverse order again: the record to edit is the one at the lowest position, row
    // 0.
    s.Select({2, 0});
    QString seen;
    // Stands in for the modal loop: the page's edit dialog is handed to this function, which plays
    // the user and returns at once.
    SetModalRunner([&](QDialog& d) {
      auto& edit = static_cast<CChildEditDlg&>(d);
      // Read before anything is changed, so it shows what the page filled into the dialog.
      seen = edit.CategoryBox()->currentText() + u'|' + edit.ElementBox()->currentText() + u'|' +
             edit.KeywordsEdit()->text();
      edit.ElementBox()->setCurrentIndex(edit.ElementBox()->findText(QStringLiteral("汞")));
      edit.OnModify();
      // Returns Rejected although OnModify has saved. The refreshed row below shows that the page
      // goes by the update itself and not by the dialog's result.
      return int(QDialog::Rejected);
    });
    s.page->OnEditRecord();
    // Takes the runner out again, because the function refers to local variables of this slot.
    SetModalRunner({});
    QCOMPARE(seen, QStringLiteral("中药|砷|alpha beta"));
    QCOMPARE(s.page->List()->topLevelItem(0)->text(CChildViewDlg::kElement), QStringLiteral("汞"));
    // Fields 1 and 2 of the stored record are category and element: the element went from 1 to 2
    // and the category stayed 4.
    QCOMPARE(s.fx.Documents()[0].mid(1, 2), (QVariantList{4, 2}));
  }

  void desktopShellWithAStubOpener() {
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("opened.txt"));
    const QString stub = bin.filePath(QStringLiteral("xdg-open"));
    // The stub appends its first argument to the record as one line, so the number of lines is the
    // number of starts.
    SearchFixture::WriteFile(stub, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The stub's folder comes first, so it is found before an installed xdg-open; the old path
    // stays behind it for other programs.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    // Points to a socket that does not exist, so a call to a file manager over the bus fails and
    // the fallback is used, whatever desktop the test runs on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bin.filePath(QStringLiteral("no-bus")).toLocal8Bit());
    // Gives an empty list while the file does not exist yet, that is, until the stub has run for
    // the first time.
    const auto recorded = [&] {
      QFile f(record);
      return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                         : QStringList();
    };
    {
      SearchFixture s(kRows);
      ScriptedPresenter presenter;
      s.page->OnSearch();
      s.Select({3});
      s.page->OnOpenDocument();
      // The opener is a process of its own, so its line may appear some time after the action has
      // returned.
      QTRY_COMPARE(recorded(), QStringList{s.fx.File("d.xls")});
      // No file manager on the bus: the folder is opened instead.
      s.page->OnOpenLocation();
      QTRY_COMPARE(recorded().size(), 2);
      QCOMPARE(recorded().at(1), s.fx.Folder());
    }
    // Without an opener nothing is started, and the user is told.
    ScriptedPresenter presenter;
    // A folder that does not exist is now the whole search path, so neither the stub nor an
    // installed opener can be found.
    qputenv("PATH", bin.filePath(QStringLiteral("none")).toLocal8Bit());
    DesktopShell().Open(QStringLiteral("/nothing"));
    qputenv("PATH", oldPath);
    // An empty saved value is taken as "was not set": the variable is then removed, as setting it
    // to an empty text would not be the same.
    if (oldBus.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
    // Still the two lines from above, so the failed attempt started nothing; the one message has
    // to name both the path and the program.
    QCOMPARE(recorded().size(), 2);
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(presenter.Texts()[0].contains(QLatin1String("/nothing")));
    QVERIFY(presenter.Texts()[0].contains(QLatin1String("xdg-open")));
  }
};

QTEST_MAIN(TestSearchPage)
#include "tst_SearchPage.moc"
