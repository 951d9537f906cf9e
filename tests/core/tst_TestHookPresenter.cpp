// The program's test-hook presenter: scripted save-dialog answers with their
// filters, in order, logged; Cancel once they run out.
#include <QtTest>

#include <QTemporaryDir>

#include "core/TestHookPresenter.h"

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
};

QTEST_MAIN(TestHookPresenterTest)
#include "tst_TestHookPresenter.moc"
