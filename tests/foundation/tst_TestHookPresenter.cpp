// The program's test-hook presenter: scripted save-dialog answers with their
// filters, in order, logged; Cancel once they run out; scripted box answers
// for the questions only.
#include <QFile>
#include <QIODevice>
#include <QStringLiteral>
#include <QTest>

#include <QTemporaryDir>

#include "foundation/TestHookPresenter.h"

class TestHookPresenterTest : public QObject {
  Q_OBJECT
 private slots:
  void saveAnswersComeInOrderWithTheirFilters() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    qputenv("QELTO_SAVE_ANSWERS", "/tmp/a/results|2;/tmp/b/plain.txt");
    TestHookPresenter presenter(log);
    qunsetenv("QELTO_SAVE_ANSWERS");
    FileDialogRequest request;
    request.filterIndex = 1;
    int chosen = 0;
    QCOMPARE(presenter.GetSaveFileName(request, &chosen), QStringLiteral("/tmp/a/results"));
    QCOMPARE(chosen, 2);
    // No filter given: the dialog's first one.
    chosen = 0;
    QCOMPARE(presenter.GetSaveFileName(request, &chosen), QStringLiteral("/tmp/b/plain.txt"));
    QCOMPARE(chosen, 1);
    chosen = 0;
    QCOMPARE(presenter.GetSaveFileName(request, &chosen), QString());
    QCOMPARE(chosen, 0);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("save\t2\t/tmp/a/results\nsave\t1\t/tmp/b/plain.txt\n"));
  }

  // The script's file answers serve open and save dialogs alike, in order,
  // before the answers of the environment.
  void fileAnswersServeOpenAndSaveDialogsFirst() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    qputenv("QELTO_SAVE_ANSWERS", "/tmp/env.afd|2");
    TestHookPresenter presenter(log);
    qunsetenv("QELTO_SAVE_ANSWERS");
    presenter.QueueFileAnswer(QStringLiteral("/tmp/m.met"));
    presenter.QueueFileAnswer(QStringLiteral("/tmp/out.afd"));
    FileDialogRequest request;
    request.filterIndex = 3;
    QCOMPARE(presenter.GetOpenFileName(request), QStringLiteral("/tmp/m.met"));
    int chosen = 0;
    QCOMPARE(presenter.GetSaveFileName(request, &chosen), QStringLiteral("/tmp/out.afd"));
    QCOMPARE(chosen, 3);
    QCOMPARE(presenter.GetOpenFileName(request), QString());
    QCOMPARE(presenter.GetSaveFileName(request, &chosen), QStringLiteral("/tmp/env.afd"));
    QCOMPARE(chosen, 2);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("open\t/tmp/m.met\nsave\t3\t/tmp/out.afd\nsave\t2\t/tmp/env.afd\n"));
  }

  // The scripted answers go to the questions only: a notice with OK alone,
  // shown between two questions (as a status warning may be), takes none.
  void noticesTakeNoScriptedAnswer() {
    QTemporaryDir dir;
    qputenv("QELTO_SCRIPTED_ANSWERS", "6,7");
    TestHookPresenter presenter(dir.filePath(QStringLiteral("log.txt")));
    qunsetenv("QELTO_SCRIPTED_ANSWERS");
    QCOMPARE(presenter.MessageBox(QStringLiteral("Apply?"), QString(), MB_YESNO | MB_ICONQUESTION), IDYES);
    QCOMPARE(presenter.MessageBox(QStringLiteral("Please check argon gas!"), QString(), MB_OK | MB_ICONEXCLAMATION), IDOK);
    QCOMPARE(presenter.MessageBox(QStringLiteral("Wash?"), QString(), MB_YESNO | MB_ICONQUESTION), IDNO);
    QCOMPARE(presenter.MessageBox(QStringLiteral("Exit?"), QString(), MB_OKCANCEL | MB_ICONQUESTION), IDOK);
  }
};

QTEST_MAIN(TestHookPresenterTest)
#include "tst_TestHookPresenter.moc"
