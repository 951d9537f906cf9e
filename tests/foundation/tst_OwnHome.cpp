// Every test runs with a home and XDG folders of its own, made empty for
// the run: what the account's home holds never reaches a test, and nothing
// a test does (a file dialog's history, a registry, caches) lands there.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringLiteral>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestOwnHome : public QObject {
  Q_OBJECT

 private slots:
  void foldersAreTheTestsOwn_data() {
    QTest::addColumn<QString>("variable");
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void foldersAreTheTestsOwn() {
    QFETCH(QString, variable);
    const struct passwd* account = ::getpwuid(::geteuid());
    QVERIFY(account);
    const QString accountHome = QDir(QString::fromLocal8Bit(account->pw_dir)).canonicalPath();
    const QString folder = qEnvironmentVariable(qPrintable(variable));
    QVERIFY2(QDir::isAbsolutePath(folder), qPrintable(variable + QStringLiteral(" is not set")));
    const QString canonical = QDir(folder).canonicalPath();
    QVERIFY2(!canonical.isEmpty(), qPrintable(folder));
    QVERIFY2(canonical != accountHome && !canonical.startsWith(accountHome + u'/'), qPrintable(canonical));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_mode & 077, mode_t(0));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
  }

  // Qt's own settings (a file dialog's history goes to QtProject.conf
  // there) follow the test's folders.
  void qtSettingsFollow() {
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
             qEnvironmentVariable("XDG_CONFIG_HOME"));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), qEnvironmentVariable("XDG_DATA_HOME"));
  }
};

QTEST_GUILESS_MAIN(TestOwnHome)
#include "tst_OwnHome.moc"
