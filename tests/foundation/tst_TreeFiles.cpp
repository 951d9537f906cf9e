// Where the programs' files live: in place in the user's own tree; in the
// user's owner-only copy, seeded from the tree, when the tree is another
// user's (the tree is then never written).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Constants.h"
#include "foundation/TreeFiles.h"

namespace {
constexpr uid_t kTreeOwner = 65534;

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
// Every file of `folder` with its contents, for "unchanged" checks.
QMap<QString, QByteArray> FilesOf(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    files.insert(f, ContentOf(f));
  }
  return files;
}
}  // namespace

class TestTreeFiles : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString tree_, data_;
  mode_t umask_ = 0;

  QString User(const QString& relative) const { return data_ + QStringLiteral("/QeltoSuite/") + relative; }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // The usual umask: folders made on the way must still be owner-only.
    umask_ = ::umask(022);
    tree_ = dir_.filePath(QStringLiteral("tree"));
    QVERIFY(PutFile(tree_ + QStringLiteral("/Dorvi.dat"), "RunAt = 1\n"));
    QVERIFY(PutFile(tree_ + QStringLiteral("/Software/Qelto/Qelto.ini"), "[Main]\r\nA=1\r\n"));
    QVERIFY(PutFile(tree_ + QStringLiteral("/Software/Qelto/Data/delivered.met"), "method"));
    QVERIFY(PutFile(tree_ + QStringLiteral("/Software/Qelto/Data/sub/nested.afd"), "data"));
    QVERIFY(PutFile(tree_ + QStringLiteral("/Software/Qelto/QeltoTmp.tmp"), "left by the administrator"));
    QVERIFY(PutFile(tree_ + QStringLiteral("/Software/Qelto/Text/help.txt"), "text"));
    // Nothing of the data folder exists yet, not even ~/.local.
    data_ = dir_.filePath(QStringLiteral("home/.local/share"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_));
  }
  void cleanupTestCase() {
    ::umask(umask_);
    SetProgramFolder(QString());
  }
  void cleanup() { SetProgramFolder(QString()); }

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

  // The user's own tree: every file in place, nothing made elsewhere.
  void ownTreeIsWrittenInPlace() {
    SetProgramFolder(tree_ + QStringLiteral("/Software/Qelto"));
    QVERIFY(TreeIsOwn());
    const QString qelto = tree_ + QStringLiteral("/Software/Qelto/");
    QCOMPARE(IniFileName(), qelto + QStringLiteral("Qelto.ini"));
    QCOMPARE(DataFolder(), qelto + QStringLiteral("Data/"));
    QCOMPARE(EmergencyFileName(), qelto + QStringLiteral("QeltoTmp.tmp"));
    QCOMPARE(WritablePath(tree_ + QStringLiteral("/Dorvi.dat")), tree_ + QStringLiteral("/Dorvi.dat"));
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("home"))));
  }

  // Another user's tree: the user's copy, laid out like the tree, seeded
  // once from it, owner-only all the way down; the tree stays as it was.
  void foreignTreeGoesToTheUsersCopy() {
    if (::geteuid() != 0) QSKIP("needs root to give the tree to another user");
    const auto before = FilesOf(tree_);
    QCOMPARE(::chown(QFile::encodeName(tree_).constData(), kTreeOwner, kTreeOwner), 0);
    SetProgramFolder(tree_ + QStringLiteral("/Software/Qelto"));
    QVERIFY(!TreeIsOwn());
    QCOMPARE(UserTreeFolder(), data_ + QStringLiteral("/QeltoSuite"));

    const QString ini = IniFileName();
    QCOMPARE(ini, User(QStringLiteral("Software/Qelto/Qelto.ini")));
    QCOMPARE(ContentOf(ini), QByteArray("[Main]\r\nA=1\r\n"));
    QCOMPARE(ModeOf(ini), mode_t(0600));
    // Seeded once: the user's changes are kept.
    QVERIFY(PutFile(ini, "[Main]\r\nA=2\r\n"));
    QCOMPARE(ContentOf(IniFileName()), QByteArray("[Main]\r\nA=2\r\n"));

    // A folder with all it holds; the trailing "/" kept.
    const QString data = DataFolder();
    QCOMPARE(data, User(QStringLiteral("Software/Qelto/Data/")));
    QCOMPARE(ContentOf(data + QStringLiteral("delivered.met")), QByteArray("method"));
    QCOMPARE(ContentOf(data + QStringLiteral("sub/nested.afd")), QByteArray("data"));
    QCOMPARE(ModeOf(data + QStringLiteral("sub/nested.afd")), mode_t(0600));
    QCOMPARE(ModeOf(data + QStringLiteral("sub")), mode_t(0700));

    // Never seeded: the emergency file and the temporary folder start empty.
    QCOMPARE(EmergencyFileName(), User(QStringLiteral("Software/Qelto/QeltoTmp.tmp")));
    QVERIFY(!QFileInfo::exists(EmergencyFileName()));
    QCOMPARE(ModeOf(TemporaryFolder()), mode_t(0700));
    // Read only: the tree's own.
    QCOMPARE(TextFolder(), tree_ + QStringLiteral("/Software/Qelto/Text/"));

    // The launcher's settings at the root, and a path outside the tree.
    QCOMPARE(ContentOf(WritablePath(tree_ + QStringLiteral("/Dorvi.dat"))), QByteArray("RunAt = 1\n"));
    const QString outside = dir_.filePath(QStringLiteral("elsewhere/QELTO-LOG-1.log"));
    QCOMPARE(WritablePath(outside, TreeCopy::Fresh), outside);

    // Every folder from the data folder's parents down is owner-only,
    // whatever the umask.
    for (const QString& f : {dir_.filePath(QStringLiteral("home/.local")), data_, data_ + QStringLiteral("/QeltoSuite"),
                             User(QStringLiteral("Software")), User(QStringLiteral("Software/Qelto"))})
      QVERIFY2(ModeOf(f) == 0700, qPrintable(f));
    QCOMPARE(FilesOf(tree_), before);
    QCOMPARE(::chown(QFile::encodeName(tree_).constData(), 0, 0), 0);
  }

  // A link planted where the copy goes is neither replaced nor written
  // through.
  void plantedLinkIsNotFollowed() {
    if (::geteuid() != 0) QSKIP("needs root to give the tree to another user");
    const QString tree = dir_.filePath(QStringLiteral("tree2"));
    QVERIFY(PutFile(tree + QStringLiteral("/Software/Lumiscribe/data.mdb"), "database"));
    QCOMPARE(::chown(QFile::encodeName(tree).constData(), kTreeOwner, kTreeOwner), 0);
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("home2"))));
    const QString copy = dir_.filePath(QStringLiteral("home2/QeltoSuite/Software/Lumiscribe/data.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    const QString target = dir_.filePath(QStringLiteral("victim"));
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(copy).constData()) == 0);
    SetProgramFolder(tree + QStringLiteral("/Software/Lumiscribe"));
    QCOMPARE(WritablePath(tree + QStringLiteral("/Software/Lumiscribe/data.mdb")), copy);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(copy).isSymLink());
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_));
  }
};

QTEST_GUILESS_MAIN(TestTreeFiles)
#include "tst_TreeFiles.moc"
