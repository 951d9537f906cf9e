// Owner-only files and folders outside the program's folder: made with
// their mode (whatever the umask), never reached through a link, and the
// data folder taken only from an absolute XDG_DATA_HOME.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLockFile>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/LockHolder.h"
#include "foundation/PrivateFiles.h"
#include "foundation/Registry.h"

namespace {
mode_t Mode(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool Symlink(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}
}  // namespace

class TestPrivateFiles : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  mode_t umask_ = 0;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    umask_ = ::umask(0);  // nothing hidden by the umask: the modes are the code's own
  }
  void cleanupTestCase() { ::umask(umask_); }

  void dataHome_data() {
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute") << QByteArray("/srv/data/") << "/srv/data";
    QTest::newRow("relative is ignored") << QByteArray("rel/data") << QDir::homePath() + "/.local/share";
    QTest::newRow("empty") << QByteArray() << QDir::homePath() + "/.local/share";
  }
  void dataHome() {
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    qputenv("XDG_DATA_HOME", xdg);
    QCOMPARE(PrivateFiles::DataHome(), expected);
  }

  // The folders made on the way to it (~/.local, ~/.local/share) are
  // owner-only too, whatever the umask.
  void foldersOnTheWayAreOwnerOnly_data() {
    QTest::addColumn<int>("mask");
    QTest::newRow("none") << 0;
    QTest::newRow("usual") << 022;
    QTest::newRow("odd") << 0257;
  }
  void foldersOnTheWayAreOwnerOnly() {
    QFETCH(int, mask);
    const QString home = dir_.filePath(QStringLiteral("way%1").arg(mask));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    const mode_t saved = ::umask(mode_t(mask));
    const QString folder = PrivateFiles::NerovaFolder();
    ::umask(saved);
    QCOMPARE(folder, home + QStringLiteral("/.local/share/Nerova"));
    for (const QString& f : {home, home + QStringLiteral("/.local"), home + QStringLiteral("/.local/share"), folder})
      QVERIFY2(Mode(f) == 0700, qPrintable(f));
  }

  // The folder: made 0700, narrowed when wider, refused as a link or a file.
  void nerovaFolder() {
    const QString home = dir_.filePath(QStringLiteral("home1"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    const QString folder = PrivateFiles::NerovaFolder();
    QCOMPARE(folder, home + QStringLiteral("/Nerova"));
    QCOMPARE(Mode(folder), mode_t(0700));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(PrivateFiles::NerovaFolder(), folder);
    QCOMPARE(Mode(folder), mode_t(0700));

    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString linked = dir_.filePath(QStringLiteral("home2"));
    QVERIFY(QDir().mkpath(linked));
    QVERIFY(Symlink(elsewhere, linked + QStringLiteral("/Nerova")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(linked));
    QCOMPARE(PrivateFiles::NerovaFolder(), QString());
    // The registry stand-in then writes nothing at all.
    QVERIFY(!Registry::SetValue(QStringLiteral("HKEY_LOCAL_MACHINE/Software/X"), QStringLiteral("V"), QStringLiteral("1")));
    QVERIFY(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }

  // Files: 0600 from creation (the temporary file too), a link at the name
  // refused and its target untouched; the registry made owner-only.
  void ownerOnlyFiles() {
    const QString home = dir_.filePath(QStringLiteral("home3"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    const QString folder = PrivateFiles::NerovaFolder();
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QStringLiteral("/secret.dat");
    QVERIFY(PrivateFiles::Write(file, "one"));
    QCOMPARE(Mode(file), mode_t(0600));
    QVERIFY(PrivateFiles::Write(file, "two"));
    QCOMPARE(Bytes(file), QByteArray("two"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"secret.dat"});

    const QString target = dir_.filePath(QStringLiteral("target.txt"));
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly) && t.write("keep") == 4);
    t.close();
    const QString link = folder + QStringLiteral("/link.dat");
    QVERIFY(Symlink(target, link));
    QString error;
    QVERIFY(!PrivateFiles::Write(link, "planted", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!PrivateFiles::EnsureOwnerOnly(link));
    QCOMPARE(Bytes(target), QByteArray("keep"));

    QVERIFY(Registry::SetValue(QStringLiteral("HKEY_LOCAL_MACHINE/Software/X"), QStringLiteral("V"), QStringLiteral("1")));
    QCOMPARE(Mode(Registry::FilePath()), mode_t(0600));
    QCOMPARE(Registry::Value(QStringLiteral("HKEY_LOCAL_MACHINE/Software/X"), QStringLiteral("V")), QStringLiteral("1"));
    // A registry replaced by a link is neither read nor written through.
    QVERIFY(QFile::remove(Registry::FilePath()));
    QVERIFY(Symlink(target, Registry::FilePath()));
    QCOMPARE(Registry::Value(QStringLiteral("HKEY_LOCAL_MACHINE/Software/X"), QStringLiteral("V")), QString());
    QVERIFY(!Registry::SetValue(QStringLiteral("HKEY_LOCAL_MACHINE/Software/X"), QStringLiteral("V"), QStringLiteral("2")));
    QCOMPARE(Bytes(target), QByteArray("keep"));
  }

  // A lock file held by nothing live is taken over; a live holder of this
  // user keeps it.
  void lockTakeOver() {
    const QString path = dir_.filePath(QStringLiteral("x.lock"));
    const QByteArray leftBehind[] = {"", "garbage\xff", "1\nprog\nanother-machine\n", "999999999\nprog\n\n"};
    for (const QByteArray& text : leftBehind) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(text);
      f.close();
      QLockFile lock(path);
      QVERIFY2(LockHolder::TakeOver(lock), text.constData());
    }
    QLockFile held(path);
    QVERIFY(LockHolder::TakeOver(held));
    QLockFile second(path);
    QVERIFY(LockHolder::Runs(second));
    QVERIFY(!LockHolder::Runs(second, QStringLiteral("Dorvi")));
    QVERIFY(!LockHolder::TakeOver(second));
  }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_PrivateFiles.moc"
