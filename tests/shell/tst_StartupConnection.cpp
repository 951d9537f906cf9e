// The first tick's connection and configuration against the simulator
// (the instrument generation and its controls, the cooling start) and the
// reconnect timer after a lost link.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIODevice>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "core/WorkstationLifecycle.h"
#include "foundation/MessageTable.h"
#include "foundation/TextCodec.h"
#include "core/WindowRoutines.h"
#include "link/GasFlowApply.h"
#include "link/Instrument.h"
#include "link/LinkFixture.h"
#include "report/TKVReportForm.h"
#include "setup/TSetupForm.h"
#include "shell/InstrumentCommands.h"
#include "setup/TSpinEdit.h"
#include "shell/MainFormFixture.h"
#include "shell/StartupSession.h"
#include "shell/StartupConnection.h"
#include "shell/TKeepAliveThread.h"
#include "support/ProgramClock.h"
#include "support/ScriptedPresenter.h"
#include "support/LinkTestAccess.h"

using startup::Shown;

class tst_StartupConnection : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { Clock::SetTimeScale(1.0); }

  void generationsAndControls_data() {
    // The simulator's model; "silent": the serial read gets no reply,
    // "refused": its reply has a failure status.
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<int>("generation");
    QTest::newRow("1700") << "1700" << true << false << 1;
    QTest::newRow("1705") << "1705" << true << false << 2;
    QTest::newRow("1710") << "1710" << true << false << 1;
    QTest::newRow("serial read fails, no marker") << "silent" << true << false << 1;
    QTest::newRow("serial read refused, marker") << "refused" << true << true << 3;
    QTest::newRow("offline, marker") << "" << false << true << 3;
    QTest::newRow("offline, no marker") << "" << false << false << 1;
  }
  void generationsAndControls() {
    QFETCH(QString, model);
    QFETCH(bool, online);
    QFETCH(bool, marker);
    QFETCH(int, generation);
    QStringList args{QStringLiteral("--no-stream")};
    if (model == QLatin1String("silent"))
      args << QStringLiteral("--silent=39");
    else if (model == QLatin1String("refused"))
      args << QStringLiteral("--status=39:18");
    else if (!model.isEmpty())
      args << QStringLiteral("--model=") + model;
    startup::SimSession s(args, marker);
    s.connectOnDialog = online;
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).InstrumentGeneration = 2;  // something else before

    s.S().ConnectAndConfigure(true);

    QCOMPARE(s.connectDialogs, 1);
    QCOMPARE(int(s.W().GetInstrument().Status().InstrumentGeneration.load()), generation);
    TMainForm& w = s.W();
    const bool kv3 = generation == 3;
    QCOMPARE(Shown(Parts(w).CoolingToolButton), !kv3);
    QCOMPARE(Shown(Parts(w).StirToolButton), !kv3);
    QCOMPARE(Shown(Parts(w).Panel2), !kv3);
    QCOMPARE(Shown(Parts(w).WashBtn), kv3);
    // The start and its connection build neither the standards nor the
    // sample tab of the setup page; the sample tab built now has the scan
    // button of the generation.
    QVERIFY(!Parts(w).SetupForm->StandardsTabBuilt());
    QVERIFY(!Parts(w).SetupForm->SamplesTabBuilt());
    QCOMPARE(Shown(Parts(w).SetupForm->MeasureSettingsTab().KV3GroupBox), kv3);
    QCOMPARE(Shown(Parts(w).SetupForm->SamplesTab().ScanButton), generation == 1);
    QCOMPARE(Shown(Parts(s.W()).KVReportForm->UploadResultBtn), generation == 1);

    const QString log = s.Log();
    QCOMPARE(log.contains(QLatin1String("Change KV3 Mode...")), kv3);
    QCOMPARE(log.contains(QLatin1String("Change KV5/7 Mode...")), !kv3);
    QCOMPARE(log.contains(QLatin1String("Connect Success ...")), online);
    QCOMPARE(s.initDialogs, online ? 1 : 0);
    if (online) {
      QVERIFY(s.initPausedKeepAlive);
      QCOMPARE(s.W().GetMeasurement().KeepAlivePaused.load(), uint8_t(0));
      // Ignite off, heater, stirrer and 400 V read, in this order.
      QTRY_VERIFY(s.Sim().CountReceived(36) >= 1);
      QStringList commands;
      for (const QString& f : s.Sim().Received()) commands << f.mid(6, 2);
      const QStringList wanted{"27", "11", "2D", "93", "24"};
      int at = 0;
      for (const QString& c : commands)
        if (at < wanted.size() && c == wanted[at]) ++at;
      QCOMPARE(at, wanted.size());
      QCOMPARE(Parts(w).FireBtn->text(), QStringLiteral("Ignite"));
      QCOMPARE(Parts(w).HeatBtn->text(), QStringLiteral("Heater On"));
      QCOMPARE(Parts(w).SetupForm->InstrumentSettingsTab().HVEdit->text(), QStringLiteral("280"));
    }
  }

  void coolingFailureEndsTheConfiguration() {
    startup::SimSession s({QStringLiteral("--no-stream"), QStringLiteral("--status=114:5")});
    QVERIFY(s.Connect());
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).InstrumentStatus.FlowPathPresent = 1;
    s.S().ConnectAndConfigure(false);
    QCOMPARE(s.Presenter().Texts(), QStringList{QStringLiteral("Peltier start command failed")});
    QCOMPARE(s.Presenter().Messages().first().caption, QStringLiteral("Error"));
    QCOMPARE(s.Presenter().Messages().first().style, unsigned(MB_OK | MB_ICONERROR));
    QTRY_COMPARE(s.Sim().CountReceived(114), 1);
    QCOMPARE(s.Sim().CountReceived(147), 0);  // the stirrer is not read
  }

  void lostLinkReconnects_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes reconnects") << int(IDYES);
    QTest::newRow("No ends the program") << int(IDNO);
  }
  void lostLinkReconnects() {
    QFETCH(int, answer);
    startup::SimSession s;
    s.Link().WatchSilence();  // the watchdog finds the lost instrument
    QVERIFY(s.Connect());
    // A link check switches the watchdog on.
    QVERIFY(LinkTestAccess::Commands(s.Link().Link()).CheckLink(2) == 0 && LinkTestAccess::WaitReply(s.Link().Link(), 2) == 0);
    QVERIFY(LinkTestAccess::LinkMonitoring(s.W().GetInstrument().Thread()).load());
    Parts(s.W()).SetupForm->ChangedMarks.fill(0);
    s.Presenter().QueueAnswer(answer);
    s.connectOnDialog = false;
    s.Sim().Stop();  // the instrument goes away

    QVERIFY(ProgramClock::WaitFor([&] { return s.Presenter().Texts() == QStringList{MessageText(57)}; }));
    QTRY_VERIFY(Parts(s.W()).AutoConnetTimer->isActive());
    QVERIFY(!LinkTestAccess::Connected(s.Link().Link()));
    // The timer fires a second later.
    QTRY_VERIFY_WITH_TIMEOUT(!Parts(s.W()).AutoConnetTimer->isActive(), 30000);
    if (answer == IDYES) {
      QTRY_COMPARE(s.connectDialogs, 1);
      for (uint8_t mark : Parts(s.W()).SetupForm->ChangedMarks) QCOMPARE(mark, uint8_t(1));
      QVERIFY(s.exitCodes.isEmpty());
    } else {
      QCOMPARE(s.exitCodes, QList<int>{-1});
      QCOMPARE(s.connectDialogs, 0);
      QVERIFY(s.Log().contains(QStringLiteral("***********************脱机退出************************")));
    }
  }

  // A connect that kept the measured rows left the run's method unconfirmed:
  // the configuration after it sends the method (lamp currents, furnace and
  // high voltage, volumes) without the Apply question.  Taken, Start may
  // measure again; refused (the lamp currents' reply fails), a box says so
  // and the method stays unconfirmed.
  void keptRunGetsItsMethodAgain_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("taken") << false;
    QTest::newRow("lamp currents refused") << true;
  }
  void keptRunGetsItsMethodAgain() {
    QFETCH(bool, refused);
    startup::SimSession s;
    QVERIFY(s.Connect());
    Instrument& instrument = s.W().GetInstrument();
    instrument.SetRunMethodUnconfirmed(true);
    if (refused) QVERIFY(s.Sim().Control(QStringLiteral("status 2:5")));
    s.S().ConnectAndConfigure(false);
    const QStringList shown = s.Presenter().Texts();
    QVERIFY2(shown.filter(QStringLiteral("Apply the new settings?")).isEmpty(), qPrintable(shown.join(u'\n')));
    const bool told = !shown.filter(QStringLiteral("did not take the method")).isEmpty();
    QCOMPARE(told, refused);
    QCOMPARE(instrument.RunMethodUnconfirmed(), refused);
    QTRY_VERIFY(s.Sim().CountReceived(2) >= 1);
    if (!refused)
      for (int command : {3, 99}) QVERIFY2(s.Sim().CountReceived(command) >= 1, qPrintable(QString::number(command)));
  }

 private:
};

QTEST_MAIN(tst_StartupConnection)
#include "tst_StartupConnection.moc"
