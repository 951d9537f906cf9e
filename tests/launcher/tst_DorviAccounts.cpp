// The staged launcher run by an analyst's account that is not root (run as
// root, the test starts it under another uid of this run with setpriv; else
// as the user running the test): users files and settings it cannot read
// are named and left as they are, a users folder of another owner still
// lets the password log in, and two launchers that add one user each keep
// both users.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringLiteral>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "launcher/UsersFile.h"
#include "support/ChildProcess.h"

namespace dorvi_accounts {
const QString kStagedTree = QStringLiteral(QELTO_STAGE_DIR);
// The initial administrator password whose digest the staged Dorvi.dat
// holds (every locale but Chinese (PRC)).
constexpr char kDeliveredPassword[] = "97086";

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A users file of the default account alone, with the delivered password.
QByteArray SystemOnly() {
  UserTableType saved;
  std::swap(saved, UserTable);
  USER_INFO admin;
  admin.Name = "SYSTEM";
  admin.PasswordDigest = PasswordDigest(QByteArray(kDeliveredPassword));
  admin.Rights.fill(0);
  UserTable["SYSTEM"] = admin;
  const QByteArray bytes = UsersFileBytes();
  std::swap(saved, UserTable);
  return bytes;
}

QStringList NamesIn(const QString& usersFile) {
  UserTableType users;
  ReadUsersFile(usersFile, users);
  QStringList names;
  for (const auto& [name, user] : users) names << QString::fromLatin1(name);
  return names;
}

// The entries of a folder with their kind, size and link target.
QStringList Listing(const QString& folder) {
  QStringList entries;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                          QDir::NoDotAndDotDot, QDir::Name))
    entries << info.fileName() + u' ' + (info.isSymLink() ? QStringLiteral("link ") + info.symLinkTarget()
                                         : info.isDir()   ? QStringLiteral("folder")
                                                          : QString::number(info.size()));
  return entries;
}
}  // namespace dorvi_accounts

using namespace dorvi_accounts;

class TestDorviAccounts : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString tree_;
  bool asOtherUser_ = false;  // root: the analyst is another uid
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  int serial_ = 0;

  struct Account {
    QString home, log;
    QString Nerova() const { return home + QStringLiteral("/.local/share/Nerova"); }
    QString UsersFile() const { return Nerova() + QStringLiteral("/userdata.dat"); }
    QStringList LogLines() const { return QString::fromUtf8(Bytes(log)).split(u'\n', Qt::SkipEmptyParts); }
    QString LastLine(const QString& prefix) const {
      QString found;
      for (const QString& line : LogLines())
        if (line.startsWith(prefix)) found = line;
      return found;
    }
  };

  // A folder or file made here, handed to the analyst.
  bool Give(const QString& path) const {
    return !asOtherUser_ || ::lchown(QFile::encodeName(path).constData(), uid_, gid_) == 0;
  }

  // A fresh home of the analyst with its own users folder (owner-only).
  Account NewAccount() {
    Account account;
    account.home = dir_.filePath(QStringLiteral("home%1").arg(++serial_));
    account.log = account.home + QStringLiteral("/presenter.log");
    for (const QString& f : {account.home, account.home + QStringLiteral("/run"), account.home + QStringLiteral("/.local"),
                             account.home + QStringLiteral("/.local/share"), account.Nerova()}) {
      if (!QDir().mkpath(f) || !QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
          !Give(f))
        return {};
    }
    return account;
  }

  // Dorvi of the tree started by the analyst, standard input given.
  void Start(QProcess& process, const Account& account, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
      if (key.startsWith(QLatin1String("QELTO_")) || key.startsWith(QLatin1String("DORVI_")) ||
          key.startsWith(QLatin1String("XDG_")))
        env.remove(key);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("LANG", "C.UTF-8");
    env.insert("HOME", account.home);
    env.insert("XDG_RUNTIME_DIR", account.home + QStringLiteral("/run"));
    env.insert("QELTO_PRESENTER_LOG", account.log);
    env.insert("DORVI_LOGIN_USER", "SYSTEM");
    env.insert("DORVI_CLOSE_AFTER_MS", "120000");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(tree_);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    testsupport::EndWithTest(process);
    const QString dorvi = tree_ + QStringLiteral("/Dorvi");
    if (asOtherUser_)
      process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(uid_),
                                                            QStringLiteral("--regid=%1").arg(gid_), "--clear-groups",
                                                            "--", dorvi} + arguments);
    else
      process.start(dorvi, arguments);
  }

  // Runs Dorvi to its end with the delivered password typed; its exit code.
  int Run(const Account& account, const QStringList& arguments = {}) {
    QProcess process;
    Start(process, account, arguments);
    if (!process.waitForStarted(10000)) return -100;
    process.write(QByteArray(kDeliveredPassword) + '\n');
    process.closeWriteChannel();
    // The login dialog stays open after a refused password: closed then.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning || LoginRefused(account); }, 120000))
      return -100;
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
      return -300;  // the login dialog stayed: nobody logged in
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -200;
  }
  static bool LoginRefused(const Account& account) {
    return account.LogLines().contains(QStringLiteral("message\t48\t") + LangText("langa03"));
  }

  void MakeSettings(const QString& path) {
    ConfigMgr settings;
    QVERIFY(settings.Load(kStagedTree + QStringLiteral("/Dorvi.dat")));
    settings.Set("RunAt", "1");
    settings.Set("CurrentUser", "SYSTEM");
    QVERIFY(WriteBytes(path, settings.Serialize()));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    SetLauncherLocaleId(kEnglishLocaleId);
    QDir::setCurrent(kStagedTree);
    QVERIFY(LoadLanguage(kEnglishLocaleId));
    // Readable by the analyst (the temporary folder is owner-only).
    QVERIFY(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther));
    asOtherUser_ = ::geteuid() == 0;
    if (asOtherUser_) {
      QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty(), "setpriv (util-linux) is needed");
      // A uid of this run alone (installer_tst_MovedTree takes 3000000 to
      // 3199999).
      uid_ = gid_ = 3300000 + uid_t(::getpid() % 100000);
    } else {
      uid_ = ::geteuid();
      gid_ = ::getegid();
    }
    // The tree as a copy the analyst keeps for himself: its folder his, so
    // it is its own station, its files the installer's, readable by all.
    tree_ = dir_.filePath(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(tree_));
    QVERIFY(Give(tree_));
    for (const char* f : {"Dorvi", "Brimtallow", "libFpControl.so", "Dorvi.0409.lang", "Dorvi.0804.lang"})
      QVERIFY2(QFile::copy(kStagedTree + u'/' + QLatin1String(f), tree_ + u'/' + QLatin1String(f)), f);
    MakeSettings(tree_ + QStringLiteral("/Dorvi.dat"));
  }

  // A users file the analyst cannot read (no permission, a folder, a link,
  // which is never followed) is named with the reason; it stays as it is,
  // no default account is made and nobody logs in.
  void unreadableUsersFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("permission 000") << "permission";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link") << "link";
  }
  void unreadableUsersFile() {
    QFETCH(QString, kind);
    const Account account = NewAccount();
    QVERIFY(!account.home.isEmpty());
    const QString users = account.UsersFile();
    const QString target = account.home + QStringLiteral("/planted.dat");
    if (kind == QLatin1String("permission")) {
      QVERIFY(WriteBytes(users, SystemOnly()));
      QVERIFY(QFile::setPermissions(users, QFileDevice::Permissions()));
    } else if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkdir(users));
    } else {
      QVERIFY(WriteBytes(target, SystemOnly()));
      QVERIFY(Give(target));
      QVERIFY(QFile::link(target, users));
    }
    QVERIFY(Give(users));
    const QStringList before = Listing(account.Nerova());

    QCOMPARE(Run(account), -300);
    const QString warning = LangText("langa17").replace(QLatin1String("%1"), users);
    QVERIFY2(account.LogLines().filter(QStringLiteral("message\t48\t") + warning.section(u'(', 0, 0) + u'(').size() == 1,
             qPrintable(account.LogLines().join(u'\n')));
    QVERIFY(account.LogLines().contains(QStringLiteral("state\tlogin\tusers=")));
    // Left as it was: no default account, nothing set aside.
    // Besides the failed try counted and the control registered.
    QStringList after = Listing(account.Nerova());
    after.removeIf([](const QString& e) {
      return e.startsWith(QLatin1String("logins.dat ")) || e.startsWith(QLatin1String("registry.ini "));
    });
    QCOMPARE(after, before);
    if (kind == QLatin1String("link")) QCOMPARE(Bytes(target), SystemOnly());
  }

  // A Dorvi.dat the analyst cannot read is named as unreadable (not as a
  // file lacking the administrator's digest); nothing is shown after it.
  void unreadableSettings() {
    const Account account = NewAccount();
    QVERIFY(!account.home.isEmpty());
    const QString settings = tree_ + QStringLiteral("/Dorvi.dat");
    QVERIFY(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    auto readable = qScopeGuard([&] {
      QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
    });
    if (!asOtherUser_) QVERIFY(QFile::setPermissions(settings, QFileDevice::Permissions()));
    QCOMPARE(Run(account), 0);
    QCOMPARE(account.LogLines().filter(QStringLiteral("message\t")),
             QStringList{QStringLiteral("message\t48\t") +
                         LangText("langa20").replace(QLatin1String("%1"), settings).replace(QLatin1String("%2"),
                                                                                            QStringLiteral("Permission denied"))});
    QVERIFY(account.LogLines().filter(QStringLiteral("state\tlogin")).isEmpty());
  }

  // A users folder of another owner (an administrator's, shared with the
  // analyst's group) still lets the analyst log in with the password.
  void usersFolderOfAnotherOwner() {
    if (!asOtherUser_) QSKIP("only root can give the users folder another owner");
    const Account account = NewAccount();
    QVERIFY(!account.home.isEmpty());
    const QString nerova = account.Nerova();
    QVERIFY(::chown(QFile::encodeName(nerova).constData(), 0, gid_) == 0);
    QVERIFY(::chmod(QFile::encodeName(nerova).constData(), 02770) == 0);
    QVERIFY(WriteBytes(account.UsersFile(), SystemOnly()));
    QVERIFY(::chown(QFile::encodeName(account.UsersFile()).constData(), 0, gid_) == 0);
    QVERIFY(::chmod(QFile::encodeName(account.UsersFile()).constData(), 0660) == 0);
    // The analyst's group is the folder's.
    QCOMPARE(Run(account), 1);
    QVERIFY2(account.LogLines().contains(QStringLiteral("state\tlogin\tusers=SYSTEM")),
             qPrintable(account.LogLines().join(u'\n')));
    QVERIFY(!account.LastLine(QStringLiteral("start\t")).isEmpty());
  }

  // Two user management dialogs of two launchers open at once, each adding
  // one user: both users are in the file and in both lists.
  void twoLaunchersAddOneUserEach() {
    const Account first = NewAccount();
    QVERIFY(!first.home.isEmpty());
    Account second = first;
    second.log = first.home + QStringLiteral("/second.log");
    QVERIFY(WriteBytes(first.UsersFile(), SystemOnly()));
    QVERIFY(Give(first.UsersFile()));
    QProcess a, b;
    Start(a, first, {"-s"});
    Start(b, second, {"-s"});
    QVERIFY(a.waitForStarted(10000) && b.waitForStarted(10000));
    a.write(QByteArray(kDeliveredPassword) + '\n');
    b.write(QByteArray(kDeliveredPassword) + '\n');
    // Both dialogs show the file as it was before either adds.
    QVERIFY(QTest::qWaitFor(
        [&] { return !first.LastLine(QStringLiteral("state\tusers\t")).isEmpty() &&
                     !second.LastLine(QStringLiteral("state\tusers\t")).isEmpty(); },
        120000));
    QCOMPARE(first.LastLine(QStringLiteral("state\tusers\t")), QStringLiteral("state\tusers\tSYSTEM"));
    QCOMPARE(second.LastLine(QStringLiteral("state\tusers\t")), QStringLiteral("state\tusers\tSYSTEM"));
    a.write("add alpha a1\n");
    b.write("add beta b1\n");
    const QString both = QStringLiteral("state\tusers\tSYSTEM,alpha,beta");
    QVERIFY2(QTest::qWaitFor([&] { return first.LastLine(QStringLiteral("state\tusers\t")) == both &&
                                          second.LastLine(QStringLiteral("state\tusers\t")) == both; },
                             60000),
             qPrintable(first.LogLines().join(u'\n') + u'\n' + second.LogLines().join(u'\n')));
    a.write("close\n");
    b.write("close\n");
    a.closeWriteChannel();
    b.closeWriteChannel();
    QVERIFY(a.waitForFinished(60000) && b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 2);
    QCOMPARE(b.exitCode(), 2);
    QCOMPARE(NamesIn(first.UsersFile()), (QStringList{"SYSTEM", "alpha", "beta"}));
    QVERIFY(!QFile::exists(UsersFileLockPath(first.UsersFile())));
  }
};

QTEST_GUILESS_MAIN(TestDorviAccounts)
#include "tst_DorviAccounts.moc"
