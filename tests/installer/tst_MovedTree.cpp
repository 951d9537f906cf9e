// The installed tree runs wherever it is put and for any user: a real
// install (cmake --install) is moved to a fresh folder and checked (owned by
// the installer, nothing writable by group or others, run paths that stay
// in the tree), then every program is started there while the build folder
// is out of sight (a private mount namespace lays an empty file system over
// it).  Run as root, the tree stays root's and two other users (two uids of
// this run, each with a private home) work with it as analysts do: each
// logs SYSTEM in with the delivered password, has the workstation save its
// settings and a data file, starts the document manager and opens the user
// management; each one's files land in an owner-only copy in that user's
// own data folder, the tree stays byte-identical and the second user's run
// is untouched by the first's.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLatin1String>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kBuild = QStringLiteral(QELTO_BINARY_DIR);
// The initial administrator password the delivered Dorvi.dat holds the
// digest of (for every locale but Chinese (PRC)).
constexpr char kDeliveredPassword[] = "97086\n";

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool IsElf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\x7f" "ELF", 4);
}

struct stat Stat(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st;
}

// Every entry below `folder` with its owner, mode and contents.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
  QMap<QString, QByteArray> entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const struct stat st = Stat(path);
    QByteArray entry = QByteArray::number(st.st_uid) + ' ' + QByteArray::number(st.st_mode, 8);
    if (S_ISREG(st.st_mode)) entry += ' ' + QCryptographicHash::hash(Bytes(path), QCryptographicHash::Sha256).toHex();
    entries.insert(path.mid(folder.size()), entry);
  }
  return entries;
}

// True while a process of `uid` runs (the workstation Dorvi started).
bool UserRuns(uid_t uid) {
  const QRegularExpression owner(QStringLiteral("^Uid:\\s+(\\d+)"), QRegularExpression::MultilineOption);
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    pid.toInt(&numeric);
    if (!numeric) continue;
    const auto m = owner.match(QString::fromLatin1(Bytes(QStringLiteral("/proc/%1/status").arg(pid))));
    if (m.hasMatch() && m.captured(1).toUInt() == uid) return true;
  }
  return false;
}

// Runs a command to its end; its exit code (-1 when it could not run).
int Command(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  if (!p.waitForFinished(300000)) return -1;
  if (output) *output = p.readAll();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// An analyst's OS account: its own private home and runtime folder.
struct Account {
  uid_t uid = 0;
  QString home, runtime, log;
  QString DataHome() const { return home + QStringLiteral("/.local/share"); }
  QString Copy() const { return DataHome() + QStringLiteral("/QeltoSuite"); }
  QStringList LogLines() const { return QString::fromUtf8(Bytes(log)).split(u'\n', Qt::SkipEmptyParts); }
};
}  // namespace

class TestMovedTree : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString tree_;
  QMap<QString, QByteArray> installed_;  // the tree as installed
  QList<Account> accounts_;
  bool asOtherUsers_ = false;  // root: the analysts are other users
  bool hidden_ = false;        // the build folder can be hidden from the programs

  // The program started as `account`, with the build folder out of sight.
  int Start(const Account& account, const QString& program, const QStringList& arguments, const QString& folder,
            const QByteArray& input = {}, QProcessEnvironment extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
      if (key.startsWith(QLatin1String("QELTO_")) || key.startsWith(QLatin1String("DORVI_")) ||
          key.startsWith(QLatin1String("XDG_")) || key.startsWith(QLatin1String("LC_")))
        env.remove(key);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("LANG", "C.UTF-8");
    env.insert("HOME", account.home);
    env.insert("XDG_RUNTIME_DIR", account.runtime);
    env.insert("QELTO_PRESENTER_LOG", account.log);
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    const QString script = QStringLiteral("mount -t tmpfs -o size=1m,mode=000 hidden \"$1\" || exit 126; shift; exec \"$@\"");
    QStringList wrapped;
    if (asOtherUsers_) {
      wrapped = {"--mount", "--propagation", "private", "--", "sh", "-c", script, "sh", kBuild,
                 "setpriv", QStringLiteral("--reuid=%1").arg(account.uid), QStringLiteral("--regid=%1").arg(account.uid),
                 "--clear-groups", "--", program};
    } else {
      wrapped = {"--user", "--map-root-user", "--mount", "--propagation", "private", "--", "sh", "-c", script, "sh",
                 kBuild, program};
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("unshare"), wrapped + arguments);
    if (!p.waitForStarted(30000)) return -100;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(180000)) {
      p.kill();
      p.waitForFinished();
      return -100;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -200;
  }

  // A folder or file of `account`'s, made here and handed over.
  bool Give(const Account& account, const QString& path) {
    return !asOtherUsers_ || ::chown(QFile::encodeName(path).constData(), account.uid, account.uid) == 0;
  }

  // One analyst's day: the control registered, SYSTEM logged in with the
  // delivered password, the workstation saving a data file and its
  // settings, the document manager, the user management.
  void Work(const Account& account) {
    QCOMPARE(Start(account, tree_ + QStringLiteral("/Brimtallow"), {"-i"}, tree_), 1);
    const QString registry = account.DataHome() + QStringLiteral("/Nerova/registry.ini");
    QVERIFY2(Bytes(registry).contains((tree_ + QStringLiteral("/libFpControl.so")).toUtf8()), Bytes(registry).constData());

    // The workstation's own copy (or, in the user's own tree, the tree).
    const QString qelto = asOtherUsers_ ? account.Copy() + QStringLiteral("/Software/Qelto")
                                        : tree_ + QStringLiteral("/Software/Qelto");
    const QString dataFile = qelto + QStringLiteral("/Data/first.afd");
    const QString script = account.home + QStringLiteral("/script.txt");
    {
      QFile f(script);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("trigger SampleBtn\nanswer-file " + dataFile.toUtf8() + "\ntrigger SaveAsItem\nwait-file " +
              dataFile.toUtf8() + "\nquit\n");
    }
    QVERIFY(Give(account, script));
    QProcessEnvironment hooks;
    hooks.insert("DORVI_LOGIN_USER", "SYSTEM");
    hooks.insert("QELTO_QUIT_AFTER_MS", "120000");
    hooks.insert("QELTO_TEST_SCRIPT", script);
    QCOMPARE(Start(account, tree_ + QStringLiteral("/Dorvi"), {}, tree_, kDeliveredPassword, hooks), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        !account.LogLines().filter(QRegularExpression(QStringLiteral("^state\tuser=SYSTEM\t"))).isEmpty(), 120000);
    if (asOtherUsers_) QTRY_VERIFY_WITH_TIMEOUT(!UserRuns(account.uid), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(qelto + QStringLiteral("/Qelto.ini")).isFile(), 120000);
    QVERIFY2(account.LogLines().filter(QStringLiteral("script-error")).isEmpty(), qPrintable(account.LogLines().join(u'\n')));
    QVERIFY(QFile(dataFile).size() > 0);

    // The document manager adds a document: its copy goes to the user's
    // backup folder.
    const QString document = account.home + QStringLiteral("/report.pdf");
    {
      QFile f(document);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("report of " + QByteArray::number(account.uid));
    }
    QVERIFY(Give(account, document));
    QProcessEnvironment add;
    add.insert("LUMISCRIBE_ADD_FILE", document);
    add.insert("QELTO_QUIT_AFTER_MS", "60000");
    const QString documents = tree_ + QStringLiteral("/Software/Lumiscribe");
    QCOMPARE(Start(account, documents + QStringLiteral("/Lumiscribe"), {}, documents, {}, add), 0);
    QVERIFY2(account.LogLines().contains(QStringLiteral("state\tadded\tSUCCESS!")), qPrintable(account.LogLines().join(u'\n')));
    const QString backups = (asOtherUsers_ ? account.Copy() : tree_) + QStringLiteral("/Software/Lumiscribe/file_backup");
    const QStringList copies = QDir(backups).entryList(QDir::Files);
    QVERIFY2(asOtherUsers_ ? copies.size() == 1 : !copies.isEmpty(), qPrintable(copies.join(u',')));
    if (asOtherUsers_) QCOMPARE(Bytes(QDir(backups).filePath(copies.first())), "report of " + QByteArray::number(account.uid));

    // The user management of the user who last started the workstation,
    // after that user logged in again: its controls are enabled.
    QProcessEnvironment manage;
    manage.insert("DORVI_LOGIN_USER", "SYSTEM");
    manage.insert("DORVI_CLOSE_AFTER_MS", "200");
    QCOMPARE(Start(account, tree_ + QStringLiteral("/Dorvi"), {"-s"}, tree_, kDeliveredPassword, manage), 2);
    QVERIFY2(!account.LogLines().filter(QRegularExpression(QStringLiteral("^state\tmanagement\tuser=SYSTEM\t"))).isEmpty(),
             qPrintable(account.LogLines().join(u'\n')));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // A fresh folder readable by all (the temporary folder is owner-only).
    QVERIFY(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther));
    const QString installed = dir_.filePath(QStringLiteral("installed"));
    QByteArray output;
    QCOMPARE(Command(QStringLiteral(QELTO_CMAKE_COMMAND), {"--install", kBuild, "--prefix", installed}, &output), 0);
    // Moved: nothing may still point at the place it was installed to.
    tree_ = dir_.filePath(QStringLiteral("moved/tree"));
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("moved"))));
    QVERIFY(QDir().rename(installed, tree_));
    installed_ = Snapshot(tree_);

    const bool canHide = !QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty();
    asOtherUsers_ = ::geteuid() == 0 && canHide && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
    // Root: two analysts that are other users; else the user running the
    // test, whose tree it is.
    // Uids of this run alone (not "nobody", which other tests use), so that
    // a process of the analyst tells that the analyst's work is not over.
    const uid_t first = 3000000 + uid_t(::getpid() % 100000) * 2;
    const QList<uid_t> uids = asOtherUsers_ ? QList<uid_t>{first, first + 1} : QList<uid_t>{::geteuid()};
    for (const uid_t uid : uids) {
      Account account;
      account.uid = uid;
      account.home = dir_.filePath(QStringLiteral("home%1").arg(uid));
      account.runtime = account.home + QStringLiteral("/runtime");
      account.log = account.home + QStringLiteral("/presenter.log");
      QVERIFY(QDir().mkpath(account.runtime));
      for (const QString& f : {account.home, account.runtime}) {
        QVERIFY(QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(Give(account, f));
      }
      accounts_ << account;
    }
    // Whether the build folder can be hidden here at all.
    hidden_ = canHide && Command(QStringLiteral("unshare"),
                                 asOtherUsers_ ? QStringList{"--mount", "true"}
                                               : QStringList{"--user", "--map-root-user", "--mount", "true"}) == 0;
  }

  // Installed: the installer's, writable by nobody else, readable (and the
  // programs runnable) by all.
  void treeIsTheInstallersAlone() {
    QVERIFY(installed_.size() > 10);
    for (auto it = installed_.cbegin(); it != installed_.cend(); ++it) {
      const struct stat st = Stat(tree_ + it.key());
      QVERIFY2(st.st_uid == ::geteuid(), qPrintable(it.key()));
      QVERIFY2((st.st_mode & 022) == 0, qPrintable(it.key() + QStringLiteral(": ") + QString::number(st.st_mode, 8)));
      QVERIFY2((st.st_mode & 004) != 0, qPrintable(it.key()));
    }
    for (const char* program : {"/Dorvi", "/Brimtallow", "/Software/Qelto/Qelto", "/Software/Lumiscribe/Lumiscribe"})
      QCOMPARE(Stat(tree_ + QLatin1String(program)).st_mode & 0777, mode_t(0755));
    QCOMPARE(Stat(tree_ + QStringLiteral("/Dorvi.dat")).st_mode & 0777, mode_t(0644));
  }

  // Every ELF file: run paths only relative to its own folder ($ORIGIN),
  // never the build folder, and each library of the tree it needs found
  // through them.
  void runPaths() {
    int elves = 0;
    QDirIterator it(tree_, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      if (!IsElf(file)) continue;
      ++elves;
      QByteArray dynamic;
      QCOMPARE(Command(QStringLiteral("readelf"), {"-d", file}, &dynamic), 0);
      const QString text = QString::fromUtf8(dynamic);
      QVERIFY2(!text.contains(kBuild), qPrintable(file));
      QStringList paths;
      static const QRegularExpression runPath(QStringLiteral("\\((?:RUNPATH|RPATH)\\).*\\[(.*)\\]"));
      for (auto m = runPath.globalMatch(text); m.hasNext();) paths += m.next().captured(1).split(u':');
      for (const QString& p : paths) QVERIFY2(p.startsWith(QLatin1String("$ORIGIN")), qPrintable(file + ": " + p));
      static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[(.*)\\]"));
      for (auto m = needed.globalMatch(text); m.hasNext();) {
        const QString library = m.next().captured(1);
        QDirIterator own(tree_, {library}, QDir::Files, QDirIterator::Subdirectories);
        if (!own.hasNext()) continue;  // a library of the system
        bool found = false;
        for (QString p : paths) {
          p.replace(QLatin1String("$ORIGIN"), QFileInfo(file).path());
          found = found || QFile::exists(QDir(p).filePath(library));
        }
        QVERIFY2(found, qPrintable(file + " does not find " + library));
      }
    }
    QVERIFY(elves >= 6);  // Dorvi, Brimtallow, the control, Qelto, Tamvek, Lumiscribe
  }

  // Each analyst works in a copy of his or her own: the tree is never
  // written, the first one's files are not the second one's.
  void eachUserWorksInOwnCopy() {
    if (!hidden_) QSKIP("no private mount namespace here: the build folder cannot be hidden");
    QMap<QString, QByteArray> first;
    for (const Account& account : accounts_) {
      Work(account);
      if (QTest::currentTestFailed()) return;
      if (!asOtherUsers_) continue;
      QCOMPARE(Snapshot(tree_), installed_);
      if (!first.isEmpty()) QCOMPARE(Snapshot(accounts_.first().home + QStringLiteral("/.local")), first);
      if (first.isEmpty()) first = Snapshot(account.home + QStringLiteral("/.local"));

      // The user's own: every folder owner-only from ~/.local down, the
      // copies of the tree's files owner-only.
      const QMap<QString, QByteArray> own = Snapshot(account.home + QStringLiteral("/.local"));
      QVERIFY(own.contains(QStringLiteral("/share/QeltoSuite/Software/Lumiscribe/file_backup")));
      for (const QString& folder : {QStringLiteral("/.local"), QStringLiteral("/.local/share")})
        QCOMPARE(Stat(account.home + folder).st_mode & 0777, mode_t(0700));
      for (auto it = own.cbegin(); it != own.cend(); ++it) {
        const struct stat st = Stat(account.home + QStringLiteral("/.local") + it.key());
        QVERIFY2(st.st_uid == account.uid, qPrintable(it.key()));
        if (S_ISDIR(st.st_mode)) QVERIFY2((st.st_mode & 0777) == 0700, qPrintable(it.key()));
      }
      for (const char* seeded : {"/Dorvi.dat", "/Software/Lumiscribe/data.mdb"})
        QCOMPARE(Stat(account.Copy() + QLatin1String(seeded)).st_mode & 0777, mode_t(0600));
      QVERIFY(Bytes(account.Copy() + QStringLiteral("/Dorvi.dat")).contains("CurrentUser = SYSTEM"));
    }
  }
};

QTEST_GUILESS_MAIN(TestMovedTree)
#include "tst_MovedTree.moc"
