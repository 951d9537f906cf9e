// Dorvi's key = value files: the line grammar, numbers, the saved form of
// "Dorvi.dat", the launcher settings and the language files.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QLatin1String>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/Presenter.h"
#include "foundation/TextCodec.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "support/ScriptedPresenter.h"

namespace {
// Every key the launcher's dialogs look up, and the two of the users file's
// warnings.
const QStringList kLanguageKeys = [] {
  // These are spelled out because their numbers have gaps (no langb07) or carry a suffix; the
  // loops below add the groups that run without a gap.
  QStringList keys{"lang01", "langb01", "langb02", "langb03", "langb04", "langb05", "langb06", "langb08",
                   "langb09", "langb10", "langb11",
                   "uibi05s", "uibi06s", "uibi07s"};
  // The number is padded to two digits: 1 gives langa01, 13 gives langa13.
  for (int i = 1; i <= 13; ++i) keys << QStringLiteral("langa%1").arg(i, 2, 10, QLatin1Char('0'));
  for (int i = 1; i <= 10; ++i) keys << QStringLiteral("langc%1").arg(i, 2, 10, QLatin1Char('0'));
  for (int i = 1; i <= 6; ++i) keys << QStringLiteral("langd%1").arg(i, 2, 10, QLatin1Char('0'));
  for (int i = 1; i <= 5; ++i) keys << QStringLiteral("uia%1").arg(i, 2, 10, QLatin1Char('0'));
  for (int i = 1; i <= 12; ++i) keys << QStringLiteral("uib%1").arg(i, 2, 10, QLatin1Char('0'));
  for (int i = 1; i <= 14; ++i) keys << QStringLiteral("uibi%1").arg(i, 2, 10, QLatin1Char('0'));
  for (int i = 1; i <= 3; ++i) keys << QStringLiteral("uic%1").arg(i, 2, 10, QLatin1Char('0'));
  keys << "uie01";
  return keys;
}();

// True only if the file opened and took every byte. WriteOnly truncates, so a test can replace a
// file left by an earlier row.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
}  // namespace

// The code under test finds its files by relative name and keeps its results in globals, so the
// tests depend on the current folder and on what was loaded last.
class TestConfigMgr : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and each data row. Removing the settings file
  // lets launcherSettings() and the saving test start from the "no file" case.
  void init() {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
    QFile::remove(QString::fromLatin1(kLauncherSettingsFile));
  }

  // One file per row; the entries the table holds afterwards.
  void grammar_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");  // "key|value", in key order
    QTest::newRow("plain") << QByteArray("RunAt = 1\n") << QStringList{"RunAt|1"};
    // Blanks before the key and before the value are dropped, but those after the value are part
    // of it.
    QTest::newRow("leading and trailing blanks")
        << QByteArray("  Version =  V2.0  \n") << QStringList{"Version|V2.0  "};
    QTest::newRow("comment") << QByteArray("#Version = 1\n") << QStringList{};
    // A # marks a comment only as the first byte of the line.
    QTest::newRow("blank before #: a key") << QByteArray(" # = 1\n") << QStringList{"#|1"};
    QTest::newRow("no =") << QByteArray("Version V1\n") << QStringList{};
    QTest::newRow("nothing after =") << QByteArray("Version =\nRunAt =   \n") << QStringList{};
    QTest::newRow("later key wins") << QByteArray("A = 1\nA = 2\n") << QStringList{"A|2"};
    QTest::newRow("no blank before =: whole text is the key")
        << QByteArray("RunAt= 1\n") << QStringList{"RunAt=|1"};
    QTest::newRow("tab is no blank") << QByteArray("A\tB = 1\n") << QStringList{"A\tB|1"};
    QTest::newRow("last line without line end") << QByteArray("A = 1\nB = 2") << QStringList{"A|1", "B|2"};
    QTest::newRow("CR LF") << QByteArray("A = 1\r\nB = x y\r\n") << QStringList{"A|1", "B|x y"};
    // The limit leaves out the line end: "C = " and 2042 letters make exactly 2046 bytes and are
    // kept, while the 5004 bytes of A are dropped whole.
    QTest::newRow("line over 2046 bytes skipped, reading goes on")
        << QByteArray("A = " + QByteArray(5000, 'x') + "\nB = 2\n" + "C = " + QByteArray(2042, 'y') + "\n")
        << QStringList{"B|2", "C|" + QString(2042, QLatin1Char('y'))};
    // Capitals sort before small letters (Z is 0x5A, a is 0x61), and a key sorts before a longer
    // one that it begins.
    QTest::newRow("byte order") << QByteArray("b = 1\nZ = 2\nab = 3\na = 4\n")
                                << QStringList{"Z|2", "a|4", "ab|3", "b|1"};
  }
  void grammar() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QVERIFY(WriteFile(QStringLiteral("t.dat"), file));
    ConfigMgr table;
    // No row expects this entry, so the comparison also proves that Load() replaces the old
    // contents instead of adding to them.
    table.Set("stale", "x");
    QVERIFY(table.Load(QStringLiteral("t.dat")));
    QStringList got;
    for (const auto& [key, value] : table.Entries())
      got << QString::fromLatin1(key) + QLatin1Char('|') + QString::fromLatin1(value);
    QCOMPARE(got, entries);
  }

  void numbers_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("number");
    QTest::newRow("12abc") << QByteArray("12abc") << 12;
    QTest::newRow("-1") << QByteArray("-1") << -1;
    QTest::newRow("+7") << QByteArray("+7") << 7;
    // A key that is present but has no digits reads as 0, not as the caller's default.
    QTest::newRow("letters") << QByteArray("abc") << 0;
    // Numbers beyond the range of int are held at its limit instead of wrapping.
    QTest::newRow("too large") << QByteArray("99999999999") << INT_MAX;
  }
  void numbers() {
    QFETCH(QByteArray, value);
    QFETCH(int, number);
    ConfigMgr table;
    table.Set("RunAt", value);
    // The default 5 is no row's expected number, so a wrong fall back to it would show.
    QCOMPARE(table.GetInt("RunAt", 5), number);
    QCOMPARE(table.GetInt("Absent", 5), 5);
    QCOMPARE(table.GetString("Absent", "d"), QByteArray("d"));
  }

  // A failed load clears the table too: the entry set beforehand must be gone.
  void missingFileLeavesTableEmpty() {
    ConfigMgr table;
    table.Set("A", "1");
    QVERIFY(!table.Load(QStringLiteral("missing.dat")));
    QVERIFY(table.Entries().empty());
  }

  void launcherSettings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("workstation");
    QTest::addColumn<QString>("version");
    QTest::newRow("RunAt 1") << QByteArray("RunAt = 1\nVersion = V2.1\n") << true << "V2.1";
    // The key here is "RunAt=", so RunAt itself counts as absent; Version is missing as well and
    // becomes V1.0.
    QTest::newRow("RunAt= 1 stays launcher-window mode") << QByteArray("RunAt= 1\n") << false << "V1.0";
    QTest::newRow("RunAt letters") << QByteArray("RunAt = on\n") << false << "V1.0";
    // Any number other than 0 selects workstation mode, not just 1.
    QTest::newRow("RunAt -1") << QByteArray("RunAt = -1\n") << true << "V1.0";
  }
  void launcherSettings() {
    QFETCH(QByteArray, file);
    QFETCH(bool, workstation);
    QFETCH(QString, version);
    // VersionText is a global that still holds the previous row's text. Emptied first, it shows
    // that a load without a file leaves it alone.
    VersionText.clear();
    QVERIFY(!LoadLauncherSettings());
    QVERIFY(VersionText.isEmpty());
    QVERIFY(WriteFile(QString::fromLatin1(kLauncherSettingsFile), file));
    QCOMPARE(LoadLauncherSettings(), workstation);
    QCOMPARE(VersionText, version);
  }

  void currentUserIsSavedInTheSavedForm() {
    QCOMPARE(ReadCurrentUser(), QString());
    SaveCurrentUser(QStringLiteral("first"));  // no file: created with the one entry
    QCOMPARE(ReadCurrentUser(), QStringLiteral("first"));
    QVERIFY(WriteFile(QString::fromLatin1(kLauncherSettingsFile),
                      "# launcher\nVersion = V1.0\n\n  # note = x\nRunAt = 1\nCurrentUser = old\n"));
    SaveCurrentUser(QString::fromUtf8("分析员"));
    QFile f(QString::fromLatin1(kLauncherSettingsFile));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Saving rewrites the file from the table: the comment and the empty line are lost, and the
    // entries come out in byte order. The indented "# note = x" is an entry whose key ends at the
    // first blank, hence "# = x". The user name is stored in the local 8-bit encoding, not as
    // UTF-16 or fixed UTF-8.
    QCOMPARE(f.readAll(), "# = x\nCurrentUser = " + TextCodec::ToLocal8(QString::fromUtf8("分析员")) +
                              "\nRunAt = 1\nVersion = V1.0\n");
    QCOMPARE(ReadCurrentUser(), QString::fromUtf8("分析员"));
  }

  void languageFiles() {
    // The name holds the locale id as four hex digits: 2052 is 0x0804 and 1033 is 0x0409. 1028
    // (0x0404) has no file of its own and gets the 0409 one.
    QCOMPARE(LanguageFileName(2052), QStringLiteral("Dorvi.0804.lang"));
    QCOMPARE(LanguageFileName(1033), QStringLiteral("Dorvi.0409.lang"));
    QCOMPARE(LanguageFileName(1028), QStringLiteral("Dorvi.0409.lang"));
    QVERIFY(!LoadLanguage(1033));
    QVERIFY(WriteFile(QStringLiteral("Dorvi.0409.lang"), "lang01 = Warning\r\nuia05 = Cancel\r\n"));
    QVERIFY(LoadLanguage(1033));
    QCOMPARE(LangText("uia05"), QStringLiteral("Cancel"));
    // A key without a text yields the word NULL, which stagedFiles() relies on to find gaps.
    QCOMPARE(LangText("uia04"), QStringLiteral("NULL"));

    // ShowWarning() is not handed the presenter, so it must exist before the call to receive the
    // message. The caption is the lang01 text loaded above.
    ScriptedPresenter presenter;
    ShowWarning(QStringLiteral("careful"));
    QCOMPARE(presenter.Messages().size(), 1);
    QCOMPARE(presenter.Messages()[0].text, QStringLiteral("careful"));
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("Warning"));
    QCOMPARE(presenter.Messages()[0].style, unsigned(MB_OK | MB_ICONWARNING));
  }

  // The staged tree carries both language files with a text for every key,
  // and the settings file in workstation mode.
  void stagedFiles() {
    const QDir stage(QStringLiteral(QELTO_STAGE_DIR));
    // 1033 comes last on purpose: its texts are still loaded when uia04 is compared after the
    // loop.
    for (int locale : {2052, 1033}) {
      QDir::setCurrent(stage.path());
      QVERIFY2(LoadLanguage(locale), qPrintable(LanguageFileName(locale)));
      for (const QString& key : kLanguageKeys)
        QVERIFY2(LangText(key.toLatin1().constData()) != QLatin1String("NULL"),
                 qPrintable(LanguageFileName(locale) + QLatin1Char(' ') + key));
    }
    QCOMPARE(LangText("uia04"), QStringLiteral("OK (&O)"));
    QVERIFY(LoadLanguage(2052));
    QCOMPARE(LangText("uia01"), QString::fromUtf8("用户名称"));
    // This reads the staged settings file, so it has to run before the current folder is switched
    // back.
    QVERIFY(LoadLauncherSettings());
    QDir::setCurrent(dir_.path());
  }

 private:
  // One folder serves all tests and is deleted with this object; files other than the settings
  // file stay in it from row to row.
  QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestConfigMgr)
#include "tst_ConfigMgr.moc"
