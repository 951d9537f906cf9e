// Brimtallow as a process in a temporary copy of the staged tree: the
// switches, the registration record it leaves, its boxes and exit codes.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/Registry.h"

namespace {
const QString kStage = QStringLiteral(QELTO_STAGE_DIR);
}  // namespace

// Qt Test runs the slots in declaration order, and they share one tree and one registration
// record. libraryMissing expects no registration at its end although its unregister step fails, so
// switches has to finish unregistered.
class TestBrimtallow : public QObject {
  Q_OBJECT

  struct Run {
    // Stays -1 when the process cannot start or runs past 60 seconds, so a comparison with 0 or 1
    // fails.
    int code = -1;
    QStringList boxes;
  };

  // Runs the copied installer from `workingFolder` (the tree by default).
  Run Start(const QStringList& args, const QString& workingFolder = {}) {
    // Removed first so that the boxes read below come from this run alone; with no log written the
    // list stays empty.
    QFile::remove(log_);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the registration record inside the temporary folder, where RegistryFile reads it, and
    // away from the user's own data.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), log_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingFolder.isEmpty() ? tree_ : workingFolder);
    p.start(QDir(tree_).filePath(QStringLiteral("Brimtallow")), args);
    Run run;
    if (!p.waitForFinished(60000)) return run;
    run.code = p.exitCode();
    QFile f(log_);
    // The text starts at the third tab-separated field and keeps later tabs: "a\tb\tc\td" gives
    // "c\td".
    if (f.open(QIODevice::ReadOnly))
      for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        run.boxes << line.section(u'\t', 2);
    return run;
  }
  // A missing record reads as empty, so Registered is then false.
  QByteArray RegistryFile() {
    QFile f(dir_.filePath(QStringLiteral("data/Nerova/registry.ini")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool Registered() { return RegistryFile().contains("ZKFPEngXControl.ZKFPEngX"); }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    tree_ = dir_.filePath(QStringLiteral("tree"));
    log_ = dir_.filePath(QStringLiteral("boxes.log"));
    QVERIFY(QDir().mkpath(tree_));
    QVERIFY(QDir().mkpath(QDir(tree_).filePath(QStringLiteral("Software/Qelto"))));
    // No libTamvek.so in the tree: the installer needs none.
    for (const char* name : {"Brimtallow", "libFpControl.so"})
      QVERIFY(QFile::copy(QDir(kStage).filePath(QString::fromLatin1(name)), QDir(tree_).filePath(QString::fromLatin1(name))));
    QFile::setPermissions(QDir(tree_).filePath(QStringLiteral("Brimtallow")),
                          QFile::permissions(QDir(kStage).filePath(QStringLiteral("Brimtallow"))));
  }

  // The exit code tells whether a switch was taken (1) or not (0), not whether it succeeded:
  // libraryMissing also gets 1. Hence the checks of the record and the boxes.
  void switches() {
    Run r = Start({});
    QCOMPARE(r.code, 0);
    QVERIFY(r.boxes.isEmpty());
    QVERIFY(!Registered());

    r = Start({QStringLiteral("-I")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.boxes.isEmpty());
    QVERIFY(Registered());
    QVERIFY(RegistryFile().contains(QDir(tree_).filePath(QStringLiteral("libFpControl.so")).toUtf8()));
    // Registering twice must leave the record byte for byte the same.
    const QByteArray once = RegistryFile();
    QCOMPARE(Start({QStringLiteral("-i")}).code, 1);
    QCOMPARE(RegistryFile(), once);

    r = Start({QStringLiteral("-u")});
    QCOMPARE(r.code, 1);
    QVERIFY(!Registered());

    // Never registered: "-R" unregisters without a box, then registers.
    QFile::remove(dir_.filePath(QStringLiteral("data/Nerova/registry.ini")));
    r = Start({QStringLiteral("-R")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.boxes.isEmpty());
    QVERIFY(Registered());

    // Clears what "-R" registered, so the next check can show that "-i" after another argument
    // does nothing.
    QCOMPARE(Start({QStringLiteral("-u")}).code, 1);
    r = Start({QStringLiteral("x"), QStringLiteral("-i")});
    QCOMPARE(r.code, 0);
    QVERIFY(!Registered());
  }

  // Without the library beside the installer both steps of "-r" fail with
  // their boxes; a library planted in the working folder is never loaded.
  void libraryMissing() {
    const QString library = QDir(tree_).filePath(QStringLiteral("libFpControl.so"));
    const QString planted = dir_.filePath(QStringLiteral("work/libFpControl.so"));
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("work"))));
    QVERIFY(QFile::rename(library, planted));
    const Run r = Start({QStringLiteral("-r")}, dir_.filePath(QStringLiteral("work")));
    // Moved back before the checks, since a failing one leaves the slot at once and the tree would
    // stay without its library.
    QVERIFY(QFile::rename(planted, library));
    QCOMPARE(r.code, 1);
    // The order matters: the unregister box comes before the install box.
    QCOMPARE(r.boxes, (QStringList{QString::fromUtf8("卸载失败！"), QString::fromUtf8("安装控件失败！")}));
    QVERIFY(!Registered());
  }

 private:
  QTemporaryDir dir_;
  QString tree_;
  QString log_;
};

QTEST_GUILESS_MAIN(TestBrimtallow)
#include "tst_Brimtallow.moc"
