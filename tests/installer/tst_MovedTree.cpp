// The installed tree runs wherever it is put and for any user: a real
// install (cmake --install) is moved to a fresh folder readable by all and
// every program is started there with its quit hooks while the build
// folder is out of sight (a private mount namespace lays an empty file
// system over it), as another user (uid 65534) where the machine allows.
// Before that, every ELF file of the tree is checked for run paths that
// leave the tree or name the build folder.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {
const QString kBuild = QStringLiteral(QELTO_BINARY_DIR);
constexpr uid_t kOtherUser = 65534;

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool IsElf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\x7f" "ELF", 4);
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
}  // namespace

class TestMovedTree : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString tree_, data_, runtime_, log_;
  bool asOtherUser_ = false;
  bool hidden_ = false;  // the build folder can be hidden from the programs

  // The program started as the user the tree was installed for, with the
  // build folder out of sight.
  int Start(const QString& program, const QStringList& arguments, const QString& folder,
            const QByteArray& input = {}, QProcessEnvironment extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
      if (key.startsWith(QLatin1String("QELTO_")) || key.startsWith(QLatin1String("DORVI_"))) env.remove(key);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("XDG_DATA_HOME", data_);
    env.insert("XDG_RUNTIME_DIR", runtime_);
    env.insert("HOME", data_);
    env.insert("QELTO_PRESENTER_LOG", log_);
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    QStringList wrapped;
    QString wrapper;
    const QString script = QStringLiteral("mount -t tmpfs -o size=1m,mode=000 hidden \"$1\" || exit 126; shift; exec \"$@\"");
    if (asOtherUser_) {
      wrapper = QStringLiteral("unshare");
      wrapped = {"--mount", "--propagation", "private", "--", "sh", "-c", script, "sh", kBuild,
                 "setpriv", QStringLiteral("--reuid=%1").arg(kOtherUser), QStringLiteral("--regid=%1").arg(kOtherUser),
                 "--clear-groups", "--", program};
    } else {
      wrapper = QStringLiteral("unshare");
      wrapped = {"--user", "--map-root-user", "--mount", "--propagation", "private", "--", "sh", "-c", script, "sh",
                 kBuild, program};
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(wrapper, wrapped + arguments);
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

  QStringList LogLines() const { return QString::fromUtf8(Bytes(log_)).split(u'\n', Qt::SkipEmptyParts); }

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
    data_ = dir_.filePath(QStringLiteral("data"));
    runtime_ = dir_.filePath(QStringLiteral("runtime"));
    log_ = dir_.filePath(QStringLiteral("logs/presenter.log"));
    for (const QString& f : {data_, runtime_, dir_.filePath(QStringLiteral("logs"))}) QVERIFY(QDir().mkpath(f));
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Dorvi's settings with a known initial administrator password.
    const QByteArray digest = QCryptographicHash::hash("moved", QCryptographicHash::Md5).toHex();
    QFile settings(tree_ + QStringLiteral("/Dorvi.dat"));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("RunAt = 1\nVersion = V1.0\nAdminDigest = " + digest + "\nAdminDigest.2052 = " + digest + "\n");
    settings.close();

    const bool canHide = !QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty();
    if (::geteuid() == 0 && canHide && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
      // Installed for that user: the program folders are the user's to
      // write (settings, data, logs live there).
      asOtherUser_ = true;
      for (const QString& f : {tree_, data_, runtime_, dir_.filePath(QStringLiteral("logs"))})
        QCOMPARE(Command(QStringLiteral("chown"), {"-R", QStringLiteral("%1:%1").arg(kOtherUser), f}), 0);
    }
    // Whether the build folder can be hidden here at all.
    hidden_ = canHide && Command(QStringLiteral("unshare"),
                                 asOtherUser_ ? QStringList{"--mount", "true"}
                                              : QStringList{"--user", "--map-root-user", "--mount", "true"}) == 0;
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

  // Every program starts in the moved tree: the installer registers the
  // control, the launcher logs SYSTEM in and starts the workstation, whose
  // state line follows; the document manager ends by its quit hook.
  void programsStart() {
    if (!hidden_) QSKIP("no private mount namespace here: the build folder cannot be hidden");
    QCOMPARE(Start(tree_ + QStringLiteral("/Brimtallow"), {"-i"}, tree_), 1);
    QVERIFY2(Bytes(data_ + QStringLiteral("/Nerova/registry.ini")).contains((tree_ + QStringLiteral("/libFpControl.so")).toUtf8()),
             Bytes(data_ + QStringLiteral("/Nerova/registry.ini")).constData());

    QProcessEnvironment hooks;
    hooks.insert("DORVI_LOGIN_USER", "SYSTEM");
    hooks.insert("QELTO_QUIT_AFTER_MS", "200");
    QCOMPARE(Start(tree_ + QStringLiteral("/Dorvi"), {}, tree_, "moved\n", hooks), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!LogLines().filter(QRegularExpression(QStringLiteral("^state\tuser=SYSTEM\t"))).isEmpty(),
                             120000);
    QVERIFY2(LogLines().filter(QStringLiteral("state\tuser=SYSTEM\trights=")).first().endsWith(tree_ + QStringLiteral("/Dorvi")),
             qPrintable(LogLines().join(u'\n')));

    QProcessEnvironment quit;
    quit.insert("QELTO_QUIT_AFTER_MS", "200");
    const QString documents = tree_ + QStringLiteral("/Software/Lumiscribe");
    QCOMPARE(Start(documents + QStringLiteral("/Lumiscribe"), {}, documents, {}, quit), 0);
    if (asOtherUser_) QVERIFY(QFileInfo(documents + QStringLiteral("/file_backup")).isDir());
  }

  // Started where its folder is not the user's to write, the workstation
  // says so once at start, naming the folder, and still runs.
  void readOnlyProgramFolderIsReported() {
    if (!hidden_ || !asOtherUser_) QSKIP("needs another user to run as");
    const QString workstation = tree_ + QStringLiteral("/Software/Qelto");
    QCOMPARE(Command(QStringLiteral("chown"), {"0:0", workstation}), 0);
    QVERIFY(QFile::setPermissions(workstation, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther));
    QFile::remove(log_);
    QProcessEnvironment quit;
    quit.insert("QELTO_QUIT_AFTER_MS", "200");
    QCOMPARE(Start(workstation + QStringLiteral("/Qelto"), {"analyst", "000000000", tree_ + QStringLiteral("/Dorvi")},
                   data_, {}, quit),
             0);
    const QStringList warnings = LogLines().filter(QStringLiteral("is not writable"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings[0].contains(workstation));
    QVERIFY(!LogLines().filter(QRegularExpression(QStringLiteral("^state\tuser=analyst\t"))).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestMovedTree)
#include "tst_MovedTree.moc"
