// The delivery and the administrator's settings apart: "Dorvi.dat" in the
// station keeps what the administrator set (the digest the SYSTEM account
// is made with), while the version is the tree's, so a reinstall shows the
// new version at once and reverts nothing.
#include <QDir>
#include <QFileInfo>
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
#include "support/ScriptedPresenter.h"

namespace {
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
QByteArray Delivery(const QByteArray& version, const QByteArray& password) {
  const QByteArray digest = PasswordDigest(password);
  return "RunAt = 1\nVersion = " + version + "\nAdminDigest = " + digest + "\nAdminDigest.2052 = " + digest + "\n";
}
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A delivered tree and its station folder (the group's, set-group-id) of
// their own below `base`, in use: the tree is the program folder and the
// current folder, with the delivery of `version`.  False when a step
// failed.
struct StationInUse {
  QString tree;
  QString station;
};
bool UseStation(const QTemporaryDir& base, const QString& name, const QByteArray& version, StationInUse& use) {
  use.tree = base.filePath(name + QStringLiteral("-tree"));
  use.station = base.filePath(name + QStringLiteral("-station"));
  if (!QDir().mkpath(use.tree) || !QDir().mkpath(use.station)) return false;
  if (::chmod(QFile::encodeName(use.station).constData(), 02770) != 0) return false;
  qputenv("QELTO_STATION_DIR", QFile::encodeName(use.station));
  SetProgramFolder(use.tree);
  QDir::setCurrent(use.tree);
  return WriteAll(use.tree + QStringLiteral("/Dorvi.dat"), Delivery(version, "97086"));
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
    // The account's own records (the registry) in a folder of the test's.
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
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

  // The administrator's first steps: a station "Dorvi.dat" made by hand
  // with only the digest keeps the delivered workstation mode (the mode is
  // the tree's, as the version is) and makes SYSTEM with that digest; the
  // same file left open to others is neither read nor written, and named.
  void handMadeStationSettings_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("the group's") << 0660;
    QTest::newRow("open to others") << 0644;
  }
  void handMadeStationSettings() {
    QFETCH(int, mode);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    StationInUse use;
    QVERIFY(UseStation(dir_, QStringLiteral("hand-") + tag, "V3.0", use));
    const QString& station = use.station;
    const QString settings = station + QStringLiteral("/Dorvi.dat");
    const QByteArray handMade = "AdminDigest = " + PasswordDigest(QByteArray("chosen by the lab")) + "\n";
    QVERIFY(WriteAll(settings, handMade));
    QVERIFY(::chmod(QFile::encodeName(settings).constData(), mode_t(mode)) == 0);

    UserTable.clear();
    const bool workstation = LoadLauncherSettings();
    QString reason;
    const QString unreadable = UnreadableLauncherSettings(&reason);
    if (mode == 0660) {
      QVERIFY(workstation);
      QVERIFY2(unreadable.isEmpty(), qPrintable(reason));
      QCOMPARE(VersionText, QStringLiteral("V3.0"));
      LoadUsers(true);
      QVERIFY(UserTable.count("SYSTEM") == 1);
      QVERIFY(DigestsEqual(UserTable["SYSTEM"].PasswordDigest, PasswordDigest(QByteArray("chosen by the lab"))));
    } else {
      QVERIFY(!workstation);
      QCOMPARE(unreadable, settings);
      QVERIFY2(reason.contains(QStringLiteral("chmod 660 ") + settings), qPrintable(reason));
      // Its digest is not taken either, and the file stays as it was.
      ScriptedPresenter presenter;
      LoadUsers(true);
      QVERIFY(UserTable.empty());
      QCOMPARE(ReadAll(settings), handMade);
    }
  }

  // With a station the user who last started the workstation is the
  // account's own: another account's "-s" never manages him, and the
  // station's shared settings never name him.
  void currentUserIsTheAccounts() {
    StationInUse use;
    QVERIFY(UseStation(dir_, QStringLiteral("current"), "V1.0", use));
    const QString& station = use.station;
    QVERIFY(LoadLauncherSettings());
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QString other = dir_.filePath(QStringLiteral("other-account"));
    QVERIFY(QDir().mkpath(other));
    {
      ScriptedPresenter presenter;
      SaveCurrentUser(QStringLiteral("alice"));
      QVERIFY2(presenter.Texts().isEmpty(), qPrintable(presenter.Texts().join(u'\n')));
    }
    QCOMPARE(ReadCurrentUser(), QStringLiteral("alice"));
    QVERIFY(!ReadAll(station + QStringLiteral("/Dorvi.dat")).contains("alice"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(other));
    const QString seenByAnother = ReadCurrentUser();
    qputenv("XDG_DATA_HOME", home);
    QCOMPARE(seenByAnother, QString());
  }

  // Every account of the group can write the station's files: a users
  // file that held the users and went away (moved aside, its station mark
  // with it) or was spoilt never brings back the default account with the
  // delivered password; the warning names the file and nothing is made.
  void lostUsersFileMakesNoAccount_data() {
    QTest::addColumn<QString>("loss");
    QTest::addColumn<QString>("warning");
    QTest::newRow("moved aside") << "move" << "langa21";
    QTest::newRow("moved aside with the station's mark") << "move and unmark" << "langa21";
    QTest::newRow("spoilt") << "spoil" << "langa22";
  }
  void lostUsersFileMakesNoAccount() {
    QFETCH(QString, loss);
    QFETCH(QString, warning);
    StationInUse use;
    QVERIFY(UseStation(dir_, QStringLiteral("lost-") + QString::fromLatin1(QTest::currentDataTag()), "V1.0", use));
    QVERIFY(LoadLauncherSettings());
    UserTable.clear();
    LoadUsers(true);
    QVERIFY(UserTable.count("SYSTEM") == 1);
    const QString users = UsersFilePath;

    if (loss.startsWith(QLatin1String("move"))) QVERIFY(QFile::rename(users, users + QStringLiteral(".aside")));
    if (loss.endsWith(QLatin1String("unmark"))) {
      const QStringList marks = QDir(QFileInfo(users).path()).entryList({QStringLiteral("userdata.dat.*")});
      for (const QString& mark : marks)
        if (!mark.endsWith(QLatin1String(".aside"))) QVERIFY(QFile::remove(QFileInfo(users).path() + u'/' + mark));
    }
    if (loss == QLatin1String("spoil")) QVERIFY(WriteAll(users, "USER DATA garbage"));
    const QByteArray left = QFile::exists(users) ? ReadAll(users) : QByteArray();

    ScriptedPresenter presenter;
    UserTable.clear();
    LoadUsers(true);
    QVERIFY(UserTable.empty());
    QVERIFY(UsersFilePath.isEmpty());
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY2(presenter.Texts().first().contains(users), qPrintable(presenter.Texts().first()));
    QCOMPARE(presenter.Texts().first(), LangText(warning.toLatin1().constData()).replace(QLatin1String("%1"), users));
    // Nothing made, renamed or written.
    QCOMPARE(QFile::exists(users) ? ReadAll(users) : QByteArray(), left);
    QVERIFY(QDir(QFileInfo(users).path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestLauncherSettings)
#include "tst_LauncherSettings.moc"
