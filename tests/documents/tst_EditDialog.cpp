// The edit dialog (preselection, the no-change test, the update, a failed
// update) and the help page's links.
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStringLiteral>
#include <QTest>
#include <QVariantList>

#include "DocumentsFixture.h"
#include "RecordingShell.h"
#include "documents/CChildEditDlg.h"
#include "documents/CChildHelpDlg.h"
#include "documents/CComboBoxXP.h"
#include "documents/DocumentLists.h"
#include "documents/HelpTexts.h"
#include "documents/SkinButton.h"
#include "support/ScriptedPresenter.h"

namespace {
// The database is filled before the lists are loaded, as names added later would be missing from
// the boxes. The dialogs are built from these lists, so an EditFixture has to be declared before
// the dialog that Open returns and so outlive it.
struct EditFixture {
  DocumentsFixture fx;
  DocumentLists lists;
  EditFixture() {
    fx.Seed({{1, QStringLiteral("Food")}, {2, QStringLiteral("food safety")}, {3, QStringLiteral("中药")}},
            {{1, QStringLiteral("As")}, {2, QStringLiteral("Hg")}});
    // The one document of these tests. The dialog is opened for id 1, which is this row, and the
    // mixed case of 'Soil Water' is what the no-change test plays with.
    fx.Exec(QStringLiteral("INSERT INTO docinfo (category_id, element_id, file_name, file_path, file_save_name, "
                           "index_key) VALUES (1, 1, 'a', '/a', '{A}', 'Soil Water')"));
    lists.LoadLists();
  }
  // The initial texts come from the caller and not from the row, so a test can start the dialog
  // with values that differ from the stored ones. It is shown and not executed, so the test keeps
  // control while the dialog is open.
  std::unique_ptr<CChildEditDlg> Open(const QString& category, const QString& element, const QString& keys) {
    auto dialog = std::make_unique<CChildEditDlg>(lists, 1, category, element, keys);
    dialog->show();
    return dialog;
  }
  // Without the first column, index 0 is the category id, 1 the element id and 5 the keywords.
  // value(0) gives an empty list if there is no row, where [0] would be out of range.
  QVariantList Row() { return fx.Documents().value(0).mid(1); }
};
}  // namespace

class TestEditDialog : public QObject {
  Q_OBJECT

 private slots:
  // The match is by prefix, ignores case and starts at index 1, with index 0 tried last. So "fo"
  // stops at "Food" before reaching "food safety", an empty text, which is a prefix of anything,
  // gives 1 and not "未选择", and "未" gets round to 0. With no match the box has no choice, -1.
  void preselectionByPrefix_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("index");
    // Box: 0 "未选择", 1 "Food", 2 "food safety", 3 "中药" (code page order).
    QTest::newRow("exact") << "Food" << 1;
    QTest::newRow("other case") << "FOOD SAFETY" << 2;
    QTest::newRow("prefix takes the first") << "fo" << 1;
    QTest::newRow("empty takes index 1") << "" << 1;
    QTest::newRow("index 0 last") << "未" << 0;
    QTest::newRow("unknown") << "Metal" << -1;
  }
  void preselectionByPrefix() {
    QFETCH(QString, initial);
    QFETCH(int, index);
    EditFixture e;
    auto dialog = e.Open(initial, QStringLiteral("hg"), QStringLiteral("k"));
    // Guards the order that the expected indexes are based on.
    QCOMPARE(dialog->CategoryBox()->itemText(3), QStringLiteral("中药"));
    QCOMPARE(dialog->CategoryBox()->currentIndex(), index);
    QCOMPARE(dialog->ElementBox()->currentText(), QStringLiteral("Hg"));
    QCOMPARE(dialog->KeywordsEdit()->text(), QStringLiteral("k"));
  }

  void unchangedStaysOpenAndWritesNothing() {
    EditFixture e;
    ScriptedPresenter presenter;
    auto dialog = e.Open(QStringLiteral("Food"), QStringLiteral("As"), QStringLiteral("Soil Water"));
    const QVariantList before = e.Row();
    dialog->OnModify();
    // Keywords that differ from the initial ones in case alone count as unchanged, so this click
    // must write nothing, just like the direct call before it.
    dialog->KeywordsEdit()->setText(QStringLiteral("SOIL water"));
    QTest::mouseClick(dialog->ModifyButton(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->Updated());
    QCOMPARE(e.Row(), before);
    // Esc does not close it either.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QVERIFY(presenter.Texts().isEmpty());
  }

  void onlyTheElementChangedWritesAllThree() {
    EditFixture e;
    ScriptedPresenter presenter;
    // The stored keywords now differ in case from those the dialog starts with. If only the
    // element were written, 'soil water' would remain; finding "Soil Water" afterwards proves that
    // the keywords were written along with it.
    e.fx.Exec(QStringLiteral("UPDATE docinfo SET index_key = 'soil water' WHERE id = 1"));
    auto dialog = e.Open(QStringLiteral("Food"), QStringLiteral("As"), QStringLiteral("Soil Water"));
    // Entry 2 is "Hg", behind "未选择" and "As"; its id is 2 as well.
    dialog->ElementBox()->setCurrentIndex(2);
    dialog->OnModify();
    QVERIFY(dialog->Updated());
    QVERIFY(!dialog->isVisible());
    // A successful update also ends with Rejected, so a caller has to ask Updated() and not the
    // dialog's result.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(e.Row().mid(0, 2), (QVariantList{1, 2}));
    QCOMPARE(e.Row().at(5).toString(), QStringLiteral("Soil Water"));
  }

  void unknownCategoryMakesModifyDoNothing() {
    EditFixture e;
    ScriptedPresenter presenter;
    auto dialog = e.Open(QStringLiteral("Metal"), QStringLiteral("As"), QStringLiteral("new words"));
    QCOMPARE(dialog->CategoryBox()->currentIndex(), -1);
    // The keywords differ here, so it is the missing category that stops the update. Neither -1
    // nor the "未选择" entry at 0 stands for a category id; the dialog stays open until a real one is
    // chosen, here entry 3 with id 3.
    dialog->OnModify();
    QVERIFY(dialog->isVisible());
    dialog->CategoryBox()->setCurrentIndex(0);  // "未选择"
    dialog->OnModify();
    QVERIFY(dialog->isVisible());
    QCOMPARE(e.Row().at(5).toString(), QStringLiteral("Soil Water"));
    dialog->CategoryBox()->setCurrentIndex(3);
    dialog->OnModify();
    QVERIFY(dialog->Updated());
    QCOMPARE(e.Row().at(0).toInt(), 3);
    QCOMPARE(e.Row().at(5).toString(), QStringLiteral("new words"));
  }

  void failedUpdateSaysSoAndKeepsTheEdits() {
    EditFixture e;
    ScriptedPresenter presenter;
    auto dialog = e.Open(QStringLiteral("Food"), QStringLiteral("As"), QStringLiteral("Soil Water"));
    // Removed once the dialog is open and filled, so that it is the update that fails. The message
    // must leave the dialog and its edits in place for another try.
    e.fx.RemoveDatabase();
    dialog->KeywordsEdit()->setText(QStringLiteral("changed"));
    dialog->OnModify();
    QVERIFY(!dialog->Updated());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->KeywordsEdit()->text(), QStringLiteral("changed"));
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("修改失败，请重试。")});
    QVERIFY(!QFile::exists(e.fx.Database()));
  }

  void cancelEndsWithoutWriting() {
    EditFixture e;
    auto dialog = e.Open(QStringLiteral("Food"), QStringLiteral("As"), QStringLiteral("Soil Water"));
    // An edit is made first, so that Cancel has something to throw away.
    dialog->KeywordsEdit()->setText(QStringLiteral("changed"));
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->Updated());
    QCOMPARE(e.Row().at(5).toString(), QStringLiteral("Soil Water"));
  }

  void helpLinksOpenThroughTheShell() {
    // Registers itself as the shell service while it lives, so the clicks below are recorded and
    // no browser or mail program starts. Declared before the page, it is still registered when the
    // page is destroyed.
    RecordingShell shell;
    CChildHelpDlg help;
    help.resize(838, 517);
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QTest::mouseClick(help.WebLink(), Qt::LeftButton);
    QTest::mouseClick(help.MailLink(), Qt::LeftButton);
    QCOMPARE(shell.calls, (QStringList{QStringLiteral("open ") + HelpTexts::kWebAddress,
                                       QStringLiteral("open mailto:") + HelpTexts::kMailAddress}));
    QCOMPARE(help.WebLink()->palette().color(QPalette::WindowText), QColor(0, 0, 204));
    // Every line of the page has room for itself in the face in use.
    for (const QLabel* label : help.findChildren<QLabel*>()) {
      // A label without text needs no room. For the others the text is measured as a single line
      // in the label's own font, so a wider or taller face than planned shows up here as text cut
      // off.
      if (label->text().isEmpty()) continue;
      const QFontMetrics metrics(label->font());
      QVERIFY2(label->height() >= metrics.height(), qPrintable(label->text()));
      QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(label->text()));
    }
  }
};

// The dialogs and the help page need the QApplication that this makes before it runs the slots.
QTEST_MAIN(TestEditDialog)
#include "tst_EditDialog.moc"
