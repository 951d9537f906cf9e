/*
 * Gives tests read and write access to the window's private members by binding references to them,
 * so nothing is copied and no state is kept here. Parts() builds the set of references from a
 * window, and a test then reads or assigns through it as if it were naming the window's own
 * member. Some references lead to whole groups such as the switches, labels and pages, others to
 * single members inside those groups, so both routes reach the same object. The window must
 * outlive every use of the references.
 */
#pragma once
// The main window's private parts under their own names, for the tests of
// the window and of the classes it hands them to: `Parts(window).StartBtn`,
// `Parts(window).SetupForm`, `Parts(window).FirstTick = true`.  The one
// place the tests reach into the window (TMainForm names it a friend).
#include "shell/MainForm.h"

// Reference members must be bound at construction, so a new part needs both a member and an
// initializer, or the constructor does not compile. They also rule out assigning one set to
// another.
struct MainFormTestAccess {
  // Binding follows no pointer, so a part that is still null can be bound; the caller checks it
  // before use.
  explicit MainFormTestAccess(TMainForm& w)
      : StatusBar(w.StatusBar),
        MainPanel(w.MainPanel),
        InstBtn(w.modules_.InstBtn),
        SetupBtn(w.modules_.SetupBtn),
        SampleBtn(w.modules_.SampleBtn),
        StdBtn(w.modules_.StdBtn),
        ReportBtn(w.modules_.ReportBtn),
        NewBtn(w.tools_.NewBtn),
        OpenBtn(w.tools_.OpenBtn),
        SaveBtn(w.tools_.SaveBtn),
        PrintBtn(w.tools_.PrintBtn),
        StartBtn(w.tools_.StartBtn),
        AutoStartBtn(w.tools_.AutoStartBtn),
        StopBtn(w.tools_.StopBtn),
        Switches(w.switches_),
        BeamBtn(w.switches_.BeamBtn),
        ReCalBtn(w.switches_.ReCalBtn),
        CommBtn(w.switches_.CommBtn),
        TurnLampBtn(w.switches_.TurnLampBtn),
        FireBtn(w.switches_.FireBtn),
        LightenBtn(w.switches_.LightenBtn),
        HeatBtn(w.switches_.HeatBtn),
        CoolingToolButton(w.switches_.CoolingToolButton),
        StirToolButton(w.switches_.StirToolButton),
        WashBtn(w.switches_.WashBtn),
        Labels(w.labels_),
        AtomTemDataPanel(w.labels_.AtomTemDataPanel),
        WarnPanel(w.labels_.WarnPanel),
        HVPanel(w.labels_.HVPanel),
        ACurrentPanel(w.labels_.ACurrentPanel),
        BCurrentPanel(w.labels_.BCurrentPanel),
        CCurrentPanel(w.labels_.CCurrentPanel),
        FluxPanel(w.labels_.FluxPanel),
        Panel2(w.labels_.Panel2),
        LampA(w.labels_.LampA),
        LampB(w.labels_.LampB),
        LampC(w.labels_.LampC),
        FirstTitlePanel(w.labels_.LampA.TitlePanel),
        SecondTitlePanel(w.labels_.LampB.TitlePanel),
        ThirdTitlePanel(w.labels_.LampC.TitlePanel),
        Pages(w.pages_),
        PageList(w.pages_.PageList),
        SetupForm(w.pages_.SetupForm),
        MeterFrameForm_1(w.pages_.MeterFrameForm_1),
        SampleForm(w.pages_.SampleForm),
        StdForm(w.pages_.StdForm),
        TestForm(w.pages_.TestForm),
        KVReportForm(w.pages_.KVReportForm),
        ScanForm(w.pages_.ScanForm),
        SaParamForm(w.pages_.SaParamForm),
        TestTimer(w.TestTimer),
        AutoConnetTimer(w.AutoConnetTimer),
        AdoConnectionString(w.AdoConnectionString),
        ResultUploadShown(w.ResultUploadShown),
        PageCommands(w.PageCommands),
        StartupConnection(w.StartupConnection),
        FirstTick(w.FirstTick),
        BusyIcon(w.BusyIcon),
        InitDialogActive(w.InitDialogActive) {}

  // A reference to the pointer itself, not a copy: if the window later sets or replaces the
  // pointer, a set made earlier sees the new value.
  TStatusBar*& StatusBar;
  QStackedWidget*& MainPanel;
  QAction*& InstBtn;
  QAction*& SetupBtn;
  QAction*& SampleBtn;
  QAction*& StdBtn;
  QAction*& ReportBtn;
  QAction*& NewBtn;
  QAction*& OpenBtn;
  QAction*& SaveBtn;
  QAction*& PrintBtn;
  QAction*& StartBtn;
  QAction*& AutoStartBtn;
  QAction*& StopBtn;
  InstrumentSwitches& Switches;
  QAction*& BeamBtn;
  QAction*& ReCalBtn;
  QAction*& CommBtn;
  QAction*& TurnLampBtn;
  QAction*& FireBtn;
  QAction*& LightenBtn;
  QAction*& HeatBtn;
  QAction*& CoolingToolButton;
  QAction*& StirToolButton;
  QAction*& WashBtn;
  StatusRowLabels& Labels;
  QLabel*& AtomTemDataPanel;
  QLabel*& WarnPanel;
  QLabel*& HVPanel;
  QLabel*& ACurrentPanel;
  QLabel*& BCurrentPanel;
  QLabel*& CCurrentPanel;
  QLabel*& FluxPanel;
  QLabel*& Panel2;
  TLampPanel& LampA;
  TLampPanel& LampB;
  TLampPanel& LampC;
  // The three title panels come from inside LampA, LampB and LampC, in that order.
  QLabel*& FirstTitlePanel;
  QLabel*& SecondTitlePanel;
  QLabel*& ThirdTitlePanel;
  MainPages& Pages;
  QList<QWidget*>& PageList;
  TSetupForm*& SetupForm;
  TMeterFrameForm_1*& MeterFrameForm_1;
  // Refers to the LazyWidget holder, not to the form in it.
  LazyWidget<TSampleForm>& SampleForm;
  LazyWidget<TStdForm>& StdForm;
  LazyWidget<TTestForm>& TestForm;
  LazyWidget<TKVReportForm>& KVReportForm;
  LazyWidget<TScanForm>& ScanForm;
  LazyWidget<TSaParamForm>& SaParamForm;
  QTimer*& TestTimer;
  QTimer*& AutoConnetTimer;
  QString& AdoConnectionString;
  bool& ResultUploadShown;
  TPageCommands*& PageCommands;
  TStartupConnection*& StartupConnection;
  bool& FirstTick;
  QIcon& BusyIcon;
  // The reference type must match the window's member exactly; a bool& could not bind to a
  // uint8_t.
  uint8_t& InitDialogActive;
};

// Returning by value is cheap and leaves nothing dangling: a reference taken from the temporary
// leads to the window's member and stays valid after the temporary is gone.
inline MainFormTestAccess Parts(TMainForm& window) { return MainFormTestAccess(window); }
