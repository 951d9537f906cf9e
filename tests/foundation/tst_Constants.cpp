// Program folders follow the executable, never the current directory; the
// tables have the sizes their readers index.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "foundation/Constants.h"

// Readers index these tables with element 0..11, unit 0..3 / 0..4 and
// format 0..5; the fixed fields have the widths the files use.
static_assert(ElementSymbols.size() == 12 && NoElement == 11);
// SolidUnits has one entry more than the other two, so a unit number of 4 fits only there.
static_assert(ConcUnits.size() == 4 && LiquidUnits.size() == 4 && SolidUnits.size() == 5);
static_assert(DecimalFormats.size() == 6);
// A row of 16 bytes holds a 15-character name and its closing zero; 32 bytes in all make exactly
// two names.
static_assert(sizeof(RunLogFileNames[0]) == 16 && sizeof(RunLogFileNames) == 32);
static_assert(sizeof(DataFileMagic) == 16 && sizeof(MethodFileMagic) == 18);

namespace {
// Only the presence of this variable counts, not its value: main() then prints paths instead of
// running the tests.
const char* const kProbeVariable = "QELTO_CONSTANTS_PROBE";
}

// Checks the folder functions inside this process and again in a child process, which is this same
// executable started in the probe mode of main(). The folder override is shared by the whole
// process, so the tests depend on cleanup() to drop it.
class ConstantsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this after each test, a failed one too, so a folder set by overrideForTests()
  // cannot reach the next test. The null text brings back the executable's folder.
  void cleanup() { SetProgramFolder(QString()); }

  void pathsFollowTheExecutableNotTheCurrentDirectory() {
    const QString exeFolder = QCoreApplication::applicationDirPath() + "/";
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QCOMPARE(ProgramFolder(), exeFolder);
    QCOMPARE(IniFileName(), exeFolder + "Qelto.ini");
    QCOMPARE(EmergencyFileName(), exeFolder + "QeltoTmp.tmp");
    QCOMPARE(DataFolder(), exeFolder + "Data/");
    QCOMPARE(TextFolder(), exeFolder + "Text/");
    QCOMPARE(TemporaryFolder(), exeFolder + "Temp/");
    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder is deleted at the end of the scope.
    QVERIFY(QDir::setCurrent(before));
  }

  // A program started from another working directory, asked before and after
  // its application object exists.
  void startedFromAnotherDirectory() {
    QTemporaryDir elsewhere;
    QProcess child;
    child.setWorkingDirectory(elsewhere.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without the variable the child would run this whole test again and start children of its
    // own.
    env.insert(kProbeVariable, "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QString expected = QCoreApplication::applicationDirPath() + "/Qelto.ini";
    // The output ends with a line feed; skipping empty parts drops the empty piece after it, which
    // leaves two lines.
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList({expected, expected}));
  }

  void overrideForTests() {
    QTemporaryDir dir;
    // Both spellings of the folder must give exactly one "/" before the file name; the second call
    // below passes the slash itself.
    SetProgramFolder(dir.path());  // without the trailing "/"
    QCOMPARE(ProgramFolder(), dir.path() + "/");
    QCOMPARE(IniFileName(), dir.path() + "/Qelto.ini");
    QCOMPARE(DataFolder(), dir.path() + "/Data/");
    SetProgramFolder(dir.path() + "/");
    QCOMPARE(TemporaryFolder(), dir.path() + "/Temp/");
    SetProgramFolder(QString());
    QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath() + "/");
  }

  void fixedTexts() {
    QCOMPARE(QString(ElementSymbols[NoElement]), QString("Null"));
    QCOMPARE(qstrlen(RunLogFileNames[0]), 15u);
    QCOMPARE(QByteArray(RunLogFileNames[1]), QByteArray("QELTO-LOG-2.log"));
  }
};

int main(int argc, char** argv) {
  // This comes before any QCoreApplication is built, because the first printed path must be found
  // without one.
  if (qEnvironmentVariableIsSet(kProbeVariable)) {
    // Before the application object exists, then after.
    std::printf("%s\n", IniFileName().toUtf8().constData());
    QCoreApplication app(argc, argv);
    std::printf("%s\n", IniFileName().toUtf8().constData());
    return 0;
  }
  QCoreApplication app(argc, argv);
  ConstantsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_Constants.moc"
