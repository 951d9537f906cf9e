// Page switching and the sixteen page-command slots: what each page binds,
// which controls follow the slots, the refusals that keep the user on the
// setup page's concentration tab, and the generic commands that do nothing
// while a measurement runs (Stop excepted).
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QStackedWidget>
#include <QStringLiteral>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "core/WindowRoutines.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "measure/TSampleForm.h"
#include "measure/TStdForm.h"
#include "setup/TSetupForm.h"
#include "shell/MainFormFixture.h"
#include "shell/NamedActions.h"
#include "shell/PageCommands.h"
#include "support/CategoryLog.h"
#include "support/ScriptedPresenter.h"

namespace {

using O = PageOperation;

// Every page operation records its calls.
class OperationRecorder {
 public:
  explicit OperationRecorder(PageServices& services) : services_(services) {
    for (int i = 0; i < int(O::Count); ++i) {
      const O op = O(i);
      SetPageOperation(services_, op, [this, op](QObject*) { calls << op; });
    }
  }
  ~OperationRecorder() {
    for (int i = 0; i < int(O::Count); ++i) SetPageOperation(services_, O(i), {});
  }
  QList<O> calls;

 private:
  PageServices& services_;
};

// The window with its page commands, every page operation recorded.
struct Fixture {
  Fixture() {
    window.GetMeasurement().LampChannelMask = 1;
    // The window's own page commands.
    commands = Parts(window.Window()).PageCommands;
  }
  void Show(int page) {
    recorder.calls.clear();
    commands->SelectPage(page);
  }
  QList<int> BoundSlots() const {
    QList<int> bound;
    for (int s = 0; s < PageSlotCount; ++s)
      if (commands->SlotBound(s)) bound << s;
    return bound;
  }
  // A connected link (no line behind it) on the window's fresh Instrument.
  void ConnectLink() { LinkTestAccess::SetConnected(window.GetInstrument().Link(), true); }

  ScriptedPresenter presenter;
  MainFormFixture window;
  OperationRecorder recorder{window.Window().PageCommandServices()};
  TPageCommands* commands = nullptr;
};

QStringList EnabledTools(const PageCommandControls& c) {
  QStringList on;
  const std::pair<const char*, QAction*> tools[] = {{"Start", c.StartBtn}, {"Auto", c.AutoStartBtn},
                                                    {"Recalc", c.ReCalBtn}, {"Stop", c.StopBtn},
                                                    {"Save", c.SaveBtn},   {"Open", c.OpenBtn},
                                                    {"Print", c.PrintBtn}};
  for (const auto& [name, a] : tools)
    if (a->isEnabled()) on << QString::fromLatin1(name);
  return on;
}

}  // namespace

class tst_PageCommands : public QObject {
  Q_OBJECT

 private slots:
  void slotTableOfEachPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("bound");
    QTest::addColumn<QList<O>>("operations");  // of the bound slots, in slot order
    QTest::addColumn<QList<O>>("runAtSwitch");
    QTest::addColumn<QStringList>("tools");
    QTest::newRow("instrument") << 0 << QList<int>{} << QList<O>{} << QList<O>{} << QStringList{};
    QTest::newRow("setup") << 1 << QList<int>{} << QList<O>{} << QList<O>{} << QStringList{};
    QTest::newRow("sample") << 2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
                            << QList<O>{O::SampleArrangeVertical, O::SampleTileWindows, O::SampleCascadeWindows,
                                        O::SampleRealTimeScan,    O::SampleStartMeasure, O::Nothing,
                                        O::Nothing,               O::Nothing,            O::Nothing,
                                        O::SampleStopMeasurement, O::SampleSaveClick,    O::SampleSaveAsClick,
                                        O::SampleOpenClick,       O::SampleExportClick,  O::SamplePrintClick,
                                        O::SamplePreviewClick}
                            << QList<O>{O::SampleTileWindows}
                            << QStringList{"Start", "Auto", "Recalc", "Stop", "Save", "Open", "Print"};
    QTest::newRow("standards") << 3 << QList<int>{0, 1, 2, 10, 12, 14, 15}
                               << QList<O>{O::StdArrangeVertical, O::StdTileWindows, O::StdCascadeWindows,
                                           O::StdSaveCurve,       O::StdOpenCurve,   O::StdPrintCurves,
                                           O::StdPreviewCurves}
                               << QList<O>{O::StdArrangeVertical} << QStringList{"Save", "Open", "Print"};
    QTest::newRow("report") << 4 << QList<int>{13, 14, 15}
                            << QList<O>{O::ReportExportData, O::ReportPrint, O::ReportPreview} << QList<O>{}
                            << QStringList{"Print"};
  }
  void slotTableOfEachPage() {
    QFETCH(int, page);
    QFETCH(QList<int>, bound);
    QFETCH(QList<O>, operations);
    QFETCH(QList<O>, runAtSwitch);
    QFETCH(QStringList, tools);
    Fixture f;
    // Come from another page so that the switch really happens.
    f.Show(page == 2 ? 4 : 2);
    f.Show(page);
    QCOMPARE(f.commands->ShownPageIndex(), page);
    QCOMPARE(f.BoundSlots(), bound);
    QList<O> ops;
    for (int s : bound) {
      ops << f.commands->Slot(s).Operation;
      QCOMPARE(f.commands->Slot(s).Window.data(), static_cast<QObject*>(f.commands->PageByIndex(page)));
    }
    QCOMPARE(ops, operations);
    QCOMPARE(f.recorder.calls, runAtSwitch);
    QCOMPARE(EnabledTools(f.commands->Controls()), tools);

    // The menus follow the slots when they open.
    const PageCommandControls& c = f.commands->Controls();
    f.commands->FileMenuClick();
    f.commands->MeasureMenuClick();
    f.commands->ViewMenuClick();
    const std::pair<QAction*, int> items[] = {
        {c.SaveItem, 10},  {c.SaveAsItem, 11},    {c.OpenItem, 12},  {c.OpenUrgItem, 12},     {c.ExportItem, 13},
        {c.PrintItem, 14}, {c.PreviewItem, 15},   {c.VertItem, 0},   {c.TileItem, 1},          {c.CascadeItem, 2},
        {c.StartItem, 4},  {c.mmStdBlankItem, 5}, {c.mmStdItem, 6},  {c.mmUnkBlankItem, 7},   {c.mmUnkItem, 8},
        {c.StopItem, 9},   {c.RealTimeItem, 3}};
    for (const auto& [item, slot] : items) {
      QVERIFY2(item, "menu item missing");
      QVERIFY2(item->isEnabled() == bound.contains(slot), qPrintable(item->objectName()));
    }
    QVERIFY(c.ViewPageItems[page]->isChecked());
  }

  void theWindowStartsOnTheSetupPageWithCommandsOff() {
    Fixture f;
    QCOMPARE(f.commands->ShownPageIndex(), 1);
    QVERIFY(f.BoundSlots().isEmpty());
    QVERIFY(EnabledTools(f.commands->Controls()).isEmpty());
    // The shortcuts of the items.
    const PageCommandControls& c = f.commands->Controls();
    QCOMPARE(c.NewItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(c.OpenItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(c.SaveItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(c.PrintItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(c.PreviewItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    QCOMPARE(c.StartItem->shortcut(), QKeySequence(Qt::Key_Space));
    // A module button's click switches through the slots.
    c.ModuleButtons[2]->trigger();
    QCOMPARE(f.commands->ShownPageIndex(), 2);
    QCOMPARE(f.BoundSlots().size(), 16);
  }

  void thePageShownKeepsItsSlots() {
    Fixture f;
    f.Show(2);
    f.recorder.calls.clear();
    f.commands->SwitchPage();  // SampleBtn is still down
    QVERIFY(f.recorder.calls.isEmpty());  // not tiled again
    QCOMPARE(f.BoundSlots().size(), 16);
  }

  void standardsPageTakesOverTheRunAfterItsStandards() {
    Fixture f;
    f.Show(2);
    Parts(f.window.Window()).SampleForm->PageRunState().StandardsFinished = 1;
    f.Show(3);
    QCOMPARE(Parts(f.window.Window()).SampleForm->PageRunState().StandardsFinished, uint8_t(0));
    QCOMPARE(f.BoundSlots(), (QList<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15}));
    for (int s = 4; s <= 9; ++s)
      QCOMPARE(f.commands->Slot(s).Window.data(), static_cast<QObject*>(Parts(f.window.Window()).SampleForm));
    QCOMPARE(f.commands->Slot(4).Operation, O::SampleStartMeasure);
    QCOMPARE(f.commands->Slot(9).Operation, O::SampleStopMeasurement);
    QCOMPARE(EnabledTools(f.commands->Controls()),
             (QStringList{"Start", "Auto", "Recalc", "Stop", "Save", "Open", "Print"}));
    // Without the flag the standards page binds its own slots only.
    f.Show(2);
    f.Show(3);
    QVERIFY(!f.commands->SlotBound(4));
    QVERIFY(!f.commands->SlotBound(9));
  }

  void refusalsLandOnTheConcentrationTab_data() {
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("standard");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("logged");  // the qelto.shell line of the refusal
    QTest::newRow("stock 0") << 0.0 << 0.0 << 65 << "page change to report refused: a stock concentration is 0";
    QTest::newRow("standard above stock") << 10.0 << 12.0 << 225
                                          << "page change to report refused: a standard is above the stock "
                                             "concentration";
  }
  void refusalsLandOnTheConcentrationTab() {
    QFETCH(double, stock);
    QFETCH(double, standard);
    QFETCH(int, message);
    QFETCH(QString, logged);
    Fixture f;
    CategoryLog log("qelto.shell");
    f.Show(2);
    QVERIFY2(log.Lines().contains(QStringLiteral("page sample shown")), qPrintable(log.Text()));
    QCOMPARE(f.BoundSlots().size(), 16);
    f.window.GetMethod().ChannelParams.ChannelConfig = 0;
    f.window.GetMethod().StockParams.OrigConc[0] = stock;
    f.window.GetMeasurement().ConcList.Clear();
    CONC_PARAMS row{};
    row.Conc[0] = standard;
    f.window.GetMeasurement().ConcList.Add(row);
    Parts(f.window.Window()).SetupForm->StandardsTab().AutoStdCheckBox->setChecked(true);
    Parts(f.window.Window()).SetupForm->PageControl->setCurrentIndex(0);
    f.presenter.Clear();

    f.Show(4);
    QCOMPARE(f.presenter.Texts(), QStringList{MessageText(message)});
    QVERIFY2(log.Lines().contains(logged), qPrintable(log.Text()));
    QCOMPARE(f.commands->PressedModuleIndex(), 1);
    QCOMPARE(f.commands->ShownPageIndex(), 1);
    QCOMPARE(Parts(f.window.Window()).SetupForm->PageControl->currentIndex(), 2);
    QVERIFY(f.BoundSlots().isEmpty());
    QVERIFY(EnabledTools(f.commands->Controls()).isEmpty());
    QVERIFY(f.recorder.calls.isEmpty());

    Parts(f.window.Window()).SetupForm->StandardsTab().AutoStdCheckBox->setChecked(false);
    f.window.GetMethod().StockParams.OrigConc[0] = 10.0;
    f.window.GetMeasurement().ConcList.Clear();
  }

  void genericCommandsAreInertWhileMeasuringButStop() {
    Fixture f;
    f.ConnectLink();
    f.Show(2);
    f.window.GetMeasurement().Measuring = 1;
    f.commands->UpdateToolButtons();
    const PageCommandControls& c = f.commands->Controls();
    for (QAction* a : {c.StartBtn, c.AutoStartBtn, c.ReCalBtn, c.TurnLampBtn, c.CommBtn, c.FireBtn, c.HeatBtn,
                       c.CoolingToolButton, c.StirToolButton, c.NewBtn, c.OpenBtn, c.SaveBtn, c.PrintBtn})
      QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(c.StopBtn->isEnabled());

    f.recorder.calls.clear();
    f.commands->OpenItemClick();
    f.commands->SaveItemClick();
    f.commands->SaveAsItemClick();
    f.commands->ExportItemClick();
    f.commands->PrintItemClick();
    f.commands->PreviewItemClick();
    f.commands->StartItemClick();
    f.commands->AutoStartBtnClick();
    f.commands->RealTimeItemClick();
    f.commands->NewItemClick();
    QVERIFY(f.recorder.calls.isEmpty());
    // The file commands say why they refuse; Start, Auto and the scan are
    // disabled and stay silent.
    QCOMPARE(f.presenter.Texts(), QStringList(7, TPageCommands::RunningCommandText()));
    f.presenter.Clear();

    // A page change from the View menu or a module button is refused: the
    // sample page stays with its Stop.
    f.commands->InstItemClick(c.ViewPageItems[PageSetup]);
    c.ModuleButtons[PageStandards]->setChecked(true);
    f.commands->ModuleButtonClick();
    QCOMPARE(f.presenter.Texts(), QStringList(2, TPageCommands::RunningCommandText()));
    QCOMPARE(f.commands->ShownPageIndex(), int(PageSample));
    QCOMPARE(f.commands->PressedModuleIndex(), int(PageSample));
    QVERIFY(f.commands->SlotBound(SlotStop));
    f.presenter.Clear();

    c.StopBtn->setEnabled(false);
    f.commands->StopItemClick();
    QCOMPARE(f.recorder.calls, QList<O>{O::SampleStopMeasurement});
    QVERIFY(c.StopBtn->isEnabled());

    // The View menu's page items are off and unchecked; the Measure menu's
    // run items are off.
    f.commands->ViewMenuClick();
    for (QAction* a : c.ViewPageItems) QVERIFY(!a->isEnabled() && !a->isChecked());
    f.commands->MeasureMenuClick();
    for (QAction* a : {c.StartItem, c.mmStdBlankItem, c.mmStdItem, c.mmUnkBlankItem, c.mmUnkItem, c.RealTimeItem})
      QVERIFY(!a->isEnabled());

    f.window.GetMeasurement().Measuring = 0;
    f.commands->OpenItemClick();
    QCOMPARE(f.recorder.calls.last(), O::SampleOpenClick);
  }

  void startAndAutoRules() {
    Fixture f;
    f.Show(2);
    f.recorder.calls.clear();
    // No lamp in use: the message and nothing else.
    f.window.GetMeasurement().LampChannelMask = 0;
    f.commands->StartItemClick();
    f.commands->AutoStartBtnClick();
    QCOMPARE(f.presenter.Texts(),
             (QStringList{"Please set the parameters, and at least enable one element lamp!",
                          "Please set the parameters, and at least enable one element lamp!"}));
    QVERIFY(f.recorder.calls.isEmpty());
    f.window.GetMeasurement().LampChannelMask = 1;

    // Offline: Start, Auto and the real-time scan reach nothing and say so.
    f.presenter.Clear();
    f.commands->StartItemClick();
    f.commands->AutoStartBtnClick();
    f.commands->RealTimeItemClick();
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.presenter.Texts(),
             QStringList(3, QStringLiteral("The instrument is offline: reconnect first (Comm.)")));
    f.presenter.Clear();

    // Connected, not ignited: message 229; No stops.
    f.ConnectLink();
    f.commands->Services().AtomizerNotIgnited = [] { return true; };
    f.presenter.QueueAnswer(IDNO);
    f.commands->StartItemClick();
    QCOMPARE(f.presenter.Texts(), QStringList{MessageText(229)});
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.window.GetMethod().MeasureParams.IsAutoRepeat, uint8_t(0));

    // Yes measures.
    f.presenter.Clear();
    f.presenter.QueueAnswer(IDYES);
    f.commands->StartItemClick();
    QCOMPARE(f.recorder.calls, QList<O>{O::SampleStartMeasure});

    // Auto with no samples asks message 237 after 229; No stops.
    f.recorder.calls.clear();
    f.presenter.Clear();
    f.window.GetMeasurement().UnkList.Clear();
    f.presenter.QueueAnswer(IDYES);
    f.presenter.QueueAnswer(IDNO);
    f.commands->AutoStartBtnClick();
    QCOMPARE(f.presenter.Texts(), (QStringList{MessageText(229), MessageText(237)}));
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.window.GetMethod().MeasureParams.IsAutoRepeat, uint8_t(1));

    // Yes runs it and locks the setup page's groups.
    f.commands->Services().AtomizerNotIgnited = [] { return false; };
    f.presenter.Clear();
    f.presenter.QueueAnswer(IDYES);
    f.commands->AutoStartBtnClick();
    QCOMPARE(f.presenter.Texts(), QStringList{MessageText(237)});
    QCOMPARE(f.recorder.calls, QList<O>{O::SampleStartMeasure});
    for (QGroupBox* box : Parts(f.window.Window()).SetupForm->LockableGroupBoxes()) QVERIFY(!box->isEnabled());

    // New (OK) unlocks them again.
    f.presenter.QueueAnswer(IDOK);
    f.commands->NewItemClick();
    for (QGroupBox* box : Parts(f.window.Window()).SetupForm->LockableGroupBoxes()) QVERIFY(box->isEnabled());

    // Data from an opened data file are not measured again: Start and Auto
    // say why and what to do instead.
    f.recorder.calls.clear();
    f.window.GetMethod().SystemParams.DataFileOpen = 1;
    f.presenter.Clear();
    f.commands->StartItemClick();
    f.commands->AutoStartBtnClick();
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.presenter.Texts(), QStringList(2, TSampleForm::OpenedFileText()));
    QVERIFY(TSampleForm::OpenedFileText().contains(QStringLiteral("File > New")));
    f.window.GetMethod().SystemParams.DataFileOpen = 0;
    f.commands->Services().AtomizerNotIgnited = {};
    f.window.GetMethod().MeasureParams.IsAutoRepeat = 0;
  }

  // A connect kept the measured rows and the instrument has not taken their
  // method again: Start and Auto measure nothing and say what to do; once
  // an Apply went through, they run.  The operation log has each start
  // before what happened during the run (its Stop).
  void startWaitsForTheRunsMethod() {
    Fixture f;
    f.Show(2);
    f.ConnectLink();
    f.commands->Services().AtomizerNotIgnited = [] { return false; };
    f.window.GetInstrument().SetRunMethodUnconfirmed(true);
    f.recorder.calls.clear();
    f.commands->StartItemClick();
    f.commands->AutoStartBtnClick();
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.presenter.Texts().size(), 2);
    for (const QString& text : f.presenter.Texts()) QVERIFY2(text.contains(QStringLiteral("Apply")), qPrintable(text));
    f.presenter.Clear();

    f.window.GetInstrument().SetRunMethodUnconfirmed(false);
    f.window.GetMeasurement().UnkList.Add(SAMPLE_PARAMS());
    QStringList logged;
    SetOperationLogSink([&logged](const QString& text) {
      logged << text;
      return QString();
    });
    SetPageOperation(f.window.Window().PageCommandServices(), O::SampleStartMeasure,
                     [&f](QObject*) { f.commands->StopItemClick(); });
    f.commands->StartItemClick();
    f.commands->AutoStartBtnClick();
    SetOperationLogSink({});
    QCOMPARE(logged, (QStringList{"Measuring", "Stop", "automatic measurement", "Stop"}));
    f.commands->Services().AtomizerNotIgnited = {};
  }

  void saveOnTheStandardsPage() {
    Fixture f;
    f.Show(3);
    f.window.GetMeasurement().StdList.Clear();
    f.recorder.calls.clear();
    const QString unmeasured = QStringLiteral("The last standard is not measured yet: there is no curve to save.");
    f.commands->SaveItemClick();  // empty standards list
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.presenter.Texts(), QStringList{unmeasured});
    SAMPLE_PARAMS standard;
    standard.Measured = 1;
    f.window.GetMeasurement().StdList.Add(standard);
    standard.Measured = 0;
    f.window.GetMeasurement().StdList.Add(standard);
    f.commands->SaveItemClick();  // last standard not measured
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.presenter.Texts(), QStringList(2, unmeasured));
    f.window.GetMeasurement().StdList.GetLast()->Measured = 1;
    f.window.GetMethod().SystemParams.DataFileOpen = 1;  // an opened data file still saves its curves
    f.commands->SaveItemClick();
    QCOMPARE(f.recorder.calls, QList<O>{O::StdSaveCurve});

    // On the sample page an opened data file is not saved over: Save says
    // how it is saved.
    f.Show(2);
    f.recorder.calls.clear();
    f.presenter.Clear();
    f.commands->SaveItemClick();
    QVERIFY(f.recorder.calls.isEmpty());
    QCOMPARE(f.presenter.Texts(),
             QStringList{QStringLiteral("The results of an opened data file are saved under a new name (Save as).")});
    f.window.GetMethod().SystemParams.DataFileOpen = 0;
    f.commands->SaveItemClick();
    QCOMPARE(f.recorder.calls, QList<O>{O::SampleSaveClick});
    f.window.GetMeasurement().StdList.Clear();
  }

  void viewCommandsAndPageItems() {
    Fixture f;
    f.Show(3);
    const PageCommandControls& c = f.commands->Controls();
    f.commands->ViewMenuClick();
    QVERIFY(c.VertItem->isEnabled());
    f.recorder.calls.clear();
    f.commands->VertItemClick();
    QCOMPARE(f.recorder.calls, QList<O>{O::StdArrangeVertical});
    QVERIFY(!c.VertItem->isEnabled());
    f.commands->CascadeItemClick();
    QCOMPARE(f.recorder.calls.last(), O::StdCascadeWindows);
    // A View page item presses its module button.
    f.commands->InstItemClick(c.ViewPageItems[4]);
    QCOMPARE(f.commands->PressedModuleIndex(), 4);
    QCOMPARE(f.commands->ShownPageIndex(), 4);
    // Next wraps to the first page.
    f.commands->NextItemClick();
    QCOMPARE(f.commands->PressedModuleIndex(), 0);
    QCOMPARE(f.commands->ShownPageIndex(), 0);
  }

  // The one-walk index gives what findChild gives: a name held once, a name
  // held twice (the one findChild picks), a name given after the index was
  // made, and a name nobody holds.
  void namedActionsFindWhatFindChildFinds() {
    QWidget window;
    auto* deep = new QWidget(new QWidget(&window));
    auto named = [](QObject* parent, const char* name) {
      auto* a = new QAction(parent);
      a->setObjectName(QString::fromLatin1(name));
      return a;
    };
    named(deep, "Once");
    named(deep, "Twice");
    named(new QMenu(&window), "Twice");
    const NamedActions index(window);
    QAction* later = named(deep, "Later");
    for (const char* name : {"Once", "Twice", "Later", "Nobody"}) {
      const QString n = QString::fromLatin1(name);
      QCOMPARE(index.Find(n), window.findChild<QAction*>(n));
    }
    QCOMPARE(index.Find(QStringLiteral("Later")), later);
  }
};

QTEST_MAIN(tst_PageCommands)
#include "tst_PageCommands.moc"
#include "support/LinkTestAccess.h"
