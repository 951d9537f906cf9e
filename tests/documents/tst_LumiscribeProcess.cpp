// The staged program as a process, from a temporary copy of its folder:
// one instance at a time, the program's folder rather than the working
// folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

namespace {
// QELTO_STAGE_DIR has to be defined by the build as a string literal, since it is joined here with
// the literal after it.
const QString kStage = QStringLiteral(QELTO_STAGE_DIR "/Software/Lumiscribe");
}  // namespace

// initTestCase copies the program once, and the tests share that copy and one runtime folder, so
// they also share one lock. Each test therefore ends the processes it started before it returns;
// one left running would make the next start be refused. The tests start the program through
// Prepare and judge it from outside: exit code, output, the message log and the files it leaves.
class TestLumiscribeProcess : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Set in initTestCase, which Qt Test runs before the other slots: the program's folder, the
  // folder for the lock, and a working folder apart from both.
  QString tree_, runtime_, elsewhere_;

  // Replaces the whole environment of p, so extra variables have to be added after this call, to
  // the copy that processEnvironment() gives.
  void Prepare(QProcess& p, const QString& log) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The lock file is made in this folder. With a private one, a Lumiscribe that the user has
    // open neither blocks the tests nor is touched by them.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    // Messages go to this file. The tests take a log that does not exist as proof that nothing was
    // shown, so each process gets its own file name.
    env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), log);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // In a build with AddressSanitizer, leaks reported at exit would turn the exit code into a
    // failure; the tests compare it with 0.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(elsewhere_);
    p.setProgram(QDir(tree_).filePath(QStringLiteral("Lumiscribe")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    tree_ = dir_.filePath(QStringLiteral("Software/Lumiscribe"));
    runtime_ = dir_.filePath(QStringLiteral("runtime"));
    elsewhere_ = dir_.filePath(QStringLiteral("elsewhere"));
    for (const QString& folder : {tree_, runtime_, elsewhere_}) QVERIFY(QDir().mkpath(folder));
    // Access for the owner alone, as is expected of an XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* name : {"Lumiscribe", "data.mdb"})
      QVERIFY(QFile::copy(QDir(kStage).filePath(QString::fromLatin1(name)),
                          QDir(tree_).filePath(QString::fromLatin1(name))));
    // No math library in the tree: the program needs none.
    QFile::setPermissions(QDir(tree_).filePath(QStringLiteral("Lumiscribe")),
                          QFile::permissions(QDir(kStage).filePath(QStringLiteral("Lumiscribe"))));
  }

  void secondInstanceEndsSilently() {
    QProcess first;
    Prepare(first, dir_.filePath(QStringLiteral("first.log")));
    first.start();
    QVERIFY(first.waitForStarted(30000));
    // The first instance holds the lock and made its backup folder beside
    // itself, not in the working folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(runtime_).filePath(QStringLiteral("Lumiscribe"))), 60000);
    // Waiting for the lock and then the folder makes sure the first instance is really up before
    // the second starts; otherwise the two would race for the lock.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(QDir(tree_).filePath(QStringLiteral("file_backup"))).isDir(), 60000);
    QVERIFY(!QFileInfo::exists(QDir(elsewhere_).filePath(QStringLiteral("file_backup"))));

    QProcess second;
    Prepare(second, dir_.filePath(QStringLiteral("second.log")));
    second.start();
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Nothing shown; the reason on the standard error.
    QVERIFY(second.readAllStandardError().contains("Lumiscribe: not started: another Lumiscribe of this user holds"));
    // The refusal may not open a message box, so the second instance must not have written a log,
    // and the first has to go on running undisturbed.
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("second.log"))));
    QCOMPARE(first.state(), QProcess::Running);

    // The first instance has to be gone before the test ends, as the later tests use the same
    // runtime folder.
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("first.log"))));
  }

  void lockOfAKilledInstanceIsTakenOver() {
    const QString lock = QDir(runtime_).filePath(QStringLiteral("Lumiscribe"));
    // The first line of the lock file is the process id of its holder. A file that cannot be
    // opened gives -1 and one without a number gives 0, neither of which is the id of a started
    // program, so the waits below simply go on.
    const auto holder = [&] {
      QFile f(lock);
      return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : -1;
    };
    QProcess crashed;
    Prepare(crashed, dir_.filePath(QStringLiteral("crashed.log")));
    crashed.start();
    QVERIFY(crashed.waitForStarted(30000));
    // Waits for the id itself and not just for the file: killed before writing it, the program
    // would not leave the lock this test is about.
    QTRY_COMPARE_WITH_TIMEOUT(holder(), crashed.processId(), 60000);
    // kill() gives the program no chance to tidy up, unlike terminate(), so the lock stays and
    // names a process that no longer exists.
    crashed.kill();
    QVERIFY(crashed.waitForFinished(30000));
    QVERIFY(QFile::exists(lock));  // left behind

    QProcess next;
    Prepare(next, dir_.filePath(QStringLiteral("next.log")));
    next.start();
    QVERIFY(next.waitForStarted(30000));
    // The same file must now hold the new id, so the old lock was replaced and not merely ignored.
    QTRY_COMPARE_WITH_TIMEOUT(holder(), next.processId(), 60000);
    next.terminate();
    QVERIFY(next.waitForFinished(30000));
  }

  // A lock file that names no running Lumiscribe (left empty or garbled by
  // a crash or a full disk) does not keep the program from starting.
  void emptyOrGarbledLockIsTakenOver_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbled") << QByteArray("\x01\xfe not a lock\n\n\n");
  }
  void emptyOrGarbledLockIsTakenOver() {
    QFETCH(QByteArray, content);
    QFile lock(QDir(runtime_).filePath(QStringLiteral("Lumiscribe")));
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(content);
    // Closed before the program starts, so that the content is on disk when it is read.
    lock.close();
    QProcess p;
    const QString log = dir_.filePath(QStringLiteral("taken.log"));
    Prepare(p, log);
    QProcessEnvironment env = p.processEnvironment();
    // Makes the program end on its own after 200 ms, so the test can wait for a normal end and its
    // exit code instead of stopping it from outside.
    env.insert(QStringLiteral("QELTO_QUIT_AFTER_MS"), QStringLiteral("200"));
    p.setProcessEnvironment(env);
    // The refusal is printed on the standard error; merged, it is also seen by the readAll below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(!p.readAll().contains("not started"), "refused");
    QVERIFY(!QFile::exists(lock.fileName()));  // released at the end
  }

  void quitHookEndsTheProgram() {
    // After the first instance ended, the lock is free again.
    QProcess p;
    Prepare(p, dir_.filePath(QStringLiteral("third.log")));
    QProcessEnvironment env = p.processEnvironment();
    env.insert(QStringLiteral("QELTO_QUIT_AFTER_MS"), QStringLiteral("200"));
    p.setProcessEnvironment(env);
    p.start();
    QVERIFY(p.waitForFinished(60000));
    // Checked along with the exit code, because the code means nothing for a process that crashed.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
  }

  // Without its database the program says so at start, naming the file.
  void missingDatabaseIsSaidAtStart() {
    // A second tree that gets the program but no data.mdb, so the shared tree and its database
    // stay as they are.
    const QString tree = dir_.filePath(QStringLiteral("bare/Software/Lumiscribe"));
    QVERIFY(QDir().mkpath(tree));
    const QString program = QDir(tree).filePath(QStringLiteral("Lumiscribe"));
    QVERIFY(QFile::copy(QDir(tree_).filePath(QStringLiteral("Lumiscribe")), program));
    QFile::setPermissions(program, QFile::permissions(QDir(tree_).filePath(QStringLiteral("Lumiscribe"))));
    QProcess p;
    const QString log = dir_.filePath(QStringLiteral("bare.log"));
    Prepare(p, log);
    // Comes after Prepare, which has set the program of the shared tree.
    p.setProgram(program);
    QProcessEnvironment env = p.processEnvironment();
    env.insert(QStringLiteral("QELTO_QUIT_AFTER_MS"), QStringLiteral("200"));
    p.setProcessEnvironment(env);
    p.start();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The message has to give the full path in the program's own folder, although the process runs
    // in another working folder.
    QVERIFY2(text.contains(QDir(tree).filePath(QStringLiteral("data.mdb"))), qPrintable(text));
    // Saying that the database is missing must not be followed by creating an empty one in its
    // place.
    QVERIFY(!QFile::exists(QDir(tree).filePath(QStringLiteral("data.mdb"))));
  }
};

// Gives the test the application object and its event loop, which QProcess and the timed waits
// work with.
QTEST_MAIN(TestLumiscribeProcess)
#include "tst_LumiscribeProcess.moc"
