// The file log of qelto.core: with the category on, every read and write of
// a file and every refusal reaches the message handler as one line naming
// the path and the reason; with the category off (the default) nothing does.
#include <QFile>
#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "core/DataFile.h"
#include "core/IniFile.h"
#include "core/LogCategories.h"
#include "core/SafeFile.h"

namespace {

QStringList g_coreLines;

void CaptureCore(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (context.category && QByteArray(context.category) == "qelto.core") g_coreLines << text;
}

// The qelto.core lines `action` logs with the given filter rules.
QStringList CoreLines(const QString& rules, const std::function<void()>& action) {
  g_coreLines.clear();
  QLoggingCategory::setFilterRules(rules);
  const QtMessageHandler previous = qInstallMessageHandler(CaptureCore);
  action();
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  return g_coreLines;
}

}  // namespace

using FileAction = std::function<void(const QString& folder)>;
Q_DECLARE_METATYPE(FileAction)

class CoreLoggingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void fileEvents_data() {
    QTest::addColumn<FileAction>("action");
    QTest::addColumn<QString>("expected");  // %1: the folder

    QTest::newRow("write") << FileAction([](const QString& d) { SafeFile::Write(d + "/a.txt", "abc"); })
                           << "wrote %1/a.txt (3 bytes)";
    QTest::newRow("write refused") << FileAction([](const QString& d) {
      SafeFile::Write(d + "/no-folder/a.txt", "abc");
    }) << "write of %1/no-folder/a.txt refused:";
    QTest::newRow("read refused") << FileAction([](const QString& d) {
      QByteArray data;
      SafeFile::Read(d + "/missing.txt", &data);
    }) << "read of %1/missing.txt refused:";
    QTest::newRow("data file of another kind") << FileAction([](const QString& d) {
      SafeFile::Write(d + "/notes.afd", QByteArray(2000, 'x'));
      DataFile().ReadDataFile(d + "/notes.afd");
    }) << "read of %1/notes.afd refused: cannot be opened or does not begin with \"QELTO DATA FILE\"";
    QTest::newRow("missing data file") << FileAction([](const QString& d) {
      DataFile().ReadDataFile(d + "/missing.afd");
    }) << "read of %1/missing.afd refused: no such file";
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
    const QString line = expected.arg(folder);

    const QStringList on = CoreLines(QStringLiteral("qelto.core.debug=true"), [&] { action(folder); });
    bool found = false;
    for (const QString& l : on) found = found || l.startsWith(line);
    QVERIFY2(found, qPrintable(on.join('\n')));

    // QT_LOGGING_RULES in the environment overrides the rules set here.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) return;
    const QStringList off = CoreLines(QString(), [&] { action(folder); });
    QVERIFY2(off.isEmpty(), qPrintable(off.join('\n')));
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(CoreLoggingTest)
#include "tst_CoreLogging.moc"
