// The widget presenter's save dialog driven as a user would: the initial
// filter, the chosen filter handed back, and a default suffix that follows
// the chosen filter so that the overwrite question sees the name that will
// be written.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIODevice>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "widgets/WidgetPresenter.h"

namespace {

// Plays the dialog from a timer: fills the name, picks a filter, accepts,
// and answers an overwrite question with Yes (remembering its text).
struct DialogPlayer {
  QString typed;
  int filterRow = -1;  // -1: leave the initial filter
  QString initialFilter;
  QStringList questions;
  bool accepted = false;
  // Ends with the player, whether or not it saw the dialog close: it holds
  // `this`, and a timer left running would outlive the test as a leak.
  std::unique_ptr<QTimer> timer;

  void Start() {
    timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
        else box->accept();
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog || accepted) {
        if (!modal && accepted) timer->stop();
        return;
      }
      initialFilter = dialog->selectedNameFilter();
      if (filterRow >= 0) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(combo);
        // As a user picks it: arrow keys on the filter box.
        while (combo->currentIndex() < filterRow) QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > filterRow) QTest::keyClick(combo, Qt::Key_Up);
      }
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(edit);
      edit->setText(typed);
      accepted = true;
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer->start();
  }
};

FileDialogRequest ExportRequest(const QString& folder) {
  FileDialogRequest r;
  r.caption = QStringLiteral("Export");
  r.directory = folder;
  r.filter = QStringLiteral("Word processor file (*.odt);;Spreadsheet file (*.xlsx);;Text File (*.txt)");
  r.filterIndex = 2;
  r.defaultSuffix = QStringLiteral("xlsx");
  r.suffixFollowsFilter = true;
  return r;
}

}  // namespace

class SaveDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

  void nameWithoutExtensionIsAskedAboutUnderTheFiltersSuffix() {
    QTemporaryDir dir;
    QFile existing(dir.filePath("results.odt"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    WidgetPresenter presenter;
    DialogPlayer player;
    player.typed = QStringLiteral("results");
    player.filterRow = 0;
    player.Start();
    int chosen = 0;
    const QString path = presenter.GetSaveFileName(ExportRequest(dir.path()), &chosen);
    QCOMPARE(player.initialFilter, QStringLiteral("Spreadsheet file (*.xlsx)"));
    QCOMPARE(chosen, 1);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("results.odt"));
    QCOMPARE(player.questions.size(), 1);
    QVERIFY2(player.questions.first().contains(QStringLiteral("results.odt")), qPrintable(player.questions.first()));
  }

  void newNameTakesTheChosenFiltersSuffixWithoutAQuestion() {
    QTemporaryDir dir;
    WidgetPresenter presenter;
    DialogPlayer player;
    player.typed = QStringLiteral("plain");
    player.filterRow = 2;
    player.Start();
    int chosen = 0;
    const QString path = presenter.GetSaveFileName(ExportRequest(dir.path()), &chosen);
    QCOMPARE(chosen, 3);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("plain.txt"));
    QVERIFY(player.questions.isEmpty());
  }
};

QTEST_MAIN(SaveDialogTest)
#include "tst_SaveDialog.moc"
