// The installed tree runs wherever it is put and for any account: a real
// install (cmake --install) is moved to a fresh folder and checked (owned by
// the installer, nothing writable by group or others, run paths that stay
// in the tree), then every program is started there while the build folder
// is out of sight (a private mount namespace lays an empty file system over
// it).  Run as root, the tree stays root's and names a station folder made
// as the administrator's manual says (a group, a setgid folder); root
// starts the launcher and the workstation once, then two other accounts of
// the station's group (umask 077 and 022) work as analysts do: each logs
// SYSTEM in with the delivered password, saves settings and a data file,
// opens the other's data file, adds a document that the other's document
// manager finds (the user the first adds is listed for the second and logs
// in there) and uploads results into the laboratory database the station
// holds; everything lands in the station (folders 2770, files 0660),
// the tree stays byte-identical, and a second workstation of the other
// account is refused while one runs.  Run as another user the tree is the
// user's own station, written in place.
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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DataFile.h"
#include "support/FreshState.h"
#include "support/LabDatabaseFixture.h"
#include "support/SampleListsBuilder.h"
#include "support/SimProcess.h"
#include "support/SkipOrFailInCi.h"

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

// The entries that differ between two snapshots, for a failure's text.
QString Differences(const QMap<QString, QByteArray>& now, const QMap<QString, QByteArray>& before) {
  QStringList changed;
  for (auto it = now.cbegin(); it != now.cend(); ++it)
    if (before.value(it.key()) != it.value()) changed << it.key();
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    if (!now.contains(it.key())) changed << it.key() + QStringLiteral(" (gone)");
  return changed.join(u',');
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

// A data file holding one measured unknown named by `barcode` (As on
// channel A, in its first analysis slot).
bool WriteBarcodedDataFile(const QString& path, const QString& barcode) {
  FreshState state;
  SampleListsBuilder lists(state.method, state.measurement);
  lists.Channels(3, 2, 3).StdUnits(1, 1, 1);
  lists.Unknown("1", barcode).Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
  return DataFile(state.method, state.measurement).WriteCopy(path);
}

// The SampleCode of every row the laboratory database holds.
QStringList UploadedCodes(const QString& file) {
  QStringList codes;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery q(QStringLiteral("SELECT SampleCode FROM Results ORDER BY rowid"), db);
      while (q.next()) codes << q.value(0).toString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("reader"));
  return codes;
}

// The contents of every file below `folder` (and the folder's entries), for
// "byte-identical" checks of what lies outside the station.
QMap<QString, QByteArray> Contents(const QStringList& paths) {
  QMap<QString, QByteArray> contents;
  for (const QString& path : paths) {
    if (QFileInfo(path).isDir()) {
      for (const QString& entry : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        contents.insert(path + u'/' + entry, Bytes(path + u'/' + entry));
      contents.insert(path, QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u',').toUtf8());
    } else {
      contents.insert(path, Bytes(path) + ' ' + QByteArray::number(Stat(path).st_mode, 8));
    }
  }
  return contents;
}

// An analyst's OS account: its own private home and runtime folder, and
// the umask it works with.
struct Account {
  uid_t uid = 0;
  QString home, runtime, log, umask = QStringLiteral("022");
  QString DataHome() const { return home + QStringLiteral("/.local/share"); }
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
  QString station_;            // the station the tree names (root's run)
  gid_t stationGroup_ = 0;

  // The program started as `account`, with the build folder out of sight.
  // With `enough`, a program still running once it holds is ended (a login
  // dialog left open after a refusal) and -300 returned.
  int Start(const Account& account, const QString& program, const QStringList& arguments, const QString& folder,
            const QByteArray& input = {}, QProcessEnvironment extra = {}, const std::function<bool()>& enough = {}) {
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
    if (!station_.isEmpty()) env.insert("QELTO_STATION_DIR", station_);
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=1m,mode=000 hidden \"$1\" || exit 126; umask \"$2\"; shift 2; exec \"$@\"");
    QStringList wrapped;
    if (asOtherUsers_) {
      // The analysts are members of the station's group only.
      wrapped = {"--mount", "--propagation", "private", "--", "sh", "-c", script, "sh", kBuild, account.umask,
                 "setpriv", QStringLiteral("--reuid=%1").arg(account.uid), QStringLiteral("--regid=%1").arg(account.uid),
                 QStringLiteral("--groups=%1").arg(stationGroup_), "--", program};
    } else {
      wrapped = {"--user", "--map-root-user", "--mount", "--propagation", "private", "--", "sh", "-c", script, "sh",
                 kBuild, account.umask, program};
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("unshare"), wrapped + arguments);
    if (!p.waitForStarted(30000)) return -100;
    p.write(input);
    p.closeWriteChannel();
    if (enough && QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning || enough(); }, 180000) &&
        p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished();
      return -300;
    }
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

  // The workstation of `account` on a simulated instrument (its pty reached
  // through the link `port` names): it opens a data file holding one
  // measured sample named `barcode` and presses the report page's upload.
  void Upload(const Account& account, const QString& barcode, const QString& port) {
    constexpr double kScale = 0.08;
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kScale, {QStringLiteral("--readback-ms=1000")});
    QVERIFY(sim.Start());
    // The simulator's pty is root's: the account may use it.
    QCOMPARE(::chmod(QFile::encodeName(sim.PtyPath()).constData(), 0666), 0);
    QFile::remove(port);
    QVERIFY(QFile::link(sim.PtyPath(), port));
    const QString data = account.home + QStringLiteral("/") + barcode + QStringLiteral(".afd");
    QVERIFY(WriteBarcodedDataFile(data, barcode));
    QVERIFY(Give(account, data));
    const QString script = account.home + QStringLiteral("/script.txt");
    {
      QFile f(script);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("wait-window ASCInitForm\nclick ASCInitForm/btnStart\nwait-startup\ntrigger SampleBtn\nanswer-file " +
              data.toUtf8() + "\ntrigger OpenItem\ntrigger ReportBtn\nclick KVReportForm/UploadResultBtn\nwait-run-end\nquit\n");
    }
    QVERIFY(Give(account, script));
    QProcessEnvironment hooks;
    hooks.insert("DORVI_LOGIN_USER", "SYSTEM");
    hooks.insert("QELTO_QUIT_AFTER_MS", "120000");
    hooks.insert("QELTO_TEST_SCRIPT", script);
    hooks.insert("QELTO_TIME_SCALE", QString::number(kScale));
    QCOMPARE(Start(account, tree_ + QStringLiteral("/Dorvi"), {}, tree_, kDeliveredPassword, hooks), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!UserRuns(account.uid), 120000);
    const QStringList lines = account.LogLines();
    QVERIFY2(lines.contains(QStringLiteral("open\t") + data) && lines.filter(QStringLiteral("script-error")).isEmpty() &&
                 lines.filter(QStringLiteral("Database connection fail")).isEmpty(),
             qPrintable(lines.mid(qMax(0, lines.size() - 12)).join(u'\n')));
  }

  // True once no workstation holds the instrument (its lock is free).
  bool InstrumentFree() const {
    const QByteArray lock = QFile::encodeName(Written() + QStringLiteral("/Software/Qelto/Qelto.lock"));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }

  // The folder where the programs write: the station, or the tree that is
  // its own.
  QString Written() const { return station_.isEmpty() ? tree_ : station_; }

  // One analyst's day: the control registered, SYSTEM logged in with the
  // delivered password, the workstation opening `open` (a data file of
  // another account) and saving a data file and its settings, the document
  // manager adding a document, the user management.  With `whileHeld` the
  // workstation stays open (holding the instrument) while it runs.
  void Work(const Account& account, const QString& name, const QString& open = {},
            const std::function<void()>& whileHeld = {}, const QString& addUser = {}) {
    QCOMPARE(Start(account, tree_ + QStringLiteral("/Brimtallow"), {"-i"}, tree_), 1);
    const QString registry = account.DataHome() + QStringLiteral("/Nerova/registry.ini");
    QVERIFY2(Bytes(registry).contains((tree_ + QStringLiteral("/libFpControl.so")).toUtf8()), Bytes(registry).constData());

    const QString qelto = Written() + QStringLiteral("/Software/Qelto");
    const QString dataFile = qelto + QStringLiteral("/Data/") + name + QStringLiteral(".afd");
    const QString script = account.home + QStringLiteral("/script.txt");
    const QString release = account.home + QStringLiteral("/release");
    {
      QFile f(script);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("trigger SampleBtn\n");
      if (!open.isEmpty()) f.write("answer-file " + open.toUtf8() + "\ntrigger OpenItem\n");
      f.write("answer-file " + dataFile.toUtf8() + "\ntrigger SaveAsItem\nwait-file " +
              dataFile.toUtf8() + "\n");
      if (whileHeld) f.write("wait-file " + release.toUtf8() + "\n");
      f.write("quit\n");
    }
    QVERIFY(Give(account, script));
    QProcessEnvironment hooks;
    hooks.insert("DORVI_LOGIN_USER", "SYSTEM");
    hooks.insert("QELTO_QUIT_AFTER_MS", "120000");
    hooks.insert("QELTO_TEST_SCRIPT", script);
    QCOMPARE(Start(account, tree_ + QStringLiteral("/Dorvi"), {}, tree_, kDeliveredPassword, hooks), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        !account.LogLines().filter(QRegularExpression(QStringLiteral("^state\tuser=SYSTEM\t"))).isEmpty(), 120000);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile(dataFile).size() > 0, qPrintable(account.LogLines().join(u'\n')), 120000);
    if (whileHeld) {
      whileHeld();
      QFile f(release);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QVERIFY(Give(account, release));
    }
    if (asOtherUsers_ && account.uid != 0) QTRY_VERIFY_WITH_TIMEOUT(!UserRuns(account.uid), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(InstrumentFree(), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(qelto + QStringLiteral("/Qelto.ini")).isFile(), 120000);
    // Nothing went wrong with the files (the instrument itself is absent).
    const QStringList lines = account.LogLines();
    if (!open.isEmpty()) QVERIFY2(lines.contains(QStringLiteral("open\t") + open), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.filter(QStringLiteral("script-error")).isEmpty() &&
                 lines.filter(QRegularExpression(QStringLiteral("^message\t.*\\.afd"))).isEmpty(),
             qPrintable(lines.join(u'\n')));

    // The document manager adds a document: its copy goes to the backup
    // folder.
    const QString document = account.home + QStringLiteral("/report-") + name + QStringLiteral(".pdf");
    {
      QFile f(document);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("report of " + name.toUtf8());
    }
    QVERIFY(Give(account, document));
    QProcessEnvironment add;
    add.insert("LUMISCRIBE_ADD_FILE", document);
    add.insert("QELTO_QUIT_AFTER_MS", "60000");
    const QString documents = tree_ + QStringLiteral("/Software/Lumiscribe");
    QCOMPARE(Start(account, documents + QStringLiteral("/Lumiscribe"), {}, documents, {}, add), 0);
    QVERIFY2(account.LogLines().contains(QStringLiteral("state\tadded\tSUCCESS!")), qPrintable(account.LogLines().join(u'\n')));
    const QString backups = Written() + QStringLiteral("/Software/Lumiscribe/file_backup");
    bool copied = false;
    for (const QString& copy : QDir(backups).entryList(QDir::Files))
      copied = copied || Bytes(QDir(backups).filePath(copy)) == "report of " + name.toUtf8();
    QVERIFY2(copied, qPrintable(QDir(backups).entryList(QDir::Files).join(u',')));

    // The user management of the user who last started the workstation,
    // after that user logged in again: its controls are enabled.
    QProcessEnvironment manage;
    manage.insert("DORVI_LOGIN_USER", "SYSTEM");
    manage.insert("DORVI_CLOSE_AFTER_MS", "200");
    if (!addUser.isEmpty()) manage.insert("DORVI_ADD_USER", addUser);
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

  // A tree of the user's own, naming no station, is written in place.
  void ownTreeIsWrittenInPlace() {
    if (!hidden_) QSKIP("no private mount namespace here: the build folder cannot be hidden");
    if (asOtherUsers_) QSKIP("run as root: the accounts share a station instead");
    Work(accounts_.first(), QStringLiteral("first"));
  }

  // Root and two analysts of the station's group share one station: what
  // one saves the other opens, the documents of all land in one catalogue,
  // every folder is 2770 and every file 0660 whatever the umask, the tree
  // is never written, one workstation at a time holds the instrument.
  void accountsShareTheStation() {
    if (!hidden_) QSKIP("no private mount namespace here: the build folder cannot be hidden");
    if (!asOtherUsers_) QSKIP("needs root to make the station's group and run other accounts");
    // The administrator's set-up: a group, a setgid folder closed to others.
    stationGroup_ = gid_t(accounts_[1].uid);
    station_ = dir_.filePath(QStringLiteral("station"));
    QByteArray output;
    QCOMPARE(Command(QStringLiteral("install"), {"-d", "-m", "2770", "-g", QString::number(stationGroup_), station_}, &output), 0);

    Account root;
    root.home = dir_.filePath(QStringLiteral("home-root"));
    root.runtime = root.home + QStringLiteral("/runtime");
    root.log = root.home + QStringLiteral("/presenter.log");
    QVERIFY(QDir().mkpath(root.runtime));
    QVERIFY(QFile::setPermissions(root.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Work(root, QStringLiteral("root"));
    if (QTest::currentTestFailed()) return;
    QVERIFY2(Snapshot(tree_) == installed_, qPrintable(Differences(Snapshot(tree_), installed_)));

    Account& first = accounts_[0];
    Account& second = accounts_[1];
    first.umask = QStringLiteral("077");
    const QString data = station_ + QStringLiteral("/Software/Qelto/Data/");
    Work(first, QStringLiteral("first"), data + QStringLiteral("root.afd"), {}, QStringLiteral("analyst pw-of-analyst"));
    if (QTest::currentTestFailed()) return;
    QVERIFY2(first.LogLines().contains(QStringLiteral("state\tuser-added\tSYSTEM,analyst")),
             qPrintable(first.LogLines().join(u'\n')));
    // The second holds the instrument while the first tries a workstation
    // of its own.
    const QString qelto = tree_ + QStringLiteral("/Software/Qelto");
    int refused = 0;
    Work(second, QStringLiteral("second"), data + QStringLiteral("first.afd"), [&] {
      QProcessEnvironment quit;
      quit.insert("QELTO_QUIT_AFTER_MS", "60000");
      refused = Start(first, qelto + QStringLiteral("/Qelto"), {"SYSTEM", "000000000", tree_ + "/Dorvi"}, qelto, {}, quit);
    });
    if (QTest::currentTestFailed()) return;
    QCOMPARE(refused, 255);
    const QStringList told = first.LogLines().filter(QStringLiteral("The instrument is in use"));
    QVERIFY2(told.size() == 1 && told.first().contains(QStringLiteral("account %1 (").arg(second.uid)),
             qPrintable(first.LogLines().join(u'\n')));
    QCOMPARE(QFileInfo(station_ + QStringLiteral("/Software/Qelto/Qelto.ini")).ownerId(), second.uid);
    // The user the first added is listed for the second and logs in there.
    QVERIFY2(second.LogLines().contains(QStringLiteral("state\tlogin\tusers=SYSTEM,analyst")),
             qPrintable(second.LogLines().join(u'\n')));
    {
      const QString script = second.home + QStringLiteral("/script.txt");
      QFile f(script);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("quit\n");
    }
    QProcessEnvironment analyst;
    analyst.insert("DORVI_LOGIN_USER", "analyst");
    analyst.insert("QELTO_QUIT_AFTER_MS", "120000");
    analyst.insert("QELTO_TEST_SCRIPT", second.home + QStringLiteral("/script.txt"));
    QCOMPARE(Start(second, tree_ + QStringLiteral("/Dorvi"), {}, tree_, "pw-of-analyst\n", analyst), 1);
    QTRY_VERIFY2_WITH_TIMEOUT(
        !second.LogLines().filter(QRegularExpression(QStringLiteral("^state\tuser=analyst\t"))).isEmpty(),
        qPrintable(second.LogLines().join(u'\n')), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!UserRuns(second.uid), 120000);

    // The first account's document manager finds every account's document.
    QProcessEnvironment find;
    find.insert("LUMISCRIBE_FIND", "hook");
    find.insert("QELTO_QUIT_AFTER_MS", "60000");
    const QString documents = tree_ + QStringLiteral("/Software/Lumiscribe");
    QCOMPARE(Start(first, documents + QStringLiteral("/Lumiscribe"), {}, documents, {}, find), 0);
    const QStringList found = first.LogLines().filter(QRegularExpression(QStringLiteral("^state\tfound\t")));
    QVERIFY2(found.size() == 1, qPrintable(first.LogLines().join(u'\n')));
    QStringList names = found.first().section(u'\t', 2).split(u',');
    names.sort();
    QCOMPARE(names, (QStringList{"report-first.pdf", "report-root.pdf", "report-second.pdf"}));

    // The laboratory database the administrator put in the station, named
    // relatively, gets both accounts' uploads.
    const QString lab = station_ + QStringLiteral("/Software/Qelto/lab.db");
    {
      LabDatabaseFixture made;
      QVERIFY(made.Ok());
      QVERIFY(QFile::copy(made.File(), lab));
    }
    QCOMPARE(::chown(QFile::encodeName(lab).constData(), 0, stationGroup_), 0);
    QCOMPARE(::chmod(QFile::encodeName(lab).constData(), 0660), 0);
    const QString port = dir_.filePath(QStringLiteral("port"));
    {
      QFile ini(station_ + QStringLiteral("/Software/Qelto/Qelto.ini"));
      QVERIFY(ini.open(QIODevice::Append));
      ini.write("[SerialPorts]\r\nCOM1=" + QFile::encodeName(port) + "\r\n[LabDatabase]\r\nFile=lab.db\r\n");
    }
    Upload(first, QStringLiteral("FIRST00001"), port);
    if (QTest::currentTestFailed()) return;
    Upload(second, QStringLiteral("SECOND0001"), port);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(UploadedCodes(lab), (QStringList{"FIRST00001", "SECOND0001"}));
    for (const Account& account : {first, second}) {
      QDirIterator it(account.home, {QStringLiteral("lab.db")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    }

    // The station: the catalogue holds every account's document, folders
    // 2770 and files 0660 of the station's group, nothing for others; the
    // tree as installed.
    const QMap<QString, QByteArray> station = Snapshot(station_);
    QVERIFY(station.contains(QStringLiteral("/Nerova/userdata.dat")));
    QVERIFY(station.contains(QStringLiteral("/Dorvi.dat")));
    QVERIFY(station.contains(QStringLiteral("/Software/Lumiscribe/data.mdb")));
    QCOMPARE(QDir(station_ + QStringLiteral("/Software/Lumiscribe/file_backup")).entryList(QDir::Files).size(), 3);
    for (auto it = station.cbegin(); it != station.cend(); ++it) {
      const struct stat st = Stat(station_ + it.key());
      const QString what = it.key() + QStringLiteral(": ") + QString::number(st.st_mode & 07777, 8);
      QVERIFY2(st.st_gid == stationGroup_, qPrintable(what));
      if (S_ISDIR(st.st_mode)) QVERIFY2((st.st_mode & 07777) == 02770, qPrintable(what));
      if (S_ISREG(st.st_mode)) QVERIFY2((st.st_mode & 07777) == 0660, qPrintable(what));
    }
    QVERIFY2(Snapshot(tree_) == installed_, qPrintable(Differences(Snapshot(tree_), installed_)));

    // A member of the group moves the users file aside, with the station's
    // mark that it existed: the other account's launcher names the file and
    // makes no SYSTEM account with the delivered password.
    const QString users = station_ + QStringLiteral("/Nerova/userdata.dat");
    QVERIFY(QFile::rename(users, users + QStringLiteral(".aside")));
    QFile::remove(users + QStringLiteral(".existed"));
    const int linesBefore = int(second.LogLines().size());
    QProcessEnvironment lost;
    lost.insert("DORVI_LOGIN_USER", "SYSTEM");
    lost.insert("DORVI_CLOSE_AFTER_MS", "300");
    const int ended = Start(second, tree_ + QStringLiteral("/Dorvi"), {}, tree_, kDeliveredPassword, lost);
    const QStringList after = second.LogLines().mid(linesBefore);
    QVERIFY2(!QFile::exists(users), qPrintable(after.join(u'\n')));
    QVERIFY2(after.filter(QRegularExpression(QStringLiteral("^message\t.*") + QRegularExpression::escape(users))).size() == 1,
             qPrintable(after.join(u'\n')));
    QVERIFY2(after.filter(QRegularExpression(QStringLiteral("^(start|state\tuser=)"))).isEmpty(),
             qPrintable(after.join(u'\n')));
    QCOMPARE(ended, 0);
    QVERIFY(QFile::rename(users + QStringLiteral(".aside"), users));
  }

  // A member of the station's group plants links in the station at every
  // file and folder the programs write, to a file of root's it cannot write
  // and to files of another analyst (the victim).  Root and the victim then
  // run the launcher, the workstation and the document manager there: no
  // file outside the station changes, and each planted link is named with
  // the reason as it is refused.
  void plantedLinksAreRefused() {
    if (!hidden_) QSKIP("no private mount namespace here: the build folder cannot be hidden");
    if (!asOtherUsers_) QELTO_SKIP_OR_FAIL_IN_CI("needs root to make the station's group and run other accounts");
    stationGroup_ = gid_t(accounts_[1].uid);
    station_ = dir_.filePath(QStringLiteral("planted-station"));
    QCOMPARE(Command(QStringLiteral("install"), {"-d", "-m", "2770", "-g", QString::number(stationGroup_), station_}), 0);
    const Account& planter = accounts_[1];
    Account& victim = accounts_[0];
    Account root;
    root.home = dir_.filePath(QStringLiteral("home-root-planted"));
    root.runtime = root.home + QStringLiteral("/runtime");
    root.log = root.home + QStringLiteral("/presenter.log");
    QVERIFY(QDir().mkpath(root.runtime));
    QVERIFY(QFile::setPermissions(root.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Root's files the planter cannot write, the victim's private files.
    const QString outside = dir_.filePath(QStringLiteral("root-only"));
    QVERIFY(QDir().mkpath(outside));
    const auto own = [](const QString& path, const QByteArray& bytes, uid_t uid, mode_t mode) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
             ::chown(QFile::encodeName(path).constData(), uid, uid) == 0 &&
             ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    const QString docs = victim.home + QStringLiteral("/docs");
    QVERIFY(QDir().mkpath(docs));
    QVERIFY(Give(victim, docs));
    QVERIFY(own(docs + QStringLiteral("/.profile"), "the victim's profile\n", victim.uid, 0600));
    const QString software = station_ + QStringLiteral("/Software");
    const QString qelto = software + QStringLiteral("/Qelto");
    const QString lumiscribe = software + QStringLiteral("/Lumiscribe");
    // Planted name -> target outside the station.
    const QList<std::pair<QString, QString>> plants{
        {station_ + QStringLiteral("/Dorvi.dat"), outside + QStringLiteral("/launcher.dat")},
        {station_ + QStringLiteral("/Nerova/userdata.dat"), victim.home + QStringLiteral("/users.dat")},
        {qelto + QStringLiteral("/Qelto.ini"), outside + QStringLiteral("/settings.ini")},
        {qelto + QStringLiteral("/QELTO-LOG-1.log"), outside + QStringLiteral("/run.log")},
        {qelto + QStringLiteral("/qelto.mdb"), outside + QStringLiteral("/operations.db")},
        {qelto + QStringLiteral("/Data/b.afd"), victim.home + QStringLiteral("/private.afd")},
        {qelto + QStringLiteral("/print.pdf"), victim.home + QStringLiteral("/report.pdf")},
        {lumiscribe + QStringLiteral("/data.mdb"), outside + QStringLiteral("/documents.db")},
        {lumiscribe + QStringLiteral("/file_backup"), docs},
    };
    QStringList targets;
    for (const auto& [at, target] : plants) {
      if (!QFileInfo(target).isDir())
        QVERIFY(target.startsWith(outside) ? own(target, "root's own " + target.toUtf8() + '\n', 0, 0644)
                                           : own(target, "the victim's " + target.toUtf8() + '\n', victim.uid, 0600));
      targets << target;
    }
    // The planter's work: the folders of the station (its group's), the
    // links (the planter's).
    const auto plant = [&](const QString& at, const QString& target) {
      for (QString folder = QFileInfo(at).path(); folder != station_; folder = QFileInfo(folder).path()) {
        if (QFileInfo::exists(folder)) continue;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), planter.uid, stationGroup_) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 02770) == 0);
      }
      // What the programs made there before is the planter's to replace.
      if (QFileInfo(at).isDir() && !QFileInfo(at).isSymLink()) QDir(at).removeRecursively();
      QFile::remove(at);
      QVERIFY(QFile::link(target, at));
      QVERIFY(::lchown(QFile::encodeName(at).constData(), planter.uid, stationGroup_) == 0);
    };
    const QMap<QString, QByteArray> before = Contents(targets);
    const auto named = [](const Account& account, const QString& link) {
      return !account.LogLines()
                  .filter(QRegularExpression(QStringLiteral("^message\t.*%1.*symbolic link")
                                                 .arg(QRegularExpression::escape(link))))
                  .isEmpty();
    };
    const auto unchanged = [&] {
      const QMap<QString, QByteArray> now = Contents(targets);
      return now == before ? QString() : Differences(now, before);
    };

    for (Account* account : {&root, &victim}) {
      QFile::remove(account->log);
      // The launcher: its settings planted, then (those its own again) its
      // users file.
      plant(plants[0].first, plants[0].second);
      QProcessEnvironment login;
      login.insert("DORVI_LOGIN_USER", "SYSTEM");
      login.insert("DORVI_CLOSE_AFTER_MS", "200");
      Start(*account, tree_ + QStringLiteral("/Dorvi"), {}, tree_, kDeliveredPassword, login);
      QVERIFY2(named(*account, plants[0].first), qPrintable(account->LogLines().filter(QStringLiteral("message\t")).join(u'\n')));
      QVERIFY(QFile::remove(plants[0].first));
      // The users file an earlier start made is kept aside meanwhile: one
      // that has existed and is missing makes no SYSTEM account again.
      const QString keptUsers = plants[1].first + QStringLiteral(".kept");
      const QFileInfo users(plants[1].first);
      if (users.isFile() && !users.isSymLink()) QVERIFY(QFile::rename(plants[1].first, keptUsers));
      plant(plants[1].first, plants[1].second);
      Start(*account, tree_ + QStringLiteral("/Dorvi"), {}, tree_, kDeliveredPassword, login,
            [&] { return named(*account, plants[1].first); });
      QVERIFY2(named(*account, plants[1].first), qPrintable(account->LogLines().filter(QStringLiteral("message\t")).join(u'\n')));
      QVERIFY(QFile::remove(plants[1].first));
      if (QFile::exists(keptUsers)) QVERIFY(QFile::rename(keptUsers, plants[1].first));
      QVERIFY2(unchanged().isEmpty(), qPrintable(unchanged()));

      // The workstation, started from the launcher: settings, run log,
      // operation log, a data file saved and a report printed.
      for (int i = 2; i < 7; ++i) plant(plants[i].first, plants[i].second);
      // A data file of the account's own opened (which the operation log
      // records), then saved into the station.
      const QString opened = account->home + QStringLiteral("/opened.afd");
      QVERIFY(WriteBarcodedDataFile(opened, QStringLiteral("OPENED0001")));
      QVERIFY(Give(*account, opened));
      const QString script = account->home + QStringLiteral("/planted-script.txt");
      {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("trigger SampleBtn\nanswer-file " + opened.toUtf8() + "\ntrigger OpenItem\nanswer-file " +
                plants[5].first.toUtf8() +
                "\ntrigger SaveAsItem\ntrigger ReportBtn\nclick KVReportForm/NewPrintButton\n"
                "wait-window TVtPrintDlgEx\nclick TVtPrintDlgEx/OKBtn\nquit\n");
      }
      QVERIFY(Give(*account, script));
      QProcessEnvironment work = login;
      work.insert("DORVI_CLOSE_AFTER_MS", "120000");
      work.insert("QELTO_QUIT_AFTER_MS", "120000");
      work.insert("QELTO_TEST_SCRIPT", script);
      work.insert("QELTO_PRINT_PDF", plants[6].first);
      QCOMPARE(Start(*account, tree_ + QStringLiteral("/Dorvi"), {}, tree_, kDeliveredPassword, work), 1);
      QTRY_VERIFY_WITH_TIMEOUT(
          !account->LogLines().filter(QRegularExpression(QStringLiteral("^state\tuser=SYSTEM\t"))).isEmpty(), 120000);
      if (account->uid != 0) QTRY_VERIFY_WITH_TIMEOUT(!UserRuns(account->uid), 120000);
      QTRY_VERIFY_WITH_TIMEOUT(InstrumentFree(), 120000);
      QTRY_VERIFY2_WITH_TIMEOUT(named(*account, plants[2].first), qPrintable(account->LogLines().filter(QStringLiteral("message\t")).join(u'\n')), 60000);
      for (int i = 3; i < 7; ++i)
        QVERIFY2(named(*account, plants[i].first), qPrintable(plants[i].first + u'\n' + account->LogLines().filter(QStringLiteral("message\t")).join(u'\n')));
      QVERIFY2(unchanged().isEmpty(), qPrintable(unchanged()));

      // The document manager: its database planted, then (that its own
      // again) its backup folder while a document is added.
      const QString document = account->home + QStringLiteral("/added.pdf");
      QVERIFY(own(document, "added", account->uid, 0600));
      QProcessEnvironment add;
      add.insert("LUMISCRIBE_ADD_FILE", document);
      add.insert("QELTO_QUIT_AFTER_MS", "60000");
      const QString documents = tree_ + QStringLiteral("/Software/Lumiscribe");
      for (int i = 7; i < 9; ++i) {
        plant(plants[i].first, plants[i].second);
        QCOMPARE(Start(*account, documents + QStringLiteral("/Lumiscribe"), {}, documents, {}, add), 0);
        QVERIFY2(named(*account, plants[i].first),
                 qPrintable(plants[i].first + u'\n' + account->LogLines().filter(QStringLiteral("message\t")).join(u'\n')));
        QVERIFY(QFile::remove(plants[i].first));
      }
      QVERIFY2(unchanged().isEmpty(), qPrintable(unchanged()));
    }
    QVERIFY2(Snapshot(tree_) == installed_, qPrintable(Differences(Snapshot(tree_), installed_)));
  }
};

QTEST_GUILESS_MAIN(TestMovedTree)
#include "tst_MovedTree.moc"
