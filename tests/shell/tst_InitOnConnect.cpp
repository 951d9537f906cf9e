// End to end: the real main window with its own start-up hooks connects to
// the simulator; the connection runs the instrument initialisation dialog
// (answered through the modal runner), the setup page's defaults and its
// ApplyLampCurrents; the idle gas restore and the end of the interference
// test use the page's edits too.  A skipped dialog is not shown again on reconnection;
// after a completed run it is.
#include <QDir>
#include <QLatin1String>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStringLiteral>
#include <QTest>

#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "foundation/Presenter.h"
#include "measure/TSampleForm.h"
#include "service/TTestForm.h"
#include "setup/TASCInitForm.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "shell/MainFormFixture.h"
#include "shell/StartupConnection.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"
#include "support/LinkTestAccess.h"

namespace {

constexpr double kScale = 0.05;

QList<QList<int>> DataOf(SimInstrument& sim, int command) {
  QList<QList<int>> out;
  for (const QList<int>& f : sim.Frames(command)) out << SimInstrument::Data(f);
  return out;
}

}  // namespace

class tst_InitOnConnect : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetModalRunner({}); }

  void connectingRunsTheDialogAndSendsTheLampCurrents() {
    ScriptedPresenter presenter;
    MainFormFixture window;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(window.Folder());
    Parts(window.Window()).TestTimer->stop();
    SimInstrument sim(kScale, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &window.GetInstrument());
    LinkTestAccess::WritableStatus(window.GetInstrument()).InstrumentStatus.InjectorSensorsPresent = 1;

    // The window's own hooks, with the connect dialog replaced by the
    // connection itself and no keep-alive thread.
    StartupHooks hooks =
        DefaultStartupHooks(window.Window(), Parts(window.Window()).Pages, Parts(window.Window()).InitDialogActive);
    hooks.RunConnectDialog = [&] {
      if (!sim.Started()) QVERIFY(sim.Start());
    };
    hooks.MakeKeepAlive = {};
    Parts(window.Window()).StartupConnection->Hooks() = hooks;

    QStringList answers{QStringLiteral("start"), QStringLiteral("skip")};
    int dialogs = 0;
    bool keepAlivePaused = false;
    SetModalRunner([&](QDialog& dialog) {
      auto* init = qobject_cast<TASCInitForm*>(&dialog);
      if (!init) return int(QDialog::Rejected);
      ++dialogs;
      keepAlivePaused = window.GetMeasurement().KeepAlivePaused.load() != 0;
      if (answers.takeFirst() == QLatin1String("skip")) {
        presenter.QueueAnswer(IDYES);
        init->btnSkip->click();
        return init->result();
      }
      QSignalSpy finished(init, &QDialog::finished);
      init->btnStart->click();
      finished.wait(60000);
      return init->result();
    });

    Parts(window.Window()).StartupConnection->ConnectAndConfigure(true);
    QVERIFY(sim.Started());
    QCOMPARE(dialogs, 1);
    QVERIFY(keepAlivePaused);
    QCOMPARE(Parts(window.Window()).InitDialogActive, uint8_t(0));
    for (int command : {122, 179, 123}) QCOMPARE(sim.Frames(command).size(), 1);
    // The defaults, then the page's lamp currents.
    QCOMPARE(Parts(window.Window()).SetupForm->InstrumentSettingsTab().HVEdit->text(), QStringLiteral("280"));
    QCOMPARE(DataOf(sim, 2), QList<QList<int>>{(QList<int>{40, 40, 40, 40, 40, 40, 0, 0xFF})});
    QCOMPARE(Parts(window.Window()).SetupForm->ChangedMarks[TSetupForm::LampCurrentsFlag], uint8_t(0));

    // The idle gas restore sends what the page's edits hold.
    Parts(window.Window()).SetupForm->InstrumentSettingsTab().GasEdit->setText(QStringLiteral("350"));
    Parts(window.Window()).SetupForm->InstrumentSettingsTab().PBGasEdit->setText(QStringLiteral("650"));
    sim.ClearFrames();
    QVERIFY(Parts(window.Window()).StartupConnection->Hooks().ApplyGasFlows());
    QCOMPARE(DataOf(sim, 1).value(0).mid(0, 4), (QList<int>{1, 94, 2, 138}));

    // Closing the interference test window sends the page's currents again.
    Parts(window.Window()).TestForm->ShowTopmost();
    sim.ClearFrames();
    Parts(window.Window()).TestForm->close();
    QCOMPARE(DataOf(sim, 2).size(), 1);

    // The page reaches the main window's lamp panels through the seam.
    sim.ClearFrames();
    Parts(window.Window()).SetupForm->InstrumentSettingsTab().FirstElementBar->setValue(LampStopped);
    QVERIFY(Parts(window.Window()).LampA.Panel->isHidden());
    QCOMPARE(DataOf(sim, 2).value(0).mid(0, 2), (QList<int>{0, 0}));
    Parts(window.Window()).SetupForm->InstrumentSettingsTab().FirstElementBar->setValue(LampInUse);
    QVERIFY(!Parts(window.Window()).LampA.Panel->isHidden());

    // A reconnection after a completed run shows the dialog again (here it
    // is skipped); after the skip, reconnections do not.
    Parts(window.Window()).StartupConnection->ConnectAndConfigure(true);
    QCOMPARE(dialogs, 2);
    QCOMPARE(Parts(window.Window()).InitDialogActive, uint8_t(1));
    sim.ClearFrames();
    Parts(window.Window()).StartupConnection->ConnectAndConfigure(true);
    QCOMPARE(dialogs, 2);
    QVERIFY(sim.Frames(122).isEmpty());

    sim.Shutdown();
    QDir::setCurrent(previous);
  }

  // A connection ends with a new measurement: the setup page's channel
  // rows then follow the channels the instrument reported.
  void newMeasurementLaysOutTheChannelRows() {
    ScriptedPresenter presenter;
    MainFormFixture window;
    Parts(window.Window()).TestTimer->stop();
    LinkTestAccess::WritableStatus(window.GetInstrument()).DetectedChannelMode = 5;  // B and C
    QVERIFY(Parts(window.Window()).SampleForm->NewMeasurement());
    QVERIFY(Parts(window.Window()).SetupForm->InstrumentSettingsTab().FirstElementBar->isHidden());
    QVERIFY(!Parts(window.Window()).SetupForm->InstrumentSettingsTab().SecondElementBar->isHidden());
    QVERIFY(!Parts(window.Window()).SetupForm->InstrumentSettingsTab().ThirdElementBar->isHidden());
  }
};

QTEST_MAIN(tst_InitOnConnect)
#include "tst_InitOnConnect.moc"
