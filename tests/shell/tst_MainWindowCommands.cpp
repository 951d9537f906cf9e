// The commands on the real main window: the items they add and bind, the
// tool buttons and menu items reaching their commands, the Exit item, and
// close requests made while the power-off cleaning runs.
#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QSlider>
#include <QCoreApplication>
#include <QLocale>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>

#include "../support/ScriptedPresenter.h"
#include "MainFormFixture.h"
#include "core/Method.h"
#include "link/Instrument.h"
#include "link/LinkFixture.h"
#include "shell/MainWindowCommands.h"
#include "widgets/ModalDialogs.h"
#include "shell/TLoginForm.h"
#include "shell/StartupConnection.h"
#include "setup/TSetupForm.h"
#include "setup/TSetupInstrumentTab.h"
#include "setup/TSetupMeasureTab.h"
#include "setup/TSpinEdit.h"
#include "speciation/TSaParamForm.h"
#include "support/LinkTestAccess.h"

namespace {
MainWindowCommands& CommandsOf(TMainForm& window) {
  auto* commands = window.findChild<MainWindowCommands*>();
  if (commands) return *commands;
  MainFormTestAccess parts = Parts(window);
  return *new MainWindowCommands(window, parts.Switches, parts.Pages, parts.TestTimer);
}
}  // namespace

class TestMainWindowCommands : public QObject {
  Q_OBJECT
 private slots:
  void itemsAreAddedOnceAndBound() {
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    MainWindowCommands& commands = CommandsOf(window);
    const char* names[] = {"ExitItem", "PrinterSetupItem", "PumpEmptyItem", "PumpRunItem", "PumpStopItem",
                           "OpenCleanItem", "FlowExhaustItem", "PowerOffCleanItem", "menuTestMode", "FireItem",
                           "OffFireItem", "N14", "N15", "ReplaceLiqItem", "ValveControlItem", "CommSetupItem",
                           "ManageItem", "ASCInitItem1", "ViewlogItem", "AddlogItem", "ASCDebug", "SaMethodItem",
                           "SaSampleItem", "AboutItem"};
    for (const char* name : names) {
      QVERIFY2(commands.Item(name), name);
      QCOMPARE(window.findChildren<QAction*>(QString::fromLatin1(name)).size(), 1);
    }
    for (const char* hidden : {"PumpEmptyItem", "PumpRunItem", "PumpStopItem", "PowerOffCleanItem", "menuTestMode",
                               "ValveControlItem", "SaMethodItem", "SaSampleItem"})
      QVERIFY2(!commands.Item(hidden)->isVisible(), hidden);
    QVERIFY(!commands.Item("OffFireItem")->isEnabled());
    QCOMPARE(commands.Item("ExitItem")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));

    // Offline, the ignite button and its menu item reach the ignite command.
    QVERIFY(!fixture.GetInstrument().Connected());
    ScriptedPresenter presenter;
    Parts(window).FireBtn->trigger();
    commands.Item("FireItem")->trigger();
    QCOMPARE(presenter.Texts(), QStringList(2, QStringLiteral("Send the ignition command failed!")));
    QCOMPARE(Parts(window).FireBtn->text(), QStringLiteral("Ignite"));

    // The about item shows a fresh about box.
    int shown = 0;
    SetModalRunner([&](QDialog& dialog) {
      if (qobject_cast<TLoginForm*>(&dialog)) ++shown;
      return int(QDialog::Rejected);
    });
    commands.Item("AboutItem")->trigger();
    SetModalRunner({});
    QCOMPARE(shown, 1);
  }

  // "Method Setting(&N)" (F10) is shown while the speciation accessory
  // answers its link check, and opens the one speciation dialog.
  void speciationItemFollowsTheAccessory() {
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    MainWindowCommands& commands = CommandsOf(window);
    QAction* item = commands.Item("SaMethodItem");
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F10));
    Parts(window).StartupConnection->ShowSpeciationItem();
    QVERIFY(!item->isVisible());  // offline

    LinkFixture link(0.05, {QStringLiteral("--no-stream")}, &fixture.GetInstrument());
    QVERIFY(link.Start());
    Parts(window).StartupConnection->ShowSpeciationItem();
    QVERIFY(item->isVisible());
    QVERIFY(Parts(fixture.Window()).SaParamForm);
    QDialog* shown = nullptr;
    SetModalRunner([&](QDialog& dialog) {
      shown = &dialog;
      return int(QDialog::Rejected);
    });
    item->trigger();
    SetModalRunner({});
    QCOMPARE(shown, static_cast<QDialog*>(Parts(fixture.Window()).SaParamForm));
    QCOMPARE(shown->windowTitle(), QStringLiteral("Param Setting"));

    QVERIFY(link.Control("silent 40/29"));
    Parts(window).StartupConnection->ShowSpeciationItem();
    QVERIFY(!item->isVisible());
  }

  // What the speciation dialog stored, the open setup page shows: its own
  // Apply then sends the dialog's carrier flow, never the one it replaced.
  void setupPageFollowsTheSpeciationSettings() {
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    LinkFixture link(0.05, {QStringLiteral("--no-stream")}, &fixture.GetInstrument());
    QVERIFY(link.Start());
    Parts(window).StartupConnection->ShowSpeciationItem();
    QAction* item = CommandsOf(window).Item("SaMethodItem");
    QVERIFY(item->isVisible());
    TSetupForm* setup = Parts(window).SetupForm;
    QVERIFY(setup);
    setup->InstrumentSettingsTab().GasEdit->setText(QStringLiteral("300"));
    SetModalRunner([&](QDialog& dialog) {
      auto* form = qobject_cast<TSaParamForm*>(&dialog);
      if (!form) return int(QDialog::Rejected);
      form->setResult(-1);
      form->CarrierGasEdit->setText(QStringLiteral("400"));
      form->HVEdit->setText(QStringLiteral("320"));
      form->A_LCEdit->setText(QStringLiteral("55"));
      form->ReadTimeEdit->setText(QStringLiteral("2"));
      form->ThirdElementBar->setValue(3);  // lamp C stopped at once
      form->OkBtn->click();
      return form->result();
    });
    item->trigger();
    SetModalRunner({});
    QCOMPARE(fixture.GetMethod().SamplingParams.GasAmt, uint16_t(400));
    QCOMPARE(setup->InstrumentSettingsTab().GasEdit->text(), QStringLiteral("400"));
    QCOMPARE(setup->InstrumentSettingsTab().HVEdit->text(), QStringLiteral("320"));
    QCOMPARE(setup->InstrumentSettingsTab().A_LCEdit->text(), QStringLiteral("55"));
    QCOMPARE(setup->MeasureSettingsTab().ReadTimeEdit->text(), QStringLiteral("123"));
    QCOMPARE(setup->InstrumentSettingsTab().ThirdElementBar->value(), 3);
    // A bar moved on the setup page keeps the state the dialog set for C.
    setup->InstrumentSettingsTab().FirstElementBar->setValue(2);
    QCOMPARE(fixture.GetMeasurement().LampStates[2], uint16_t(3));

    // The setup page's gas step of its Apply.
    link.ClearFrames();
    QVERIFY(setup->InstrumentSettingsTab().ApplyGasFlows());
    const QList<QList<int>> gas = link.Frames(1);
    QVERIFY(!gas.isEmpty());
    QCOMPARE(SimInstrument::Data(gas.last()).mid(0, 2), (QList<int>{1, 144}));  // 400
    QCOMPARE(fixture.GetMethod().SamplingParams.GasAmt, uint16_t(400));
  }

  void exitItemAsksFirst() {
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    window.show();
    MainWindowCommands& commands = CommandsOf(window);
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDCANCEL);
    commands.Item("ExitItem")->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Exit Corvane system or not?")});
    // Not connected; generation 3 asks no cleaning.
    LinkTestAccess::WritableStatus(fixture.GetInstrument()).InstrumentGeneration = 3;
    presenter.QueueAnswer(IDOK);
    commands.Item("ExitItem")->trigger();
    QVERIFY(!window.isVisible());
  }

  void closeDuringCleaningIsIgnored() {
    // The instrument reports an auto sampler, so the setup page chooses
    // automatic sampling and the cleaning resets the needle.
    MainFormFixture fixture(
        false, QStringLiteral("000000000"), QLocale(QLocale::English, QLocale::UnitedStates),
        [](Instrument& instrument, Method&) { LinkTestAccess::WritableStatus(instrument).InstrumentStatus.InjectorSensorsPresent = 1; });
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    window.show();
    LinkFixture link(0.04, {QStringLiteral("--no-stream")}, &fixture.GetInstrument());
    QVERIFY(link.Start());
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);   // exit
    presenter.QueueAnswer(IDYES);  // wash

    // While the cleaning runs the user keeps closing the window.
    int attempts = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
      ++attempts;
      window.close();
      QCoreApplication::postEvent(&window, new QCloseEvent());
    });
    QTimer::singleShot(0, [&] { again.start(5); });
    const bool closed = window.close();
    again.stop();

    QVERIFY(closed);
    QVERIFY(!window.isVisible());
    QVERIFY(attempts > 0);
    QCOMPARE(presenter.Messages().size(), 2);
    // One stop and one cleaning of twelve commands with its three needle
    // resets, no more: the close requests still queued are handled first,
    // and every frame written until then is counted (AllFrames waits for
    // the simulator's answer to a control line sent after them).
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    int needle = 0, other = 0;
    for (const QList<int>& frame : link.AllFrames()) (frame[2] == 0x53 ? needle : other)++;
    QCOMPARE(std::make_pair(needle, other), std::make_pair(3, 13));
    QCOMPARE(presenter.Messages().size(), 2);
  }
};

QTEST_MAIN(TestMainWindowCommands)
#include "tst_MainWindowCommands.moc"
