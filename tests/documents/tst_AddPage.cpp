// The add page: checks, the backup copy under a GUID name, the catalogue
// row, the summary and the two messages.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QVariantList>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "DocumentsFixture.h"
#include "documents/CChildAddDlg.h"
#include "documents/CComboBoxXP.h"
#include "documents/DocumentLists.h"
#include "documents/SkinButton.h"
#include "support/ScriptedPresenter.h"

namespace {
// The first GUID an AddPage hands out, so a test knows the backup name before pressing Add. Its
// third group, 6A7B, contains hex letters, which makes the case of that group visible in the text
// below.
const QUuid kGuid(0x0A1B2C3D, 0x4E5F, 0x6A7B, 0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3);
// Written out by hand rather than made with FormatGuid, so that guidFormat compares two
// independent forms. The third group is in lower case ("6a7b") and the other groups in upper case;
// the braces belong to the backup's file name as well.
const QString kGuidText = QStringLiteral("{0A1B2C3D-4E5F-6a7b-8C9D-AEBFC0D1E2F3}");

// Makes the parent folders first, so tests can name files in folders that do not exist yet. The
// path comes back so that a call can stand directly inside Fill. The file is closed when f goes
// out of scope, so its bytes are on disk before the caller goes on.
QString WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}
// A file that cannot be opened reads as empty, just like an empty file. Compare the result with
// non-empty contents, as the tests here do, or a missing file would pass for the expected one.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page on the fixture's database with GUIDs from a counter (the first
// one fixed).
struct AddPage {
  // Declared before the page that is built from it: members are destroyed in reverse order, so the
  // lists outlive the page.
  DocumentLists lists;
  std::unique_ptr<CChildAddDlg> page;
  int guids = 0;
  // LoadLists reads the fixture's database here, so a DocumentsFixture has to exist before an
  // AddPage is made. The names stay in the lists afterwards, even if the database is then removed.
  AddPage() {
    lists.LoadLists();
    page = std::make_unique<CChildAddDlg>(lists);
    // The lambda holds this AddPage's address. Moving the struct while the page can still ask for
    // a GUID would leave the lambda counting in the old object.
    page->SetGuidSource([this] {
      // The first call gives kGuid; the second has n = 1 and gives 10000001-1111-2222-..., so two
      // adds on one page get different backup names.
      const int n = guids++;
      return n == 0 ? kGuid : QUuid(0x10000000u + n, 0x1111, 0x2222, 0, 0, 0, 0, 0, 0, 0, n);
    });
  }
  // The names must match entries of the boxes: findText gives -1 for an unknown one, and setting
  // that index leaves the box with no choice at all. "未选择" is a valid name here and selects entry
  // 0.
  void Fill(const QString& category, const QString& element, const QString& keys, const QString& path) {
    page->CategoryBox()->setCurrentIndex(page->CategoryBox()->findText(category));
    page->ElementBox()->setCurrentIndex(page->ElementBox()->findText(element));
    page->KeywordsEdit()->setText(keys);
    page->PathEdit()->setText(path);
  }
  // True while the form still holds a full entry. An index above 0 rules out both "未选择" at 0 and
  // no choice at -1, and a successful add puts the boxes back to 0, so this tells a kept form from
  // a cleared one.
  bool FieldsKept(const QString& keys, const QString& path) const {
    return page->CategoryBox()->currentIndex() > 0 && page->ElementBox()->currentIndex() > 0 &&
           page->KeywordsEdit()->text() == keys && page->PathEdit()->text() == path;
  }
};
}  // namespace

// The page tests build the fixture, then the presenter, then the AddPage. That order matters: the
// lists are read while the AddPage is constructed, the presenter has to be there to catch
// messages, and on leaving the test the page goes first. The tests then fill the form, call the
// page's handlers or click its button, and look at the messages, the rows and the backup folder.
class TestAddPage : public QObject {
  Q_OBJECT

 private slots:
  void guidFormat() {
    QCOMPARE(CChildAddDlg::FormatGuid(kGuid), kGuidText);
    // Small values show the zero padding: 0xABCDEF becomes 00ABCDEF, 0xA becomes 000A and the
    // bytes 1 and 2 become 0102. The third group, abcd, stays in lower case while the last bytes,
    // 07FF, do not.
    QCOMPARE(CChildAddDlg::FormatGuid(QUuid(0xABCDEF, 0xA, 0xABCD, 1, 2, 3, 4, 5, 6, 7, 0xFF)),
             QStringLiteral("{00ABCDEF-000A-abcd-0102-0304050607FF}"));
  }

  void addCopiesCataloguesAndSummarises() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;
    // The apostrophe goes through the copy, the insert and the summary; in the keywords below it
    // is tried a second time.
    const QString doc = WriteFile(fx.File(QStringLiteral("docs/it's report.pdf")), "PDF bytes");
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("土壤 it's"), doc);
    add.page->OnAdd();
    QVERIFY(presenter.Texts().isEmpty());
    const QString backup = kGuidText + QStringLiteral(".pdf");
    QCOMPARE(ReadFile(fx.Backup(backup)), QByteArray("PDF bytes"));
    const QList<QVariantList> rows = fx.Documents();
    QCOMPARE(rows.size(), 1);
    // mid(1) drops the first column. What is left is the category id, element id, file name,
    // source path, backup name and keywords; 4 and 1 are the fixture's ids for 中药 and 砷.
    QCOMPARE(rows[0].mid(1), (QVariantList{4, 1, QStringLiteral("it's report.pdf"), doc, backup,
                                            QStringLiteral("土壤 it's")}));
    const QString expected = QStringLiteral("==============================================\n添加结果：\n==============================================\n-- 行业分类   \t: 中药 \n-- 元素分类   \t: 砷 \n-- 文件名     \t: it's report.pdf \n-- 备份文件名 \t: {0A1B2C3D-4E5F-6a7b-8C9D-AEBFC0D1E2F3}.pdf \n==============================================\n\t\t\t\t\t                                      SUCCESS!");
    QCOMPARE(CChildAddDlg::AddResultText(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("it's report.pdf"),
                                         backup),
             expected);
    // The label shows it with "SUCCESS!" whole, at its right edge.
    const QLabel* label = add.page->ResultLabel();
    const QString shown = label->text();
    // Up to the last line break the label must repeat the text of AddResultText exactly. The last
    // line is taken apart below, because the blanks before "SUCCESS!" may differ on the label to
    // suit its width.
    QCOMPARE(shown.left(shown.lastIndexOf(u'\n')), expected.left(expected.lastIndexOf(u'\n')));
    const QString closing = shown.mid(shown.lastIndexOf(u'\n') + 1);
    QCOMPARE(closing.trimmed(), QStringLiteral("SUCCESS!"));
    const int closingWidth = QFontMetrics(label->font()).horizontalAdvance(closing);
    QVERIFY2(closingWidth <= label->contentsRect().width(), QByteArray::number(closingWidth).constData());
    // The line must also be wider than half the label, so the blanks really push "SUCCESS!" to the
    // right instead of being dropped to make it fit.
    QVERIFY(closingWidth > label->contentsRect().width() / 2);
    // Every line shows whole, the closing rule and "SUCCESS!" too: the
    // label is as tall as its lines, and it stays on the page.
    const int lines = int(shown.count(u'\n')) + 1;
    QVERIFY2(label->contentsRect().height() >= lines * QFontMetrics(label->font()).lineSpacing(),
             QByteArray::number(label->contentsRect().height()).constData());
    QVERIFY(label->height() >= label->sizeHint().height());
    // QRect::bottom() is top + height - 1, so the strict comparison still allows the label to
    // reach the last pixel row: a label at 400 with height 100 ends at 499 and fits a page 500
    // high.
    QVERIFY(label->geometry().bottom() < add.page->height());
    // A successful add clears the form: both boxes return to "未选择" and both edits are emptied,
    // while the summary stays on the label. The failing cases further down check the opposite with
    // FieldsKept.
    QCOMPARE(add.page->CategoryBox()->currentIndex(), 0);
    QCOMPARE(add.page->ElementBox()->currentText(), QStringLiteral("未选择"));
    QVERIFY(add.page->KeywordsEdit()->text().isEmpty());
    QVERIFY(add.page->PathEdit()->text().isEmpty());

    // The same file again, without keywords: a second row and a second copy.
    add.Fill(QStringLiteral("农业"), QStringLiteral("汞"), QString(), doc);
    add.page->OnAdd();
    const QList<QVariantList> again = fx.Documents();
    QCOMPARE(again.size(), 2);
    // These rows still have their first column, so index 5 is the backup name and index 6 the
    // keywords. The second GUID from the counter gives the second copy its own name.
    QVERIFY(again[1][5].toString() != backup);
    QCOMPARE(again[1][6], QVariant(QString()));
    // Blank keywords are stored as an empty text and not as a database NULL, which the comparison
    // above does not spell out.
    QVERIFY(!again[1][6].isNull());
    QCOMPARE(ReadFile(fx.Backup(again[1][5].toString())), QByteArray("PDF bytes"));
    QCOMPARE(QDir(fx.Backup()).count(), 2u + 2u);  // with "." and ".."
  }

  // The extension starts at the last dot of the file name and keeps that dot: "notes.tar.gz" gives
  // ".gz" and "name." gives ".". Dots in folder names must not count; the last dot of the whole
  // path "v1.2/README" would give ".2/README", which has a slash in it and cannot be part of a
  // file name.
  void backupNameTakesTheFileNamesExtension_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("extension");
    QTest::newRow("extension") << "a/notes.tar.gz" << ".gz";
    QTest::newRow("no extension") << "a/README" << "";
    QTest::newRow("dotted folder, no extension") << "v1.2/README" << "";
    QTest::newRow("trailing dot") << "a/name." << ".";
  }
  void backupNameTakesTheFileNamesExtension() {
    QFETCH(QString, relative);
    QFETCH(QString, extension);
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("k"), WriteFile(fx.File(relative), "x"));
    add.page->OnAdd();
    QCOMPARE(fx.Documents().size(), 1);
    QCOMPARE(fx.Documents()[0][5].toString(), kGuidText + extension);
    QVERIFY(QFile::exists(fx.Backup(kGuidText + extension)));
  }

  // The first GUID is known, so a file can be planted under the very name the page will choose.
  // The copy must refuse to overwrite it, and as no row may follow a refused copy, the catalogue
  // stays empty.
  void existingBackupNameRefusesTheCopy() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;
    WriteFile(fx.Backup(kGuidText + QStringLiteral(".txt")), "older copy");
    const QString doc = WriteFile(fx.File(QStringLiteral("a.txt")), "new");
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("k"), doc);
    add.page->OnAdd();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("文件备份失败，请关闭文件后，重试。")});
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("提示"));
    QVERIFY(fx.Documents().isEmpty());
    QCOMPARE(ReadFile(fx.Backup(kGuidText + QStringLiteral(".txt"))), QByteArray("older copy"));
    QVERIFY(add.FieldsKept(QStringLiteral("k"), doc));
  }

  void failedInsertKeepsFieldsAndRemovesTheCopy() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;  // lists loaded while the database was there
    // Removed only after the AddPage has read its lists; otherwise Fill would find no names to
    // choose and the add would stop at its checks instead of reaching the insert.
    fx.RemoveDatabase();
    const QString doc = WriteFile(fx.File(QStringLiteral("a.txt")), "new");
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("k"), doc);
    add.page->OnAdd();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("插入失败，请重试。")});
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("提示"));
    QVERIFY(add.FieldsKept(QStringLiteral("k"), doc));
    // The file is copied before the row is inserted, so a failed insert has to take the copy back,
    // or the folder would hold a backup that no row names.
    QVERIFY(!QFile::exists(fx.Backup(kGuidText + QStringLiteral(".txt"))));
    // The failed attempt must not leave a new database file behind either.
    QVERIFY(!QFile::exists(fx.Database()));
    QVERIFY(add.page->ResultLabel()->text().isEmpty());
  }

  // Incomplete input adds nothing and says what is missing, with the
  // focus on the field that wants it.
  void incompleteInputIsNamed() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;
    add.page->show();
    // QApplication::focusWidget() gives a widget only while a window of the program is active, so
    // the focus checks below depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(add.page.get()));
    const QString doc = WriteFile(fx.File(QStringLiteral("a.txt")), "x");
    const QString missing = fx.File(QStringLiteral("missing.txt"));
    // Each case has one thing wrong and the rest valid, so the message and the focus can come from
    // that one field alone.
    const struct {
      const char* category;
      const char* element;
      QString path;
      QString said;
      QWidget* focus;
    } cases[] = {{"未选择", "砷", doc, QStringLiteral("请选择行业类别。"), add.page->CategoryBox()},
                 {"中药", "未选择", doc, QStringLiteral("请选择元素类别。"), add.page->ElementBox()},
                 {"中药", "砷", QString(), QStringLiteral("请填写文档路径，或用“...”选择文档。"), add.page->PathEdit()},
                 {"中药", "砷", missing, QStringLiteral("文档路径不存在：") + missing, add.page->PathEdit()}};
    for (const auto& c : cases) {
      add.Fill(QString::fromUtf8(c.category), QString::fromUtf8(c.element), QStringLiteral("k"), c.path);
      QVERIFY(!add.page->CanAdd());
      presenter.Clear();
      // Puts the focus on a field that none of the cases expects, so finding it on the right one
      // afterwards is the doing of the click.
      add.page->KeywordsEdit()->setFocus();
      // A real click, where other tests call OnAdd: a disabled button would swallow it, so Add has
      // to stay enabled even while CanAdd is false, or the user would never be told what is
      // missing.
      QTest::mouseClick(add.page->AddButton(), Qt::LeftButton);
      QCOMPARE(presenter.Texts(), QStringList{c.said});
      QCOMPARE(presenter.Messages().value(0).caption, QStringLiteral("提示"));
      QCOMPARE(QApplication::focusWidget(), c.focus);
      QCOMPARE(add.page->PathEdit()->text(), c.path);
    }
    QVERIFY(fx.Documents().isEmpty());
    QCOMPARE(QDir(fx.Backup()).entryList(QDir::Files).size(), 0);
    // Blank keywords do not count as incomplete; the two choices and an existing file are enough.
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QString(), doc);
    QVERIFY(add.page->CanAdd());
  }

  // A file name wider than the result label shows whole, carried over onto
  // further lines, none of them wider than the label.
  void longFileNameShowsWhole() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;
    // The name has 20 + 120 + 5 = 145 characters and no blank, so wrapping at word ends could not
    // break it; the page has to split inside the name.
    const QString name = QStringLiteral("soil_arsenic_survey_%1.xlsx").arg(QString(120, u'x'));
    const QString doc = WriteFile(fx.File(name), "x");
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QString(), doc);
    add.page->OnAdd();
    QVERIFY(presenter.Texts().isEmpty());
    const QLabel* label = add.page->ResultLabel();
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(u'\n');
    // The summary contains tabs, so the lines are measured with TextExpandTabs. The rectangle is
    // 1048576 pixels wide, far beyond any line here, so that it does not limit the measurement.
    for (const QString& line : lines)
      QVERIFY2(metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 12), Qt::TextExpandTabs, line).width() <=
                   label->contentsRect().width(),
               qPrintable(line));
    QString joined;
    // Each line is trimmed before joining, so indentation of carried-over lines does not matter,
    // while a character lost or added at a break would make the search for the name fail.
    for (const QString& line : lines) joined += line.trimmed();
    QVERIFY2(joined.contains(name), qPrintable(label->text()));
    QVERIFY(label->contentsRect().height() >= lines.size() * metrics.lineSpacing());
    QVERIFY(label->geometry().bottom() < add.page->height());
  }

  // The copy runs while the window keeps working: the source is a pipe
  // that holds back its end until Cancel was pressed in the progress
  // window.  Nothing is catalogued, no copy stays, no message follows; the
  // fields are kept for another try.
  void cancelledCopyLeavesNothing() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;
    add.page->show();
    const QString pipe = fx.File(QStringLiteral("big.iso"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // Shared by two threads: the timer's handler and the end of the test set it, the writer polls
    // it.
    std::atomic<bool> release{false};
    // Opening a pipe for writing waits until somebody opens it for reading, so the writer needs a
    // thread of its own. It sends 1 << 20 bytes (1 MiB) and then keeps the pipe open; without an
    // end of file the copy cannot finish on its own before release is set.
    std::thread writer([&] {
      QFile w(pipe);
      if (!w.open(QIODevice::WriteOnly)) return;
      w.write(QByteArray(1 << 20, 'x'));
      w.flush();
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    bool sawProgress = false;
    QElapsedTimer since;
    since.start();
    QTimer canceller;
    // OnAdd does not return until the copy is over, so Cancel has to be pressed from inside it:
    // the timer fires in the event loop that runs while the copy is going on. If no progress
    // window is seen for 120000 ms, the pipe is released and the test fails on sawProgress instead
    // of hanging.
    connect(&canceller, &QTimer::timeout, add.page.get(), [&] {
      if (since.elapsed() > 120000) release = true;  // never wait for ever
      auto* progress = add.page->findChild<QProgressDialog*>(QStringLiteral("BackupProgress"));
      if (!progress || !progress->isVisible() || sawProgress) return;
      sawProgress = true;
      auto* cancel = progress->findChild<QPushButton*>();
      if (cancel) cancel->click();
      // Set after the click, so that the end of the file cannot complete the copy before it has
      // been cancelled.
      release = true;
    });
    canceller.start(10);
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("k"), pipe);
    add.page->OnAdd();
    canceller.stop();
    // Covers the case where OnAdd came back without the handler having seen the progress window;
    // the writer would otherwise loop on and join would not return.
    release = true;
    // Joined before the first check, because a failing QVERIFY leaves the function at once and
    // destroying a thread that is still joinable ends the whole program.
    writer.join();
    QVERIFY(sawProgress);
    QVERIFY(presenter.Texts().isEmpty());
    QVERIFY(fx.Documents().isEmpty());
    QCOMPARE(QDir(fx.Backup()).entryList(QDir::Files).size(), 0);
    QVERIFY(add.FieldsKept(QStringLiteral("k"), pipe));
  }

  void browseAndReset() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    AddPage add;
    add.Fill(QStringLiteral("中药"), QStringLiteral("砷"), QStringLiteral("k"), QStringLiteral("/old"));
    // One answer is queued for two calls of OnBrowse. The second finds none, which stands for a
    // cancelled dialog and must leave the path alone.
    presenter.QueueOpenFile(QStringLiteral("/chosen/file.txt"));
    add.page->OnBrowse();
    QCOMPARE(add.page->PathEdit()->text(), QStringLiteral("/chosen/file.txt"));
    QCOMPARE(presenter.FileRequests().size(), 1);
    QVERIFY(presenter.FileRequests()[0].filter.isEmpty());
    add.page->OnBrowse();  // cancelled
    QCOMPARE(add.page->PathEdit()->text(), QStringLiteral("/chosen/file.txt"));
    add.page->ResultLabel()->setText(QStringLiteral("earlier result"));
    add.page->OnReset();
    QCOMPARE(add.page->CategoryBox()->currentIndex(), 0);
    QCOMPARE(add.page->ElementBox()->currentIndex(), 0);
    // "未选择" plus one entry for each category: a reset that fills the boxes again must not append
    // to the old entries.
    QCOMPARE(add.page->CategoryBox()->count(), 1 + add.lists.categoryIds.Size());
    QVERIFY(add.page->KeywordsEdit()->text().isEmpty());
    QVERIFY(add.page->PathEdit()->text().isEmpty());
    // Reset clears the input but leaves the summary of the last add readable.
    QCOMPARE(add.page->ResultLabel()->text(), QStringLiteral("earlier result"));
  }
};

// Makes the application object that widgets need and runs the private slots; a slot ending in
// _data only feeds rows to its namesake. The moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestAddPage)
#include "tst_AddPage.moc"
