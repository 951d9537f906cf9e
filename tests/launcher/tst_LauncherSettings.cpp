// The delivery and the administrator's settings apart: "Dorvi.dat" in the
// station keeps what the administrator set (the digest the SYSTEM account
// is made with), while the version is the tree's, so a reinstall shows the
// new version at once and reverts nothing.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "foundation/Constants.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "launcher/UsersFile.h"

namespace {
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
QByteArray Delivery(const QByteArray& version, const QByteArray& password) {
  const QByteArray digest = PasswordDigest(password);
  return "RunAt = 1\nVersion = " + version + "\nAdminDigest = " + digest + "\nAdminDigest.2052 = " + digest + "\n";
}
mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}
}  // namespace

class TestLauncherSettings : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    SetLauncherLocaleId(kEnglishLocaleId);
    QDir::setCurrent(QStringLiteral(QELTO_STAGE_DIR));
    QVERIFY(LoadLanguage(kEnglishLocaleId));
  }
  void cleanupTestCase() {
    qunsetenv("QELTO_STATION_DIR");
    SetProgramFolder(QString());
  }

  void reinstallKeepsTheAdministratorsPassword() {
    const QString tree = dir_.filePath(QStringLiteral("tree"));
    const QString station = dir_.filePath(QStringLiteral("station"));
    QVERIFY(QDir().mkpath(tree) && QDir().mkpath(station));
    QVERIFY(QFile::setPermissions(station, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup));
    qputenv("QELTO_STATION_DIR", QFile::encodeName(station));
    SetProgramFolder(tree);
    QDir::setCurrent(tree);
    // The administrator pre-set the password in the delivered tree before
    // the first start.
    QVERIFY(WriteAll(tree + QStringLiteral("/Dorvi.dat"), Delivery("V1.0", "chosen by the lab")));
    QVERIFY(LoadLauncherSettings());
    QCOMPARE(VersionText, QStringLiteral("V1.0"));
    QCOMPARE(ModeOf(station + QStringLiteral("/Dorvi.dat")), mode_t(0660));

    // The new delivery over it: its own version and the delivered digest.
    QVERIFY(WriteAll(tree + QStringLiteral("/Dorvi.dat"), Delivery("V2.0", "97086")));
    UserTable.clear();
    QVERIFY(LoadLauncherSettings());
    QCOMPARE(VersionText, QStringLiteral("V2.0"));
    LoadUsers(true);
    QCOMPARE(UsersFilePath, station + QStringLiteral("/Nerova/userdata.dat"));
    QVERIFY(UserTable.count("SYSTEM") == 1);
    QVERIFY(DigestsEqual(UserTable["SYSTEM"].PasswordDigest, PasswordDigest(QByteArray("chosen by the lab"))));
    QCOMPARE(ModeOf(UsersFilePath), mode_t(0660));
    QCOMPARE(ModeOf(station + QStringLiteral("/Nerova")), mode_t(02770));
  }
};

QTEST_GUILESS_MAIN(TestLauncherSettings)
#include "tst_LauncherSettings.moc"
