// Files of the station are opened from its root without following a link
// anywhere on the way: a link planted at the name or at a folder on the way
// is refused and named, and the file it points to stays as it was.  Outside
// the station (and in a tree that is its own station) the account's links
// are followed as before.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Constants.h"
#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"

namespace station_file {
QByteArray BytesAt(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}
bool PutBytes(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
mode_t ModeAt(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}
bool PlantLink(const QString& target, const QString& at) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

using Operation = std::function<bool(const QString& path, QString* error)>;
}  // namespace station_file

using namespace station_file;
Q_DECLARE_METATYPE(Operation)

class TestStationFile : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString tree_, station_, outside_;
  mode_t umask_ = 0;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    umask_ = ::umask(077);  // the account's: the station's modes hold whatever it is
    qunsetenv("QELTO_STATION_DIR");
    tree_ = dir_.filePath(QStringLiteral("tree"));
    station_ = dir_.filePath(QStringLiteral("station"));
    outside_ = dir_.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(station_) && QDir().mkpath(outside_));
    QVERIFY(::chmod(QFile::encodeName(station_).constData(), 02770) == 0);
    QVERIFY(PutBytes(tree_ + u'/' + QLatin1String(kStationFileName), station_.toUtf8() + '\n'));
    QVERIFY(QDir().mkpath(tree_ + QStringLiteral("/Software/Qelto")));
    SetProgramFolder(tree_ + QStringLiteral("/Software/Qelto"));
    QVERIFY(!StationIsTree());
  }
  void cleanupTestCase() {
    ::umask(umask_);
    SetProgramFolder(QString());
  }

  // Every way of opening a file refuses a link at the name and a link at a
  // folder on the way, names it, and leaves the file or folder it points to
  // as it was.
  void linksAreRefused_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("atFolder");
    const QList<std::pair<const char*, Operation>> operations{
        {"write", [](const QString& p, QString* e) { return StationFile::Write(p, "planted over", e); }},
        {"read",
         [](const QString& p, QString* e) {
           QByteArray data;
           return StationFile::Read(p, &data, e);
         }},
        {"append", [](const QString& p, QString* e) { return StationFile::Append(p, "appended", e); }},
        {"open",
         [](const QString& p, QString* e) { return StationFile::Open(p, O_RDWR | O_TRUNC, 0, e).IsOpen(); }},
        {"check",
         [](const QString& p, QString* e) {
           *e = StationFile::Check(p);
           return e->isEmpty();
         }},
        {"copy to",
         [this](const QString& p, QString* e) {
           const QString source = dir_.filePath(QStringLiteral("source"));
           return PutBytes(source, "copied") && StationFile::Copy(source, p, true, e);
         }},
        {"rename from",
         [this](const QString& p, QString* e) { return StationFile::Rename(p, station_ + QStringLiteral("/moved"), e); }},
        {"rename to",
         [this](const QString& p, QString* e) {
           const QString own = station_ + QStringLiteral("/own");
           return PutBytes(own, "own") && StationFile::Rename(own, p, e);
         }},
        {"make folder", [](const QString& p, QString* e) { return StationFile::MakeFolder(p, e); }},
    };
    for (const auto& [name, operation] : operations) {
      // A rename replaces a link at its new name (never writes through it).
      if (std::strcmp(name, "rename to") != 0) QTest::addRow("%s, link at the name", name) << operation << false;
      QTest::addRow("%s, link at a folder on the way", name) << operation << true;
    }
  }
  void linksAreRefused() {
    QFETCH(Operation, operation);
    QFETCH(bool, atFolder);
    const QString victim = outside_ + QStringLiteral("/private.txt");
    QVERIFY(PutBytes(victim, "the victim's"));
    const QString data = station_ + QStringLiteral("/Software/Qelto/Data");
    if (QFileInfo(data).isSymLink())
      QVERIFY(QFile::remove(data));
    else
      QDir(data).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(data).path()));
    QString link;
    if (atFolder) {
      QVERIFY(PlantLink(outside_, data));
      link = data;
    } else {
      QVERIFY(QDir().mkpath(data));
      link = data + QStringLiteral("/private.txt");
      QVERIFY(PlantLink(victim, link));
    }
    const QString path = data + QStringLiteral("/private.txt");
    QString error;
    QVERIFY(!operation(path, &error));
    QVERIFY2(error.contains(link + QStringLiteral(" is a symbolic link")), qPrintable(error));
    QCOMPARE(BytesAt(victim), QByteArray("the victim's"));
    QCOMPARE(QDir(outside_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("private.txt")});
    QVERIFY(QFileInfo(link).isSymLink());
  }

  // A pipe or a folder at a file's name is refused at once (a pipe would
  // hang the open).
  void onlyPlainFiles() {
    const QString pipe = station_ + QStringLiteral("/pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0660), 0);
    QByteArray data;
    QString error;
    QVERIFY(!StationFile::Read(pipe, &data, &error));
    QVERIFY2(error.contains(pipe + QStringLiteral(" is not a plain file")), qPrintable(error));
    QVERIFY(!StationFile::Check(pipe).isEmpty());
    const QString folder = station_ + QStringLiteral("/a-folder");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!StationFile::Write(folder, "x", &error));
    QVERIFY2(error.contains(folder), qPrintable(error));
  }

  // Writes in the station: folders made 2770, a new file 0660 (written,
  // appended or opened to be made), a replaced file given another mode by
  // hand 0660 again, no temporary left.
  void writesInTheStation() {
    const QString folder = station_ + QStringLiteral("/Made/Below");
    QString error;
    QVERIFY2(StationFile::OpenFolder(folder, true, &error).IsOpen(), qPrintable(error));
    QCOMPARE(ModeAt(station_ + QStringLiteral("/Made")), mode_t(02770));
    QCOMPARE(ModeAt(folder), mode_t(02770));
    const QString file = folder + QStringLiteral("/b.afd");
    QVERIFY2(StationFile::Write(file, "first", &error), qPrintable(error));
    QCOMPARE(ModeAt(file), mode_t(0660));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
    QVERIFY(StationFile::Write(file, "second", &error));
    QCOMPARE(BytesAt(file), QByteArray("second"));
    QCOMPARE(ModeAt(file), mode_t(0660));
    QVERIFY(StationFile::Append(file, "+", &error));
    QCOMPARE(BytesAt(file), QByteArray("second+"));
    QVERIFY(StationFile::Append(folder + QStringLiteral("/run.log"), "line\n", &error));
    QCOMPARE(ModeAt(folder + QStringLiteral("/run.log")), mode_t(0660));
    QVERIFY(StationFile::Open(folder + QStringLiteral("/made.lock"), O_RDWR | O_CREAT, 0666, &error).IsOpen());
    QCOMPARE(ModeAt(folder + QStringLiteral("/made.lock")), mode_t(0660));
    QVERIFY2(StationFile::MakeFolder(folder + QStringLiteral("/One"), &error), qPrintable(error));
    QCOMPARE(ModeAt(folder + QStringLiteral("/One")), mode_t(02770));
    QVERIFY(StationFile::MakeFolder(folder + QStringLiteral("/One"), &error));  // there already
    QVERIFY(!StationFile::MakeFolder(folder + QStringLiteral("/Two/Three"), &error));  // one level only
    QVERIFY(StationFile::Check(file).isEmpty());
    QVERIFY(StationFile::Check(folder + QStringLiteral("/missing")).isEmpty());
    bool existed = false;
    QVERIFY2(StationFile::Copy(file, file + QStringLiteral(".copy"), false, &error, &existed), qPrintable(error));
    QVERIFY(!StationFile::Copy(file, file + QStringLiteral(".copy"), false, &error, &existed));
    QVERIFY(existed);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"b.afd", "b.afd.copy", "made.lock", "One", "run.log"}));
  }

  // Outside the station, and in a tree that is its own station, the
  // account's link at a name is written through as before.
  void ownLinksAreFollowed_data() {
    QTest::addColumn<bool>("ownTree");
    QTest::newRow("outside the station") << false;
    QTest::newRow("a tree that is its own station") << true;
  }
  void ownLinksAreFollowed() {
    QFETCH(bool, ownTree);
    const QString own = dir_.filePath(ownTree ? QStringLiteral("own-tree") : QStringLiteral("home"));
    if (ownTree) SetProgramFolder(own + QStringLiteral("/Software/Qelto"));
    const QString target = own + QStringLiteral("/real.ini");
    QVERIFY(PutBytes(target, "old"));
    const QString link = own + QStringLiteral("/Software/Qelto/Qelto.ini");
    QVERIFY(QDir().mkpath(QFileInfo(link).path()));
    QVERIFY(PlantLink(target, link));
    QVERIFY(!StationFile::InStation(link));
    QString error;
    QVERIFY2(StationFile::Write(link, "new", &error), qPrintable(error));
    QCOMPARE(BytesAt(target), QByteArray("new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QByteArray data;
    QVERIFY(StationFile::Read(link, &data, &error));
    QCOMPARE(data, QByteArray("new"));
    SetProgramFolder(tree_ + QStringLiteral("/Software/Qelto"));
  }
};

QTEST_GUILESS_MAIN(TestStationFile)
#include "tst_StationFile.moc"
