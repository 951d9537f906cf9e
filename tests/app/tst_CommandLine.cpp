// The command line applied in-process: rights digits, user, launcher path
// and debug switch.
#include <QStringLiteral>
#include <QTest>

#include <optional>

#include "core/Method.h"
#include "core/Session.h"
#include "shell/WorkstationEntry.h"

Q_DECLARE_METATYPE(CommandLineResult)

class tst_CommandLine : public QObject {
  Q_OBJECT

 private:
  std::optional<Method> method_;
  std::optional<Session> session_;

 private slots:
  void init() {
    method_.emplace();
    session_.emplace();
    method_->SystemParams.LastUser = QStringLiteral("from settings");
  }
  void cleanup() {
    session_.reset();
    method_.reset();
  }

  void rights_data() {
    QTest::addColumn<QString>("rights");
    QTest::addColumn<CommandLineResult>("result");
    QTest::addColumn<uint>("mask");
    using R = CommandLineResult;
    QTest::newRow("nine zeros") << "000000000" << R::Accepted << 0x1FFu;
    QTest::newRow("single zero") << "0" << R::Accepted << 0x1u;
    QTest::newRow("launcher denies 4 and 8") << "000010001" << R::Accepted << 0x0EFu;
    QTest::newRow("32 zeros") << QString(32, u'0') << R::Accepted << 0xFFFFFFFFu;
    QTest::newRow("beyond 32 ignored") << QString(32, u'0') + "1111" << R::Accepted << 0xFFFFFFFFu;
    QTest::newRow("right 0 denied") << "100000000" << R::NoRunRight << 0x1FEu;
    QTest::newRow("empty") << "" << R::NoRunRight << 0x0u;
    QTest::newRow("blank is a denial") << " 00" << R::NoRunRight << 0x6u;
  }
  void rights() {
    QFETCH(QString, rights);
    QFETCH(CommandLineResult, result);
    QFETCH(uint, mask);
    QCOMPARE(ApplyCommandLine(*method_, *session_, {QStringLiteral("analyst"), rights, QStringLiteral("/opt/Dorvi")}),
             result);
    QCOMPARE(session_->CurrentUserInfo.Rights, mask);
    QVERIFY(!session_->CurrentUserInfo.HasRight(-1));
    QCOMPARE(session_->CurrentUserInfo.GetName(), QStringLiteral("analyst"));
    QCOMPARE(method_->SystemParams.LastUser, QStringLiteral("analyst"));
    QCOMPARE(session_->LauncherPath, QStringLiteral("/opt/Dorvi"));
  }

  void argumentCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("3") << 3 << true;
    QTest::newRow("4") << 4 << true;
    QTest::newRow("5") << 5 << false;
  }
  void argumentCount() {
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QStringList arguments{"analyst", "000000000", "/opt/Dorvi", "-d", "more"};
    arguments = arguments.mid(0, count);
    const CommandLineResult result = ApplyCommandLine(*method_, *session_, arguments);
    QCOMPARE(result == CommandLineResult::Accepted, accepted);
    if (!accepted) {
      // A refused count changes nothing.
      QCOMPARE(session_->CurrentUserInfo.Rights, 0u);
      QCOMPARE(method_->SystemParams.LastUser, QStringLiteral("from settings"));
    }
  }

  void debugSwitch_data() {
    QTest::addColumn<QString>("fourth");
    QTest::addColumn<bool>("debug");
    QTest::newRow("-d") << "-d" << true;
    QTest::newRow("-D") << "-D" << true;
    QTest::newRow("-debug") << "-debug" << false;
    QTest::newRow("d") << "d" << false;
  }
  void debugSwitch() {
    QFETCH(QString, fourth);
    QFETCH(bool, debug);
    QCOMPARE(ApplyCommandLine(*method_, *session_, {"analyst", "000000000", "/opt/Dorvi", fourth}),
             CommandLineResult::Accepted);
    QCOMPARE(session_->IsDebugMode(), debug);
  }

  void debugSwitchNotReadWithoutRunRight() {
    QCOMPARE(ApplyCommandLine(*method_, *session_, {"analyst", "1", "/opt/Dorvi", "-d"}), CommandLineResult::NoRunRight);
    QVERIFY(!session_->IsDebugMode());
  }
};

QTEST_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
