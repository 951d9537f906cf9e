// Every way the measured rows can be emptied or replaced, each over a
// measured run with its emergency copy: the rows, their channels and the
// copy stay unless the analyst answered a question that drops them on that
// very path.  The list of paths is kept in docs/developing.md ("Paths that
// empty the measured rows"); a new path gets a row here.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QStringLiteral>
#include <QTest>

#include "core/EmergencyFileWriter.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/SampleRecords.h"
#include "foundation/MessageTable.h"
#include "link/InstrumentConnect.h"
#include "setup/TSetupForm.h"
#include "shell/DataFileCommands.h"
#include "shell/MainFormFixture.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "support/ReplyFloor.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr double kRowPathScale = 0.05;

enum class RowPath {
  Connect,
  Reconnect,
  CommPort,
  New,
  Open,
  OpenUrgency,
  LoadMethod,
  LampChange,
  RealTime,
  Exit,
};

// One measured carrier blank and one measured standard.
void MeasuredRun(Measurement& m) {
  SAMPLE_PARAMS blank;
  blank.Measured = 1;
  m.StdBlankList.Add(blank);
  if (m.StdList.Count() == 0) m.StdList.Add(SAMPLE_PARAMS());
  m.StdList.GetItems(0)->Measured = 1;
  m.StdList.GetItems(0)->IF[0] = 12.5f;
}

bool RunKept(const Measurement& m) {
  return m.StdBlankList.Count() == 1 && m.StdBlankList.GetItems(0)->Measured && m.StdList.Count() > 0 &&
         m.StdList.GetItems(0)->Measured && m.StdList.GetItems(0)->IF[0] == 12.5f;
}

}  // namespace

Q_DECLARE_METATYPE(RowPath)

class tst_RowClearingPaths : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetModalRunner({}); }

  void measuredRowsStayUnlessDropped_data() {
    QTest::addColumn<RowPath>("path");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("simControl");  // before the path: what the instrument now reports
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("told");  // the channels' difference was shown

    // A connect asks nothing: the No is for a question that would offer to
    // drop the rows (as the unsaved-results question did after a connect).
    const QList<int> no{IDNO};
    QTest::newRow("connect") << RowPath::Connect << no << QString() << false << false;
    QTest::newRow("connect, other channels") << RowPath::Connect << no << QStringLiteral("lamp 3:0") << false << true;
    QTest::newRow("reconnect") << RowPath::Reconnect << no << QString() << false << false;
    QTest::newRow("reconnect, other element") << RowPath::Reconnect << no << QStringLiteral("lamp 2:4") << false
                                              << true;
    // The port dialog is cancelled (below): the rows stay whatever the answer.
    QTest::newRow("Comm., No, port dialog cancelled") << RowPath::CommPort << QList<int>{IDNO} << QString() << false
                                                      << false;
    QTest::newRow("Comm., Cancel") << RowPath::CommPort << QList<int>{IDCANCEL} << QString() << false << false;
    QTest::newRow("Comm., Yes, save cancelled") << RowPath::CommPort << QList<int>{IDYES} << QString() << false << false;
    QTest::newRow("New, Cancel") << RowPath::New << QList<int>{IDCANCEL} << QString() << false << false;
    QTest::newRow("New, OK, Cancel") << RowPath::New << QList<int>{IDOK, IDCANCEL} << QString() << false << false;
    QTest::newRow("New, OK, No") << RowPath::New << QList<int>{IDOK, IDNO} << QString() << true << false;
    QTest::newRow("Open, Cancel") << RowPath::Open << QList<int>{IDCANCEL} << QString() << false << false;
    QTest::newRow("open urgency, Cancel") << RowPath::OpenUrgency << QList<int>{IDCANCEL} << QString() << false
                                          << false;
    QTest::newRow("loading method, Cancel") << RowPath::LoadMethod << QList<int>{IDCANCEL} << QString() << false
                                            << false;
    QTest::newRow("lamp change, Cancel") << RowPath::LampChange << QList<int>{IDOK, IDYES, IDCANCEL}
                                         << QStringLiteral("lamp 3:0") << false << false;
    QTest::newRow("lamp change, No") << RowPath::LampChange << QList<int>{IDOK, IDYES, IDNO}
                                     << QStringLiteral("lamp 3:0") << true << false;
    QTest::newRow("real time, Cancel") << RowPath::RealTime << QList<int>{IDNO, IDCANCEL} << QString() << false
                                       << false;
    QTest::newRow("exit, Cancel") << RowPath::Exit << QList<int>{IDCANCEL} << QString() << false << false;
    QTest::newRow("exit, OK, Cancel") << RowPath::Exit << QList<int>{IDOK, IDCANCEL} << QString() << false << false;
  }
  void measuredRowsStayUnlessDropped() {
    QFETCH(RowPath, path);
    QFETCH(QList<int>, answers);
    QFETCH(QString, simControl);
    QFETCH(bool, dropped);
    QFETCH(bool, told);
    // Every command of these paths is answered: a reply a crowded machine
    // delivers late is still awaited, so a connect never fails on load (and
    // SimInstrument keeps the watchdog quiet on its silent simulator).
    const ReplyFloor patient(10000);

    ScriptedPresenter presenter;
    MainFormFixture f;
    TMainForm& window = f.Window();
    Parts(window).TestTimer->stop();
    Method& method = f.GetMethod();
    Measurement& measurement = f.GetMeasurement();
    SimInstrument sim(kRowPathScale, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &f.GetInstrument());
    QVERIFY(sim.Start());
    method.SystemParams.Port = QStringLiteral("COM3");
    // The run's channels are the instrument's, found at a connect before
    // anything was measured.
    QVERIFY(ConnectInstrument(f.GetInstrument(), method, measurement, true));
    const CHANNEL_PARAMS runChannels = method.ChannelParams;
    Parts(window).SampleBtn->trigger();
    QVERIFY(Parts(window).SampleForm);

    MeasuredRun(measurement);
    EmergencyFileWriter& copy = window.SampleEmergencyFile();
    const QString copyPath = f.Folder() + QStringLiteral("/QeltoTmp.tmp");
    copy.Start(copyPath);
    QVERIFY(copy.WriteNow());
    QVERIFY(QFile::exists(copyPath));
    presenter.Clear();

    if (!simControl.isEmpty()) QVERIFY(sim.Control(simControl));
    for (int answer : answers) presenter.QueueAnswer(answer);
    // Dialogs the paths open are closed at once (the port dialog).
    SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });

    // The commands as the analyst finds them on a connected window.
    measurement.LampChannelMask = 7;
    const auto press = [](QAction* action) {
      QVERIFY(action);
      action->setEnabled(true);
      action->trigger();
    };
    switch (path) {
      case RowPath::Connect:
        QVERIFY(ConnectInstrument(f.GetInstrument(), method, measurement, true));
        break;
      case RowPath::Reconnect:
        QVERIFY(ReconnectInstrument(f.GetInstrument(), method, measurement, true));
        break;
      case RowPath::CommPort:
        press(Parts(window).CommBtn);
        break;
      case RowPath::New:
        press(Parts(window).NewBtn);
        break;
      case RowPath::Open:
        press(Parts(window).OpenBtn);
        break;
      case RowPath::OpenUrgency:
        press(window.findChild<QAction*>(QStringLiteral("OpenUrgItem")));
        break;
      case RowPath::LoadMethod: {
        const QString methodPath = f.Folder() + QStringLiteral("/run.met");
        presenter.QueueSaveFile(methodPath);
        press(window.findChild<QAction*>(QStringLiteral("SaveMethodItem")));
        QVERIFY(QFile::exists(methodPath));
        presenter.QueueOpenFile(methodPath);
        press(window.findChild<QAction*>(QStringLiteral("OpenMethodItem")));
        break;
      }
      case RowPath::LampChange:
        press(Parts(window).TurnLampBtn);
        press(Parts(window).TurnLampBtn);
        break;
      case RowPath::RealTime:
        press(window.findChild<QAction*>(QStringLiteral("RealTimeItem")));
        break;
      case RowPath::Exit:
        QVERIFY(!window.close());
        break;
    }

    const QStringList shown = presenter.Texts();
    QCOMPARE(!shown.filter(QStringLiteral("now reports the channels")).isEmpty(), told);
    // A connect asks nothing, the port change its one question.
    if (path == RowPath::Connect || path == RowPath::Reconnect || path == RowPath::CommPort)
      QVERIFY2(shown.filter(MessageText(28)).isEmpty(), qPrintable(shown.join(u'\n')));
    if (dropped) {
      QCOMPARE(measurement.StdBlankList.Count(), 0);
      QTRY_VERIFY(!QFile::exists(copyPath));
    } else {
      QVERIFY2(RunKept(measurement), qPrintable(shown.join(u'\n')));
      QCOMPARE(method.ChannelParams, runChannels);
      QCoreApplication::processEvents();
      QVERIFY(QFile::exists(copyPath));
      // The copy still holds the rows: rewritten now, it is as large.
      const qint64 before = QFileInfo(copyPath).size();
      QVERIFY(copy.WriteNow());
      QCOMPARE(QFileInfo(copyPath).size(), before);
    }
    copy.Stop();
    sim.Shutdown();
  }

  // Channels a connect held back over measured rows: Start and Auto measure
  // nothing into the kept rows, and a new measurement that goes ahead takes
  // them.
  void heldBackChannelsTakenByNew() {
    const ReplyFloor patient(10000);
    ScriptedPresenter presenter;
    MainFormFixture f;
    Parts(f.Window()).TestTimer->stop();
    Method& method = f.GetMethod();
    SimInstrument sim(kRowPathScale, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &f.GetInstrument());
    QVERIFY(sim.Start());
    method.SystemParams.Port = QStringLiteral("COM3");
    QVERIFY(ConnectInstrument(f.GetInstrument(), method, f.GetMeasurement(), true));
    QCOMPARE(int(method.ChannelParams.ChannelConfig), 6);
    MeasuredRun(f.GetMeasurement());
    QVERIFY(sim.Control(QStringLiteral("lamp 3:0")));
    QVERIFY(ReconnectInstrument(f.GetInstrument(), method, f.GetMeasurement(), true));
    QCOMPARE(int(method.ChannelParams.ChannelConfig), 6);
    QCOMPARE(f.GetInstrument().Status().DetectedChannelMode.load(), 6);
    // Nothing more is measured into the kept rows meanwhile.
    f.GetMeasurement().LampChannelMask = 7;
    Parts(f.Window()).SampleBtn->trigger();
    presenter.Clear();
    Parts(f.Window()).PageCommands->StartItemClick();
    Parts(f.Window()).PageCommands->AutoStartBtnClick();
    QCOMPARE(presenter.Texts().filter(QStringLiteral("reports other channels than the measured rows")).size(), 2);
    QCOMPARE(int(f.GetMeasurement().Measuring.load()), 0);

    presenter.QueueAnswer(IDNO);
    QVERIFY(f.Window().NewMeasurement());
    QCOMPARE(int(method.ChannelParams.ChannelConfig), 3);
    QCOMPARE(f.GetInstrument().Status().DetectedChannelMode.load(), 3);
    QVERIFY(!f.GetInstrument().ReportedChannelsHeldBack());
    sim.Shutdown();
  }
};

QTEST_MAIN(tst_RowClearingPaths)
#include "tst_RowClearingPaths.moc"
