// Where the programs' files live: in place in a tree that is its own
// station; in the station, laid out like the tree and seeded from it, when
// the tree names one (the tree is then never written).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QRegularExpression>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Constants.h"
#include "foundation/SafeFile.h"
#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"

namespace {
mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}
QByteArray ContentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool PutFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
// Every entry of `folder` with its contents, for "unchanged" checks.
QMap<QString, QByteArray> FilesOf(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    files.insert(f, ContentOf(f) + ' ' + QByteArray::number(ModeOf(f), 8));
  }
  return files;
}
}  // namespace

class TestTreeFiles : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  mode_t umask_ = 0;

  // A delivered tree at `name`, optionally naming `station` in its
  // Station.txt.
  QString MakeTree(const QString& name, const QString& station = {}) {
    const QString tree = dir_.filePath(name);
    PutFile(tree + QStringLiteral("/Dorvi.dat"), "RunAt = 1\n");
    PutFile(tree + QStringLiteral("/Software/Qelto/Qelto.ini"), "[Main]\r\nA=1\r\n");
    PutFile(tree + QStringLiteral("/Software/Qelto/Data/delivered.met"), "method");
    PutFile(tree + QStringLiteral("/Software/Qelto/Data/sub/nested.afd"), "data");
    PutFile(tree + QStringLiteral("/Software/Qelto/QeltoTmp.tmp"), "left by the administrator");
    PutFile(tree + QStringLiteral("/Software/Qelto/Text/help.txt"), "text");
    if (!station.isEmpty()) PutFile(tree + u'/' + QLatin1String(kStationFileName), station.toUtf8() + "\n");
    return tree;
  }
  // The station as the administrator makes it: a setgid folder closed to
  // others.
  QString MakeStation(const QString& name) {
    const QString station = dir_.filePath(name);
    QDir().mkpath(station);
    ::chmod(QFile::encodeName(station).constData(), 02770);
    return station;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    umask_ = ::umask(022);
    qunsetenv("QELTO_STATION_DIR");
  }
  void cleanupTestCase() {
    ::umask(umask_);
    SetProgramFolder(QString());
  }
  void cleanup() {
    SetProgramFolder(QString());
    SetRenameFlagRefusedForTests(false);
    qunsetenv("QELTO_STATION_DIR");
  }

  void treeRoot_data() {
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("root");
    QTest::newRow("workstation") << "/opt/q/Software/Qelto/" << "/opt/q";
    QTest::newRow("document manager") << "/opt/q/Software/Lumiscribe" << "/opt/q";
    QTest::newRow("launcher at the root") << "/opt/q/" << "/opt/q";
    QTest::newRow("a bare folder") << "/tmp/x/Qelto/" << "/tmp/x/Qelto";
  }
  void treeRoot() {
    QFETCH(QString, programFolder);
    QFETCH(QString, root);
    SetProgramFolder(programFolder);
    QCOMPARE(TreeRoot(), root);
  }

  // A tree naming no station, or itself: every file in place, nothing
  // made elsewhere.
  void ownStationIsTheTree_data() {
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("variable");
    QTest::newRow("names none") << QString() << false;
    QTest::newRow("records itself") << "self" << false;
    QTest::newRow("the variable names it") << QString() << true;
  }
  void ownStationIsTheTree() {
    QFETCH(QString, recorded);
    QFETCH(bool, variable);
    const QString tree = dir_.filePath(QStringLiteral("own-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    MakeTree(QFileInfo(tree).fileName(), recorded.isEmpty() ? QString() : tree);
    if (variable) qputenv("QELTO_STATION_DIR", QFile::encodeName(tree + QStringLiteral("/Software/..")));
    const auto before = FilesOf(dir_.path());
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    QVERIFY(StationIsTree());
    QVERIFY2(OpenStation().isEmpty(), qPrintable(OpenStation()));
    const QString qelto = tree + QStringLiteral("/Software/Qelto/");
    QCOMPARE(IniFileName(), qelto + QStringLiteral("Qelto.ini"));
    QCOMPARE(DataFolder(), qelto + QStringLiteral("Data/"));
    QCOMPARE(EmergencyFileName(), qelto + QStringLiteral("QeltoTmp.tmp"));
    QCOMPARE(WritablePath(tree + QStringLiteral("/Dorvi.dat")), tree + QStringLiteral("/Dorvi.dat"));
    QCOMPARE(FilesOf(dir_.path()), before);
  }

  // A tree naming a station (recorded at install, or the variable over
  // it): every written file at its place in the station, seeded once from
  // the tree, folders 2770 and files 0660 whatever the umask; the tree and
  // a station the variable passes over stay as they were.
  void stationGetsTheCopies_data() {
    QTest::addColumn<bool>("variable");
    QTest::addColumn<bool>("renameFlagRefused");
    QTest::newRow("recorded") << false << false;
    QTest::newRow("the variable over the recorded") << true << false;
    QTest::newRow("no-replace rename refused") << false << true;
  }
  void stationGetsTheCopies() {
    QFETCH(bool, variable);
    QFETCH(bool, renameFlagRefused);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString station = MakeStation(QStringLiteral("station-") + tag);
    const QString recorded = variable ? MakeStation(QStringLiteral("passed-over-") + tag) : station;
    const QString tree = MakeTree(QStringLiteral("tree-") + tag, recorded);
    if (variable) qputenv("QELTO_STATION_DIR", QFile::encodeName(station));
    SetRenameFlagRefusedForTests(renameFlagRefused);
    const auto treeBefore = FilesOf(tree);
    const auto passedOver = FilesOf(recorded);
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    ::umask(077);  // the account's: the station's modes hold whatever it is
    QVERIFY(!StationIsTree());
    QCOMPARE(StationRoot(), station);
    QVERIFY2(OpenStation().isEmpty(), qPrintable(OpenStation()));
    // What the program writes elsewhere (the home) keeps the account's
    // umask.
    const QString home = dir_.filePath(QStringLiteral("home-") + tag + QStringLiteral("/export.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(home).path()));
    QString error;
    QVERIFY2(StationFile::Write(home, "exported", &error), qPrintable(error));
    QCOMPARE(ModeOf(home), mode_t(0600));

    const QString qelto = station + QStringLiteral("/Software/Qelto/");
    const QString ini = IniFileName();
    QCOMPARE(ini, qelto + QStringLiteral("Qelto.ini"));
    QCOMPARE(ContentOf(ini), QByteArray("[Main]\r\nA=1\r\n"));
    QCOMPARE(ModeOf(ini), mode_t(0660));
    // Seeded once: the station's changes are kept.
    QVERIFY(PutFile(ini, "[Main]\r\nA=2\r\n"));
    QCOMPARE(ContentOf(IniFileName()), QByteArray("[Main]\r\nA=2\r\n"));

    // A folder with all it holds; the trailing "/" kept.
    const QString data = DataFolder();
    QCOMPARE(data, qelto + QStringLiteral("Data/"));
    QCOMPARE(ContentOf(data + QStringLiteral("delivered.met")), QByteArray("method"));
    QCOMPARE(ContentOf(data + QStringLiteral("sub/nested.afd")), QByteArray("data"));
    QCOMPARE(ModeOf(data + QStringLiteral("sub/nested.afd")), mode_t(0660));
    for (const QString& f : {station + QStringLiteral("/Software"), qelto, data, data + QStringLiteral("sub")})
      QVERIFY2(ModeOf(f) == 02770, qPrintable(f + QStringLiteral(": ") + QString::number(ModeOf(f), 8)));

    // Never seeded: the emergency file and the temporary folder start empty.
    QCOMPARE(EmergencyFileName(), qelto + QStringLiteral("QeltoTmp.tmp"));
    QVERIFY(!QFileInfo::exists(EmergencyFileName()));
    QCOMPARE(ModeOf(TemporaryFolder()), mode_t(02770));
    // Read only: the tree's own.
    QCOMPARE(TextFolder(), tree + QStringLiteral("/Software/Qelto/Text/"));
    // The launcher's settings at the root, the users' folder, a path
    // outside the tree.
    QCOMPARE(ContentOf(WritablePath(tree + QStringLiteral("/Dorvi.dat"))), QByteArray("RunAt = 1\n"));
    QCOMPARE(UsersDataFolder(), station + QStringLiteral("/Nerova"));
    QCOMPARE(ModeOf(station + QStringLiteral("/Nerova")), mode_t(02770));
    const QString outside = dir_.filePath(QStringLiteral("elsewhere/QELTO-LOG-1.log"));
    QCOMPARE(WritablePath(outside, TreeCopy::Fresh), outside);

    // No temporary left behind by any copy.
    QDirIterator it(station, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString name = QFileInfo(it.next()).fileName();
      QVERIFY2(!name.startsWith(u'.') && !name.contains(QLatin1String(".seed.")), qPrintable(name));
    }
    QCOMPARE(FilesOf(tree), treeBefore);
    if (variable) QCOMPARE(FilesOf(recorded), passedOver);
  }

  // What the station holds already is never replaced nor written through,
  // on a file system that refuses the no-replace rename too.
  void existingIsNotReplaced_data() {
    QTest::addColumn<bool>("renameFlagRefused");
    QTest::newRow("no-replace rename") << false;
    QTest::newRow("no-replace rename refused") << true;
  }
  void existingIsNotReplaced() {
    QFETCH(bool, renameFlagRefused);
    const QString tag = renameFlagRefused ? QStringLiteral("refused") : QStringLiteral("taken");
    const QString station = MakeStation(QStringLiteral("kept-") + tag);
    const QString tree = MakeTree(QStringLiteral("kept-tree-") + tag, station);
    SetRenameFlagRefusedForTests(renameFlagRefused);
    QVERIFY(PutFile(station + QStringLiteral("/Software/Qelto/Qelto.ini"), "the station's"));
    QVERIFY(PutFile(station + QStringLiteral("/Software/Qelto/Data/own.afd"), "own"));
    const QString victim = dir_.filePath(QStringLiteral("victim-") + tag);
    QCOMPARE(::symlink(QFile::encodeName(victim).constData(),
                       QFile::encodeName(station + QStringLiteral("/Dorvi.dat")).constData()),
             0);
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    QCOMPARE(ContentOf(IniFileName()), QByteArray("the station's"));
    QVERIFY(!QFileInfo::exists(DataFolder() + QStringLiteral("delivered.met")));
    QCOMPARE(ContentOf(DataFolder() + QStringLiteral("own.afd")), QByteArray("own"));
    QCOMPARE(WritablePath(tree + QStringLiteral("/Dorvi.dat")), station + QStringLiteral("/Dorvi.dat"));
    QVERIFY(QFileInfo(station + QStringLiteral("/Dorvi.dat")).isSymLink());
    QVERIFY(!QFileInfo::exists(victim));
  }

  // A copy that cannot be made is reported with its name, and so is a
  // folder on the way that cannot be made; nothing half made is left.
  void failedCopyIsReported() {
    const QString station = MakeStation(QStringLiteral("full"));
    const QString tree = MakeTree(QStringLiteral("full-tree"), station);
    QVERIFY(PutFile(tree + QStringLiteral("/Software/Lumiscribe/data.mdb"), QByteArray(4096, 'x')));
    QVERIFY(PutFile(station + QStringLiteral("/Software/Qelto"), "a file where a folder goes"));
    SetProgramFolder(tree + QStringLiteral("/Software/Lumiscribe"));
    // A file-size limit stands for a full disk (it holds for root too).
    struct rlimit old {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString database = station + QStringLiteral("/Software/Lumiscribe/data.mdb");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The copy %1 of .* cannot be made: ")
                                                              .arg(QRegularExpression::escape(database))));
    QCOMPARE(WritablePath(tree + QStringLiteral("/Software/Lumiscribe/data.mdb")), database);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!QFileInfo::exists(database));
    QCOMPARE(QDir(QFileInfo(database).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The folder %1 cannot be made")
                                                              .arg(QRegularExpression::escape(station + "/Software/Qelto"))));
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    IniFileName();
  }

  // A station folder whose files would not stay the group's (no setgid
  // bit: each account's files in its own group) or that others may enter
  // is refused, whoever runs, naming the command that mends it and the
  // folder's own group.
  void stationFolderModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("usable");
    QTest::newRow("setgid, closed to others") << 02770 << true;
    QTest::newRow("no setgid bit") << 0770 << false;
    QTest::newRow("setgid, open to others") << 02775 << false;
    QTest::newRow("setgid, others may enter") << 02771 << false;
  }
  void stationFolderModes() {
    QFETCH(int, mode);
    QFETCH(bool, usable);
    const QString name = QStringLiteral("modes-station-%1").arg(mode, 0, 8);
    const QString station = MakeStation(name);
    QVERIFY(::chmod(QFile::encodeName(station).constData(), mode_t(mode)) == 0);
    const QString tree = MakeTree(QStringLiteral("modes-tree-%1").arg(mode, 0, 8), station);
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    const QString problem = OpenStation();
    ::umask(022);
    if (usable) {
      QVERIFY2(problem.isEmpty(), qPrintable(problem));
      return;
    }
    const struct group* group = ::getgrgid(::getegid());
    QVERIFY(group);
    QVERIFY2(problem.contains(QStringLiteral("chmod 2770 ") + station) &&
                 problem.contains(QStringLiteral("group %1").arg(QString::fromLocal8Bit(group->gr_name))),
             qPrintable(problem));
  }

  // A file the programs write in the station is the group's (0660),
  // whatever the umask, and one an administrator made 0664 by hand is
  // brought back to 0660 when it is written.
  void stationFilesAreTheGroups() {
    const QString station = MakeStation(QStringLiteral("modes-of-files-station"));
    const QString tree = MakeTree(QStringLiteral("modes-of-files-tree"), station);
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    ::umask(022);
    const QString made = WritablePath(tree + QStringLiteral("/Software/Qelto/Data/new.afd"), TreeCopy::Fresh);
    QVERIFY(SafeFile::Write(made, "data"));
    QCOMPARE(ModeOf(made), mode_t(0660));
    const QString byHand = station + QStringLiteral("/Software/Qelto/Data/by-hand.met");
    QVERIFY(PutFile(byHand, "method"));
    QVERIFY(::chmod(QFile::encodeName(byHand).constData(), 0664) == 0);
    QVERIFY(SafeFile::Write(byHand, "method, saved"));
    QCOMPARE(ModeOf(byHand), mode_t(0660));
    QCOMPARE(ContentOf(byHand), QByteArray("method, saved"));
  }

  // A tree that names no station serves the account that owns it: another
  // account (root included) is told so, with the option that names a
  // station, before anything is written.
  void ownTreeServesItsOwner() {
    if (::geteuid() != 0) QSKIP("only root gives a tree to another account");
    const QString tree = MakeTree(QStringLiteral("another-owners-tree"));
    QVERIFY(::chown(QFile::encodeName(tree).constData(), 65534, 65534) == 0);
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    const QMap<QString, QByteArray> before = FilesOf(tree);
    const QString problem = OpenStation();
    QVERIFY2(problem.contains(tree) && problem.contains(QLatin1String("serves one account only")) &&
                 problem.contains(QLatin1String("QELTO_STATION_DIR")),
             qPrintable(problem));
    QCOMPARE(FilesOf(tree), before);
    QVERIFY(::chown(QFile::encodeName(tree).constData(), 0, 0) == 0);
    QVERIFY2(OpenStation().isEmpty(), qPrintable(OpenStation()));
  }

  // A station that cannot be used, and a tree its user cannot write, are
  // named once at the start with what makes them usable.
  void unusableStationIsNamed() {
    const QString tree = MakeTree(QStringLiteral("unusable-tree"), dir_.filePath(QStringLiteral("no-station")));
    SetProgramFolder(tree + QStringLiteral("/Software/Qelto"));
    QString problem = OpenStation();
    QVERIFY2(problem.contains(dir_.filePath(QStringLiteral("no-station"))) && problem.contains(QLatin1String("install -d -m 2770")),
             qPrintable(problem));
    ::umask(022);
    // A tree naming none that this account cannot write (a read-only
    // mount stands for another owner's tree, which root could still write).
    if (::geteuid() != 0) {
      const QString own = MakeTree(QStringLiteral("read-only-tree"));
      QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner));
      SetProgramFolder(own + QStringLiteral("/Software/Qelto"));
      problem = OpenStation();
      QVERIFY2(problem.contains(own) && problem.contains(QLatin1String("QELTO_STATION_DIR")), qPrintable(problem));
      QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
  }
};

QTEST_GUILESS_MAIN(TestTreeFiles)
#include "tst_TreeFiles.moc"
