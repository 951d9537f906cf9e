// The staged launcher run for real in a temporary copy of the installed
// tree, with its test hooks: the scripted login (user chosen, password from
// standard input), the close-after timer and the presenter log.  In
// workstation mode it starts the real workstation, whose own hook writes
// its state line (user, rights, debug, launcher path) to the same log.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/PrivateFiles.h"
#include "foundation/Registry.h"
#include "launcher/ConfigMgr.h"
#include "launcher/UsersFile.h"
#include "launcherui/SingleInstance.h"
#include "support/ChildProcess.h"
#include "launcher/StoredPrints.h"
#include "support/ReaderFixture.h"
#include "support/VirtualReader.h"

using namespace fingerprint_test;

namespace {
const QString kStage = QStringLiteral(QELTO_STAGE_DIR);

// Whether process `pid` still runs (a zombie counts as ended).
bool Running(qint64 pid) {
  if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  const int close = text.lastIndexOf(')');
  return close < 0 || text.mid(close + 2, 1) != "Z";
}

bool Link(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).path());
  return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || QFile::copy(from, to);
}

USER_INFO RunAccount(const QByteArray& name, const char* password, const char* rights) {
  USER_INFO u;
  u.Name = name;
  u.PasswordDigest = PasswordDigest(QByteArray(password));
  for (int i = 0; i < USER_INFO::kRightCount; ++i) u.Rights[size_t(i)] = uint8_t(rights[i] - '0');
  return u;
}


// Records the mode of every file and folder the moment it appears (created
// or renamed into place) in the watched folders; a folder that appears in a
// watched folder is watched from then on.
class ModeWatcher {
 public:
  explicit ModeWatcher(const QStringList& folders) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const QString& f : folders) Watch(f);
    thread_ = std::thread([this] { Loop(); });
  }
  ~ModeWatcher() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  // "path<TAB>octal mode" for each appearance, in order.
  QStringList Seen() {
    std::lock_guard<std::mutex> guard(mutex_);
    return seen_;
  }

 private:
  void Watch(const QString& folder) {
    const int wd = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    if (wd >= 0) folders_[wd] = folder;
  }
  void Loop() {
    alignas(inotify_event) char buffer[64 * 1024];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        if (e->len == 0 || !folders_.count(e->wd)) continue;
        const QString path = folders_[e->wd] + u'/' + QFile::decodeName(e->name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;  // already renamed
        {
          std::lock_guard<std::mutex> guard(mutex_);
          seen_ << path + u'\t' + QString::number(st.st_mode & 0777, 8);
        }
        if (S_ISDIR(st.st_mode)) Watch(path);
      }
    }
  }

  int fd_ = -1;
  std::map<int, QString> folders_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  QStringList seen_;
};

struct Tree {
  QString root;
  QString Log() const { return root + QStringLiteral("/presenter.log"); }
  QString Settings() const { return root + QStringLiteral("/Dorvi.dat"); }
};
// The launcher has ended: a wait for lines that pumped the events may have
// seen it end already, and waitForFinished() then answers false at once.
bool Ended(QProcess& process) {
  return process.state() == QProcess::NotRunning || process.waitForFinished(60000);
}

}  // namespace

class TestDorviRun : public QObject {
  Q_OBJECT

  ReaderFixture reader_;
  QTemporaryDir runtime_;
  int serial_ = 0;
  QByteArray analystFinger_;
  std::unique_ptr<SingleInstance> held_;  // another launcher's claim (it answers on the socket)

  // A fresh installed tree: the launcher with its files, the installer and
  // the control, and (unless left out) the workstation.
  Tree MakeTree(bool workstationMode, const QByteArray& currentUser = {}, bool withQelto = true,
                bool withLanguage = true) {
    Tree tree{reader_.Path(QStringLiteral("tree%1").arg(++serial_))};
    // Only the workstation needs libTamvek.so (beside it): the launcher and
    // the installer run without it.
    QStringList files{"Dorvi", "Brimtallow", "libFpControl.so"};
    if (withLanguage) files << "Dorvi.0409.lang" << "Dorvi.0804.lang";
    if (withQelto) files << "Software/Qelto/Qelto" << "Software/Qelto/libTamvek.so";
    for (const QString& f : files) Link(kStage + u'/' + f, tree.root + u'/' + f);
    ConfigMgr settings;
    settings.Load(kStage + QStringLiteral("/Dorvi.dat"));
    settings.Set("RunAt", workstationMode ? "1" : "0");
    if (!currentUser.isEmpty()) settings.Set("CurrentUser", currentUser);
    settings.Save(tree.Settings());
    return tree;
  }

  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QStringList LogLines(const Tree& tree) {
    return QString::fromUtf8(Bytes(tree.Log())).split(u'\n', Qt::SkipEmptyParts);
  }
  static QString LineStarting(const Tree& tree, const QString& prefix) {
    for (const QString& line : LogLines(tree))
      if (line.startsWith(prefix)) return line;
    return {};
  }
  static bool WaitForLine(const Tree& tree, const QString& prefix, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      if (!LineStarting(tree, prefix).isEmpty()) return true;
      QTest::qWait(50);
    }
    return false;
  }

  void Prepare(QProcess& process, const Tree& tree, const QString& loginUser, int closeAfterMs,
               bool logOut = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (logOut) env.insert("DORVI_CLOSE_BY", "logout");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QELTO_PRESENTER_LOG", tree.Log());
    env.insert("QELTO_QUIT_AFTER_MS", "200");
    env.insert("DORVI_CLOSE_AFTER_MS", QString::number(closeAfterMs));
    if (loginUser.isEmpty())
      env.remove("DORVI_LOGIN_USER");
    else
      env.insert("DORVI_LOGIN_USER", loginUser);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(tree.root);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  }

  // Runs the launcher to its end; -100 when it did not end in time.
  int Run(const Tree& tree, const QStringList& arguments, const QString& loginUser = {},
          const QByteArray& input = {}, int closeAfterMs = 1500) {
    QProcess process;
    Prepare(process, tree, loginUser, closeAfterMs);
    testsupport::EndWithTest(process);
    process.start(tree.root + QStringLiteral("/Dorvi"), arguments);
    if (!process.waitForStarted(10000)) return -100;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
      process.kill();
      process.waitForFinished();
      return -100;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -200;
  }

  // Whether the program the launcher started (its first "start" line) has
  // ended, waiting for it.
  static bool StartedProgramEnded(const Tree& tree) {
    const QString start = LineStarting(tree, QStringLiteral("start\t"));
    const qint64 pid = start.section(u'\t', 1, 1).toLongLong();
    QDeadlineTimer deadline(60000);
    while (Running(pid) && !deadline.hasExpired()) QTest::qWait(50);
    return !Running(pid);
  }

  void WriteUsers(bool workstationMode) {
    UsersFilePath =
        QDir(UsersFolder()).filePath(workstationMode ? QStringLiteral("userdata.dat") : QStringLiteral("userdata_sa.dat"));
    UserTable.clear();
    USER_INFO analyst = RunAccount("analyst", "secret", "000011111");
    analyst.Template = analystFinger_;
    UserTable["analyst"] = analyst;
    USER_INFO eight = RunAccount("eight", "e", "000000000");
    eight.RightCount = 8;
    UserTable["eight"] = eight;
    UserTable["viewer"] = RunAccount("viewer", "v", "011111111");
    QVERIFY(WriteUsersFile());
  }

  static int CountLines(const Tree& tree, const QString& prefix) {
    return int(LogLines(tree).filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix))).size());
  }
  // The waits for a finger of the launcher's libfprint reader, from the
  // states its test hook logs ("reader-state<TAB><state>"): how many began
  // before the first line starting with `until` (all without it), and
  // whether the reader waits now.
  struct ReaderWaits {
    int begun = 0;
    bool waiting = false;
  };
  static ReaderWaits WaitsOf(const Tree& tree, const QString& until = {}) {
    ReaderWaits waits;
    for (const QString& line : LogLines(tree)) {
      if (!until.isEmpty() && line.startsWith(until)) break;
      if (!line.startsWith(QLatin1String("reader-state\t"))) continue;
      const bool waiting = line == QLatin1String("reader-state\tawait-finger-on");
      if (waiting && !waits.waiting) ++waits.begun;
      waits.waiting = waiting;
    }
    return waits;
  }
  // Runs events until the reader waits for a finger in a wait begun after
  // the first `taken` (one no press was given in); `taken` then counts it.
  // A press the reader gets in another state (starting, capturing, waiting
  // for the last finger to go) is taken wrongly by libfprint and lost.
  // False after a minute (a safety net, never a bound).
  static bool NextWaitForFinger(const Tree& tree, int& taken) {
    int begun = 0;
    const bool waits = QTest::qWaitFor(
        [&] {
          const ReaderWaits now = WaitsOf(tree);
          begun = now.begun;
          return now.waiting && now.begun > taken;
        },
        60000);
    if (waits) taken = begun;
    return waits;
  }
  // Presses `image` on the virtual reader once it waits for a finger (see
  // NextWaitForFinger) and runs events until one more line starting with
  // `prefix` is logged, or a line starting with `end`.
  static bool PressWhenWaiting(VirtualReader& reader, const fingerprint::GreyImage& image, const Tree& tree, int& taken,
                    const QString& prefix, const QString& end = {}) {
    const int before = CountLines(tree, prefix);
    if (!NextWaitForFinger(tree, taken)) return false;
    reader.Push(image);
    return QTest::qWaitFor(
        [&] { return CountLines(tree, prefix) > before || (!end.isEmpty() && CountLines(tree, end) > 0); }, 60000);
  }
  // A launcher on libfprint's virtual image reader behind `socket`.
  void StartOnVirtualReader(QProcess& process, const Tree& tree, const QString& user, const QString& socket,
                            const QStringList& arguments = {}, const QString& enrolPassword = {},
                            const QString& dataHome = {}) {
    Prepare(process, tree, user, 120000);
    QProcessEnvironment env = process.processEnvironment();
    env.insert("FP_VIRTUAL_IMAGE", socket);
    if (!dataHome.isEmpty()) env.insert("XDG_DATA_HOME", dataHome);
    if (!enrolPassword.isEmpty()) env.insert("DORVI_ENROL_PASSWORD", enrolPassword);
    process.setProcessEnvironment(env);
    testsupport::EndWithTest(process);
    process.start(tree.root + QStringLiteral("/Dorvi"), arguments);
  }

  // "-s" for `user` on the virtual reader: logs in with `password`, enrols
  // finger `finger` (presses in three poses until the enrolment is done)
  // and saves it; the launcher ends with 2.
  void EnrolInManagement(const Tree& tree, const QString& user, const QString& password, int finger,
                         const QString& dataHome = {}) {
    const QString socket = tree.root + QStringLiteral("/reader.sock");
    QProcess process;
    StartOnVirtualReader(process, tree, user, socket, {"-s"}, password, dataHome);
    QVERIFY(process.waitForStarted(10000));
    process.write(password.toUtf8() + '\n');
    process.closeWriteChannel();
    const QString management = QStringLiteral("state\tmanagement\tuser=") + user;
    QVERIFY(WaitForLine(tree, management));
    // The login dialog's reader waited before; the enrolment's waits come
    // after the management dialog showed.
    int taken = WaitsOf(tree, management).begun;
    VirtualReader reader(socket.toStdString());
    const QString done = QStringLiteral("state\tenrol\t") + LangText("langc07");
    for (int k = 0; k < 20 && LineStarting(tree, done).isEmpty(); ++k)
      QVERIFY(PressWhenWaiting(reader, RenderPress(reader_.FingerOf(finger), ReaderFixture::Pose(k % 3)), tree, taken,
                    QStringLiteral("state\tenrol\t"), done));
    QVERIFY(WaitForLine(tree, done));
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tenrol-saved\tfprint:")));
    QVERIFY(Ended(process));
    QCOMPARE(process.exitCode(), 2);
  }

  void HoldClaim() {
    held_ = std::make_unique<SingleInstance>();
    QVERIFY(held_->Claim());
  }

 private slots:
  void initTestCase() {
    QVERIFY(reader_.SetUp());
    QVERIFY(runtime_.isValid());
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    for (const char* f : {"Dorvi", "Brimtallow", "Software/Qelto/Qelto"})
      QVERIFY2(QFile::exists(kStage + u'/' + QLatin1String(f)), f);
    analystFinger_ = reader_.EnrolledText(1);
    QVERIFY(!analystFinger_.isEmpty());
    WriteUsers(true);
    WriteUsers(false);
  }
  void cleanup() {
    held_.reset();
    QVERIFY(ReaderFixture::Register());
  }

  // "-d" with the scripted login starts the real workstation with the
  // user's name, rights digits, the launcher's path and "-d".
  void startsWorkstation() {
    const Tree tree = MakeTree(true);
    QCOMPARE(Run(tree, {"-d"}, "analyst", "secret\n"), 1);
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tuser=")));
    QCOMPARE(LineStarting(tree, QStringLiteral("state\tuser=")),
             QStringLiteral("state\tuser=analyst\trights=f\tdebug=1\tlauncher=%1/Dorvi").arg(tree.root));
    const QStringList start = LineStarting(tree, QStringLiteral("start\t")).split(u'\t');
    QCOMPARE(start.mid(2), (QStringList{tree.root + "/Software/Qelto/Qelto", tree.root + "/Software/Qelto", "analyst",
                                       "000011111", tree.root + "/Dorvi", "-d"}));
    QVERIFY(StartedProgramEnded(tree));
    ConfigMgr saved;
    QVERIFY(saved.Load(tree.Settings()));
    QCOMPARE(saved.GetString("CurrentUser", {}), QByteArray("analyst"));
    QCOMPARE(saved.GetString("RunAt", {}), QByteArray("1"));
  }

  // A first start on a fresh account (no data folder yet), under a umask
  // that hides nothing: the "Nerova" folder is owner-only, and the
  // registry, the users file and "Dorvi.dat" (with the administrator's
  // digest) are owner-only from the moment they appear, temporary files
  // included.
  void firstStartMakesOwnerOnlyFiles() {
    const Tree tree = MakeTree(true);
    ConfigMgr settings;
    QVERIFY(settings.Load(tree.Settings()));
    settings.Set("AdminDigest", PasswordDigest(QByteArray("first")));
    QVERIFY(settings.Save(tree.Settings()));
    const QString data = tree.root + QStringLiteral("/fresh-data");
    QVERIFY(QDir().mkpath(data));
    ModeWatcher watcher({data, tree.root});

    QProcess process;
    Prepare(process, tree, QStringLiteral("SYSTEM"), 120000);
    QProcessEnvironment env = process.processEnvironment();
    env.insert("XDG_DATA_HOME", data);
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([] { ::umask(0); });
    testsupport::EndWithTest(process);
    process.start(tree.root + QStringLiteral("/Dorvi"), QStringList{});
    QVERIFY(process.waitForStarted(10000));
    process.write("first\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(StartedProgramEnded(tree));
    watcher.Stop();

    const QString nerova = data + QStringLiteral("/Nerova");
    const QStringList seen = watcher.Seen();
    QVERIFY2(seen.contains(nerova + QStringLiteral("\t700")), qPrintable(seen.join(u' ')));
    int secrets = 0;
    for (const QString& line : seen) {
      const QString path = line.section(u'\t', 0, 0);
      if (path.startsWith(nerova + u'/') || QFileInfo(path).fileName().contains(QLatin1String("Dorvi.dat"))) {
        QVERIFY2(line.endsWith(QLatin1String("\t600")), qPrintable(line));
        ++secrets;
      }
    }
    QVERIFY2(secrets >= 3, qPrintable(seen.join(u' ')));
    struct stat folder {};
    QVERIFY(::lstat(QFile::encodeName(nerova).constData(), &folder) == 0);
    QCOMPARE(folder.st_mode & 0777, mode_t(0700));
    const QStringList files = QDir(nerova).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(files.contains(QStringLiteral("registry.ini")) && files.contains(QStringLiteral("userdata.dat")));
    for (const QString& f : files + QStringList{tree.Settings()}) {
      struct stat st {};
      QVERIFY(::lstat(QFile::encodeName(QDir(nerova).filePath(f)).constData(), &st) == 0);
      QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }
    ConfigMgr saved;
    QVERIFY(saved.Load(tree.Settings()));
    QCOMPARE(saved.GetString("CurrentUser", {}), QByteArray("SYSTEM"));
  }

  // By fingerprint: another finger is turned away, analyst's finger logs in.
  void startsWorkstationByFinger() {
    const Tree tree = MakeTree(true);
    QProcess process;
    Prepare(process, tree, QStringLiteral("analyst"), 120000);
    testsupport::EndWithTest(process);
    process.start(tree.root + QStringLiteral("/Dorvi"), QStringList{});
    QVERIFY(process.waitForStarted(10000));
    process.closeWriteChannel();
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tlogin")));
    QVERIFY(reader_.Drop(2, 1));
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tfinger\t")));
    QCOMPARE(LineStarting(tree, QStringLiteral("state\tfinger\t")), QStringLiteral("state\tfinger\t") + LangText("langa10"));
    QVERIFY(LineStarting(tree, QStringLiteral("start\t")).isEmpty());
    QVERIFY(reader_.Drop(1, 1));
    QVERIFY(Ended(process));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tuser=analyst\trights=f\tdebug=0\t")));
    QVERIFY(StartedProgramEnded(tree));
  }

  // The ways a start ends, each in a fresh tree.
  void endings_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("language file missing") << "language";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("guessing is throttled") << "guessing";
    QTest::newRow("guessing, counts not stored") << "guessing-unstored";
    QTest::newRow("empty lock left behind") << "empty-lock";
    QTest::newRow("garbled lock left behind") << "garbled-lock";
    QTest::newRow("second instance") << "second";
    QTest::newRow("rights count 8") << "eight";
    QTest::newRow("workstation missing") << "noqelto";
    QTest::newRow("-S beside a running launcher") << "manage";
    QTest::newRow("-s cancelled") << "manage-cancel";
    QTest::newRow("-s without a known user") << "manage-nobody";
    QTest::newRow("-s before any login") << "manage-first";
    QTest::newRow("unregistered control") << "unregistered";
    QTest::newRow("control of another tree") << "other-control";
  }
  void endings() {
    QFETCH(QString, what);
    const bool manage = what.startsWith(QLatin1String("manage"));
    const QByteArray currentUser = what == QLatin1String("manage-nobody") ? "ghost"
                                   : what == QLatin1String("manage-first") ? QByteArray()
                                                                           : "analyst";
    const Tree tree = MakeTree(true, manage ? currentUser : QByteArray(), what != QLatin1String("noqelto"),
                               what != QLatin1String("language"));
    const QByteArray settingsBefore = Bytes(tree.Settings());
    const bool reregisters = what == QLatin1String("unregistered") || what == QLatin1String("other-control");
    if (what == QLatin1String("second") || reregisters || what == QLatin1String("manage")) HoldClaim();
    if (what == QLatin1String("unregistered")) ReaderFixture::Unregister();
    // The account registered the control of another install earlier.
    if (what == QLatin1String("other-control"))
      QVERIFY(Registry::SetValue(QString::fromLatin1(kFingerprintClassKey), QStringLiteral("Path"),
                                 reader_.Path(QStringLiteral("old-install/libFpControl.so"))));
    if (what.endsWith(QLatin1String("-lock"))) {
      QFile lock(SingleInstance::LockPath());
      QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
      if (what == QLatin1String("garbled-lock")) lock.write("\x01\xff garbage\nno pid here\n");
    }
    QVERIFY(!IsFingerprintControlRegistered() == (what == QLatin1String("unregistered")));

    if (what == QLatin1String("language")) {
      QCOMPARE(Run(tree, {}), 0);
      QCOMPARE(LogLines(tree).size(), 1);
      QVERIFY(LogLines(tree)[0].endsWith(QLatin1String("\tLanguage file not exist!")));
    } else if (what == QLatin1String("cancel") || what.endsWith(QLatin1String("-lock"))) {
      QCOMPARE(Run(tree, {"-d"}, {}, {}, 300), 0);
      QVERIFY(!LineStarting(tree, QStringLiteral("state\tlogin\tusers=analyst,eight,viewer")).isEmpty());
      QCOMPARE(Bytes(tree.Settings()), settingsBefore);
    } else if (what == QLatin1String("guessing")) {
      // Six wrong passwords typed one after another: after the third
      // failure a try within the wait is refused unchecked (its own box,
      // no "wrong password").  On a slow machine a wait may pass between
      // two lines; then that try is checked and the next wait is longer.
      QCOMPARE(Run(tree, {}, "analyst", "a\nb\nc\nd\ne\nf\n", 1500), 0);
      QStringList boxes;
      for (const QString& line : LogLines(tree))
        if (line.startsWith(QLatin1String("message\t"))) boxes << line.section(u'\t', 2);
      QCOMPARE(boxes.size(), 6);
      QCOMPARE(boxes.mid(0, 3), QStringList(3, LangText("langa03")));
      const QStringList around = LangText("langa15").split(QLatin1String("%1"));
      const QRegularExpression wait(QRegularExpression::escape(around.value(0)) + QStringLiteral("[0-9]+") +
                                    QRegularExpression::escape(around.value(1)));
      QVERIFY2(!boxes.filter(wait).isEmpty(), qPrintable(boxes.join(u'\n')));
      QCOMPARE(boxes.filter(wait).size() + boxes.count(LangText("langa03")), 6);
    } else if (what == QLatin1String("guessing-unstored")) {
      // The login counts' file cannot be written (something else holds its
      // name): the counts still slow the guessing down while the launcher
      // runs, and the file is named once.
      const QString counts = QDir(PrivateFiles::NerovaFolder()).filePath(QStringLiteral("logins.dat"));
      QFile::remove(counts);
      QVERIFY(QDir().mkpath(counts));
      const int ended = Run(tree, {}, "viewer", "a\nb\nc\nd\ne\nf\n", 1500);
      QVERIFY(QDir(counts).removeRecursively());
      QCOMPARE(ended, 0);
      QStringList boxes;
      for (const QString& line : LogLines(tree))
        if (line.startsWith(QLatin1String("message\t"))) boxes << line.section(u'\t', 2);
      const QString unstored = LangText("langa23").section(QLatin1String("%1"), 0, 0);
      QCOMPARE(boxes.filter(unstored).size(), 1);
      QVERIFY2(boxes.filter(unstored).first().contains(counts), qPrintable(boxes.join(u'\n')));
      const QString waitStart = LangText("langa15").section(QLatin1String("%1"), 0, 0);
      QVERIFY2(!boxes.filter(waitStart).isEmpty(), qPrintable(boxes.join(u'\n')));
    } else if (what == QLatin1String("second")) {
      QCOMPARE(Run(tree, {}, "analyst", "secret\n"), 255);
      QVERIFY(LogLines(tree).isEmpty());
    } else if (what == QLatin1String("eight") || what == QLatin1String("noqelto")) {
      const QByteArray user = what == QLatin1String("eight") ? "eight" : "analyst";
      const QByteArray password = what == QLatin1String("eight") ? "e\n" : "secret\n";
      QCOMPARE(Run(tree, {}, QString::fromLatin1(user), password), 1);
      const QString start = LineStarting(tree, QStringLiteral("start\t"));
      QVERIFY2(start.isEmpty() || start.startsWith(QLatin1String("start\t0\t")), qPrintable(start));
      QCOMPARE(start.isEmpty(), what == QLatin1String("eight"));
      ConfigMgr saved;
      QVERIFY(saved.Load(tree.Settings()));
      QCOMPARE(saved.GetString("CurrentUser", {}), user);
    } else if (what == QLatin1String("manage")) {
      QCOMPARE(Run(tree, {"-S"}, "analyst", "secret\n"), 2);
      QCOMPARE(LineStarting(tree, QStringLiteral("state\tlogin")), QStringLiteral("state\tlogin\tusers=analyst"));
      QCOMPARE(LineStarting(tree, QStringLiteral("state\tmanagement")),
               QStringLiteral("state\tmanagement\tuser=analyst\tboxes=9"));
      QCOMPARE(Bytes(tree.Settings()), settingsBefore);
    } else if (what == QLatin1String("manage-cancel")) {
      QCOMPARE(Run(tree, {"-s"}, "analyst", "wrong\n", 300), 2);
      QVERIFY(LogLines(tree).contains(QStringLiteral("state\tlogin\tusers=analyst")));
      QVERIFY(LineStarting(tree, QStringLiteral("state\tmanagement")).isEmpty());
    } else if (what == QLatin1String("manage-nobody")) {
      QCOMPARE(Run(tree, {"-s"}, {}, {}, 300), 2);
      QVERIFY(LineStarting(tree, QStringLiteral("state\tlogin")).isEmpty());
      QCOMPARE(LineStarting(tree, QStringLiteral("state\tmanagement")), QStringLiteral("state\tmanagement\tuser=\tboxes=9"));
    } else if (what == QLatin1String("manage-first")) {
      // The administrator's first steps: no login has named a user yet, so
      // the administrator logs in and manages the users.
      WriteUsers(true);
      UserTable["SYSTEM"] = RunAccount("SYSTEM", "97086", "000000000");
      QVERIFY(WriteUsersFile());
      const int ended = Run(tree, {"-s"}, "SYSTEM", "97086\n");
      WriteUsers(true);
      QCOMPARE(ended, 2);
      QCOMPARE(LineStarting(tree, QStringLiteral("state\tlogin")), QStringLiteral("state\tlogin\tusers=SYSTEM"));
      QCOMPARE(LineStarting(tree, QStringLiteral("state\tmanagement")),
               QStringLiteral("state\tmanagement\tuser=SYSTEM\tboxes=9"));
    } else if (reregisters) {
      // The installer ran (and registered the control) before the second
      // launcher found the first one.
      QCOMPARE(Run(tree, {}), 255);
      QVERIFY(IsFingerprintControlRegistered());
      QCOMPARE(Registry::Value(QString::fromLatin1(kFingerprintClassKey), QStringLiteral("Path")),
               tree.root + QStringLiteral("/libFpControl.so"));
    }
    QVERIFY(LineStarting(tree, QStringLiteral("start\t")).isEmpty() || what == QLatin1String("noqelto"));
  }

  // Launcher-window mode: a second start while the first is still in its
  // login dialog ends silently; once the window exists, a second start
  // shows it.
  void launcherWindow() {
    const Tree tree = MakeTree(false);
    QProcess first;
    Prepare(first, tree, QStringLiteral("analyst"), 120000);
    testsupport::EndWithTest(first);
    first.start(tree.root + QStringLiteral("/Dorvi"), QStringList{});
    QVERIFY(first.waitForStarted(10000));
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tlogin")));
    QCOMPARE(Run(tree, {}), 0);
    QVERIFY(LineStarting(tree, QStringLiteral("state\tshown")).isEmpty());

    first.write("secret\n");
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tlauncher\tuser=analyst")));
    QCOMPARE(Run(tree, {}), 0);
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tshown")));
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    ConfigMgr saved;
    QVERIFY(saved.Load(tree.Settings()));
    QVERIFY(!saved.Contains("CurrentUser"));
  }

  // Log-out starts a new launcher from the launcher folder, which reaches
  // its own login dialog (here closed again by its timer).
  void logOut() {
    const Tree tree = MakeTree(false);
    QProcess first;
    Prepare(first, tree, QStringLiteral("analyst"), 500, true);
    testsupport::EndWithTest(first);
    first.start(tree.root + QStringLiteral("/Dorvi"), QStringList{});
    QVERIFY(first.waitForStarted(10000));
    first.write("secret\n");
    first.closeWriteChannel();
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    const QStringList start = LineStarting(tree, QStringLiteral("start\t")).split(u'\t');
    QCOMPARE(start.mid(2), (QStringList{tree.root + "/Dorvi", QString()}));
    QVERIFY(StartedProgramEnded(tree));  // the successor ended too
    QCOMPARE(LogLines(tree).filter(QRegularExpression(QStringLiteral("^state\tlogin\t"))).size(), 2);
    QCOMPARE(LogLines(tree).filter(QRegularExpression(QStringLiteral("^state\tlauncher\t"))).size(), 1);
  }

  // Found in the running program: registry.ini a link (or another user's
  // file) ended the start with the installer's boxes and "the fingerprint
  // control is not registered".  Now the launcher warns, naming the file,
  // runs no installer, writes nothing through the link, and the password
  // logs in.
  void registryNotPrivate() {
    const Tree tree = MakeTree(true);
    const QString nerova = tree.root + QStringLiteral("/data/Nerova");
    QVERIFY(QDir().mkpath(nerova));
    QVERIFY(QFile::setPermissions(nerova, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString elsewhere = tree.root + QStringLiteral("/elsewhere.ini");
    {
      QFile f(elsewhere);
      QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[other]\nkey=1\n") > 0);
    }
    QVERIFY(QFile::link(elsewhere, nerova + QStringLiteral("/registry.ini")));

    QProcess process;
    Prepare(process, tree, QStringLiteral("SYSTEM"), 120000);
    QProcessEnvironment env = process.processEnvironment();
    env.insert("XDG_DATA_HOME", tree.root + QStringLiteral("/data"));
    process.setProcessEnvironment(env);
    testsupport::EndWithTest(process);
    process.start(tree.root + QStringLiteral("/Dorvi"), QStringList{});
    QVERIFY(process.waitForStarted(10000));
    process.write("97086\n");  // the staged initial password
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(StartedProgramEnded(tree));
    const QString warning = LangText("langa19").replace(QLatin1String("%1"), nerova + QStringLiteral("/registry.ini"));
    const QStringList boxes = LogLines(tree).filter(QRegularExpression(QStringLiteral("^message\t")));
    // The launcher's only box comes first (the workstation's own follow).
    QVERIFY2(!boxes.isEmpty() && boxes[0].endsWith(u'\t' + warning) && boxes.filter(QStringLiteral("registry")).size() == 1,
             qPrintable(boxes.join(u'\n')));
    QCOMPARE(Bytes(elsewhere), QByteArray("[other]\nkey=1\n"));
  }

  // On a reader libfprint drives: "printer" enrols in the management
  // dialog (the reader's own number of presses), the print is stored
  // owner-only and named from the users file; at the login another finger
  // is turned away and the enrolled finger logs in.
  void libfprintEnrolAndLogin() {
    ReaderFixture::UseEngine(QStringLiteral("libfprint"));
    const auto workstationUsers = [] {
      UsersFilePath = QDir(UsersFolder()).filePath(QStringLiteral("userdata.dat"));
      UserTable.clear();
      return ReadUsersFile() == 0;
    };
    QVERIFY(workstationUsers());
    UserTable["printer"] = RunAccount("printer", "p", "000011111");
    QVERIFY(WriteUsersFile());
    auto restore = qScopeGuard([&] {
      ReaderFixture::UseEngine(QStringLiteral("folder"));
      if (!workstationUsers()) return;
      StoredPrints::Remove(UserTable["printer"].Template);
      UserTable.erase("printer");
      WriteUsersFile();
    });
    const Press presses[] = {ReaderFixture::Pose(0), ReaderFixture::Pose(1), ReaderFixture::Pose(2)};
    {
      const Tree tree = MakeTree(true, "printer");
      EnrolInManagement(tree, QStringLiteral("printer"), QStringLiteral("p"), 3);
      QVERIFY(!QTest::currentTestFailed());
      QVERIFY(CountLines(tree, QStringLiteral("state\tenrol\t") + LangText("langc08")) >= 2);
    }
    QVERIFY(workstationUsers());
    const QByteArray reference = UserTable.at("printer").Template;
    QVERIFY(StoredPrints::IsReference(reference));
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(StoredPrints::FilePath(reference)).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));

    const Tree tree = MakeTree(true);
    const QString socket = tree.root + QStringLiteral("/reader.sock");
    QProcess process;
    StartOnVirtualReader(process, tree, QStringLiteral("printer"), socket);
    QVERIFY(process.waitForStarted(10000));
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tlogin")));
    VirtualReader reader(socket.toStdString());
    int taken = 0;
    QVERIFY(PressWhenWaiting(reader, RenderPress(reader_.FingerOf(4), presses[1]), tree, taken, QStringLiteral("state\tfinger\t")));
    QCOMPARE(LineStarting(tree, QStringLiteral("state\tfinger\t")), QStringLiteral("state\tfinger\t") + LangText("langa10"));
    QVERIFY(LineStarting(tree, QStringLiteral("start\t")).isEmpty());
    QVERIFY(PressWhenWaiting(reader, RenderPress(reader_.FingerOf(3), presses[1]), tree, taken, QStringLiteral("state\tfinger\t")));
    process.closeWriteChannel();
    QVERIFY(Ended(process));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tuser=printer\t")));
    QVERIFY(StartedProgramEnded(tree));
  }

  // Found in the running program: prints left by a replaced users file
  // stayed in the identification gallery and the first match won, so a
  // finger enrolled again was refused every time.  SYSTEM enrols finger 5
  // ("-s"), the users file is lost and made anew at the next start, the
  // old print lies first among the files, SYSTEM enrols the same finger
  // again: that finger logs in.
  void libfprintReenrolmentAfterReplacedUsers() {
    ReaderFixture::UseEngine(QStringLiteral("libfprint"));
    auto restore = qScopeGuard([] { ReaderFixture::UseEngine(QStringLiteral("folder")); });
    const QString data = reader_.Path(QStringLiteral("reenrolment-data"));
    const QString nerova = data + QStringLiteral("/Nerova");
    QVERIFY(QDir().mkpath(nerova));
    QVERIFY(QFile::setPermissions(nerova, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(QFile::copy(Registry::FilePath(), nerova + QStringLiteral("/registry.ini")));
    const auto enrol = [&] { EnrolInManagement(MakeTree(true, "SYSTEM"), QStringLiteral("SYSTEM"), QStringLiteral("97086"), 5, data); };
    const auto systemPrint = [&] {
      UsersFilePath = nerova + QStringLiteral("/userdata.dat");
      UserTable.clear();
      return ReadUsersFile() == 0 ? UserTable["SYSTEM"].Template : QByteArray();
    };
    enrol();
    QVERIFY(!QTest::currentTestFailed());
    const QByteArray first = systemPrint();
    QVERIFY(first.startsWith("fprint:"));
    // The users file is lost; its print is left first among the files.
    QVERIFY(QFile::remove(nerova + QStringLiteral("/userdata.dat")));
    QVERIFY(QFile::rename(nerova + QStringLiteral("/fprint-") + first.mid(7) + QStringLiteral(".print"),
                          nerova + QStringLiteral("/fprint-") + QString(32, u'0') + QStringLiteral(".print")));
    enrol();
    QVERIFY(!QTest::currentTestFailed());
    const QByteArray second = systemPrint();
    QVERIFY(second.startsWith("fprint:") && second != first);

    const Tree tree = MakeTree(true);
    const QString socket = tree.root + QStringLiteral("/reader.sock");
    QProcess process;
    StartOnVirtualReader(process, tree, QStringLiteral("SYSTEM"), socket, {}, {}, data);
    QVERIFY(process.waitForStarted(10000));
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tlogin")));
    VirtualReader reader(socket.toStdString());
    int taken = 0;
    QVERIFY(PressWhenWaiting(reader, RenderPress(reader_.FingerOf(5), ReaderFixture::Pose(1)), tree, taken,
                  QStringLiteral("state\tfinger\t")));
    QCOMPARE(LineStarting(tree, QStringLiteral("state\tfinger\t")), QStringLiteral("state\tfinger\t") + LangText("langa09"));
    process.closeWriteChannel();
    QVERIFY(Ended(process));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tuser=SYSTEM\t")));
    QVERIFY(StartedProgramEnded(tree));
  }

  // The reader is unplugged while the login dialog waits: the dialog says
  // the reader is not connected, and the password still logs in.
  void libfprintUnplugged() {
    ReaderFixture::UseEngine(QStringLiteral("libfprint"));
    auto restore = qScopeGuard([] { ReaderFixture::UseEngine(QStringLiteral("folder")); });
    const Tree tree = MakeTree(true);
    const QString socket = tree.root + QStringLiteral("/reader.sock");
    QProcess process;
    StartOnVirtualReader(process, tree, QStringLiteral("analyst"), socket);
    QVERIFY(process.waitForStarted(10000));
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tlogin")));
    {
      VirtualReader reader(socket.toStdString());
      const QString lost = QStringLiteral("state\treader\t");
      int taken = 0;
      QVERIFY(NextWaitForFinger(tree, taken));  // the reader is in use
      reader.Unplug();
      QVERIFY(QTest::qWaitFor([&] { return !LineStarting(tree, lost).isEmpty(); }, 60000));
      QCOMPARE(LineStarting(tree, lost), lost + LangText("langa06"));
    }
    process.write("secret\n");
    process.closeWriteChannel();
    QVERIFY(Ended(process));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(WaitForLine(tree, QStringLiteral("state\tuser=analyst\t")));
    QVERIFY(StartedProgramEnded(tree));
  }
};

QTEST_MAIN(TestDorviRun)
#include "tst_DorviRun.moc"
