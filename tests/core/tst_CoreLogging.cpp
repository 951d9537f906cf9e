// The program's log categories are quiet by default; with qelto.core on,
// every read and write of a file and every refusal gives one line naming
// the path and the reason.
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "core/DataFile.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/IniFile.h"
#include "foundation/LogCategories.h"
#include "foundation/SafeFile.h"
#include "support/CategoryLog.h"

using FileAction = std::function<void(const QString& folder)>;
// QTest carries row values in QVariants, so the function type must be known to the meta-type
// system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(FileAction)

class CoreLoggingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Only warnings pass unless QT_LOGGING_RULES switches a category on.
  void quietByDefault() {
    // The variable overrides the built-in defaults, so a run that sets it is skipped instead of
    // failing for a reason outside the program.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) QSKIP("QT_LOGGING_RULES is set");
    for (const QLoggingCategory* c : {&lcLink(), &lcShell(), &lcMeasure(), &lcSetup(), &lcReport(), &lcCore()}) {
      QVERIFY2(!c->isDebugEnabled() && !c->isInfoEnabled(), c->categoryName());
      QVERIFY2(c->isWarningEnabled(), c->categoryName());
    }
  }

  // Each row pairs an action on the test folder with the beginning of the line it has to log. The
  // refusals of SafeFile and IniFile stop at the colon, as the reason after it comes from the
  // system.
  void fileEvents_data() {
    QTest::addColumn<FileAction>("action");
    QTest::addColumn<QString>("expected");  // the beginning of a line; %1: the folder

    QTest::newRow("write") << FileAction([](const QString& d) { SafeFile::Write(d + "/a.txt", "abc"); })
                           << "wrote %1/a.txt (3 bytes)";
    QTest::newRow("write refused") << FileAction([](const QString& d) {
      SafeFile::Write(d + "/no-folder/a.txt", "abc");
    }) << "write of %1/no-folder/a.txt refused:";
    QTest::newRow("read refused") << FileAction([](const QString& d) {
      QByteArray data;
      SafeFile::Read(d + "/missing.txt", &data);
    }) << "read of %1/missing.txt refused:";
    // The file exists and is 2000 bytes long, so the refusal is about its first bytes; the row for
    // a missing file expects another reason.
    QTest::newRow("data file of another kind") << FileAction([](const QString& d) {
      SafeFile::Write(d + "/notes.afd", QByteArray(2000, 'x'));
      Method method;
      Measurement measurement;
      DataFile(method, measurement).ReadDataFile(d + "/notes.afd");
    }) << "read of %1/notes.afd refused: cannot be opened or does not begin with \"QELTO DATA FILE\"";
    QTest::newRow("missing data file") << FileAction([](const QString& d) {
      Method method;
      Measurement measurement;
      DataFile(method, measurement).ReadDataFile(d + "/missing.afd");
    }) << "read of %1/missing.afd refused: no such file";
    // The expected text ends at the bracket, which leaves the size of the settings file open.
    QTest::newRow("settings file written") << FileAction([](const QString& d) {
      IniFile ini;
      ini.WriteInteger("Section", "Key", 1);
      ini.Save(d + "/s.ini");
    }) << "wrote %1/s.ini (";
    QTest::newRow("settings file refused") << FileAction([](const QString& d) {
      IniFile().Save(d + "/no-folder/s.ini");
    }) << "write of %1/no-folder/s.ini refused:";
  }
  void fileEvents() {
    QFETCH(FileAction, action);
    QFETCH(QString, expected);
    const QString folder = dir_.path();
    // The log has to exist before the action runs to catch its lines. A failed check prints the
    // collected text, which shows what was logged instead.
    CategoryLog log("qelto.core");
    action(folder);
    QVERIFY2(log.Has(expected.arg(folder)), qPrintable(log.Text()));
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(CoreLoggingTest)
#include "tst_CoreLogging.moc"
