#pragma once
// The self-diagnosis wizard: five pages shown one at a time (basic
// information, status summary, choice of module tests, the running module
// tests, the diagnosis report), with Quit, Back, Next and Finish at the
// bottom.
//
// The work of a page (reading the basic information, the status checks, the
// module tests) runs from a one-shot timer after the page has painted.  The
// instrument waits keep the event loop running, so the page repaints and the
// operator may press Quit meanwhile: the wizard then closes once the running
// sequence has returned.  Esc never closes the wizard; it ends the waits that
// look for it.  While the wizard is open the keep-alive polls are paused
// (the measurement's KeepAlivePaused), on every way out they resume.  Every
// exchange and every status reading goes to the Instrument the wizard was
// given.  GUI thread only.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "core/LinkOperationGuard.h"
#include "service/SelfTestResults.h"

class QChart;
class QCheckBox;
class QLabel;
class QLineSeries;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QTimer;
class Instrument;
class Measurement;
class Method;
class LinkCommands;
class TVtComm32;
struct ExchangeResult;

// What the wizard keeps of one channel: the element symbol of the method's
// channel and the lamp information the light-source test copied.
struct SELF_CHANNEL_RECORD {
  QString ElementSymbol;
  QString LampNo;
  QString ProductionDate;
  uint16_t RecommendedHighVoltage = 0;
  uint16_t RecommendedMainCurrent = 0;
  uint16_t RecommendedAuxCurrent = 0;
  uint16_t Life = 0;
  double UsedTime = 0;
};

class TSelfForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int PageCount = 5;
  static constexpr int TestCount = 6;

  TSelfForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner = nullptr);
  ~TSelfForm() override;

  // ---- Basic information (page 0) ----
  QString ModelText, SerialText, ProductionDateText, ProducerText, MainBoardVersionText;
  // ---- Status checks (page 1) ----
  bool SamplerPresent = false;
  bool AccessoryPresent = false;
  bool GasSourceOk = false;
  int ChannelMode = 0;
  SELF_CHANNEL_RECORD ChannelRecords[3];
  // Main board, flow-path board, lamp board, motor board, auto sampler,
  // accessory.
  bool LinkOk[6] = {};
  bool StatusDone = false;
  bool TestsDone = false;
  // ---- Module tests (page 3) ----
  SELF_TEST_RESULTS Results;

  // ---- Pages and controls ----
  QStackedWidget* PageCtrl = nullptr;
  QPushButton* btnQuit = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnFinish = nullptr;
  // "停止测试": shown while the module tests run; ends the running test at
  // its next step, in its safe state (the heater switched off, the valves
  // closed, the lamps on, the furnace back), and skips the tests after it.
  QPushButton* btnStopTests = nullptr;
  QTimer* tmrChecking = nullptr;
  // Page 0.
  QLabel* lbInstName = nullptr;
  QLabel* lbMainSn = nullptr;
  QLabel* lbProdData = nullptr;
  QLabel* lbProducer = nullptr;
  QLabel* lbMainVer = nullptr;
  // Page 1.
  QScrollArea* StatusScrollBox = nullptr;
  QLabel* SuggestionHeading = nullptr;
  QLabel* lbInstNameState = nullptr;
  QLabel* lbAutoSamplerState = nullptr;
  QLabel* lbAutoSAState = nullptr;
  QLabel* lbArState = nullptr;
  QLabel* lbLampState = nullptr;
  QLabel* lbConect[6] = {};
  QPlainTextEdit* moSug = nullptr;
  QProgressBar* ProgressInfo1 = nullptr;
  // Page 2.
  QListWidget* ChoseCheckingItems = nullptr;
  // Page 3.
  QStackedWidget* CheckPageCtrl = nullptr;
  QPushButton* lbBack = nullptr;
  QPushButton* lblNext = nullptr;
  QChart* PowerChart1 = nullptr;
  QChart* PowerChart2 = nullptr;
  QLineSeries* A5v = nullptr;
  QLineSeries* A12v = nullptr;
  QLineSeries* A12neg = nullptr;
  QLineSeries* D5v = nullptr;
  QLineSeries* D12v = nullptr;
  QLineSeries* D400v = nullptr;
  QProgressBar* ProgressLamp1 = nullptr;
  QTableWidget* lvLamp1 = nullptr;
  QLabel* strLampChangeState = nullptr;
  QScrollArea* Ck3ScrollBox = nullptr;
  QLabel* strHeatState1 = nullptr;
  QLabel* strHeatState2 = nullptr;
  QChart* TempChart1 = nullptr;
  QChart* TempChart2 = nullptr;
  QLineSeries* Series1 = nullptr;
  QLineSeries* LineSeries1 = nullptr;
  QLabel* MotorHeading = nullptr;
  QLabel* strFurnaceState = nullptr;
  QProgressBar* ProgressTemp1 = nullptr;
  // Page 3, optics: the settings, the light path, the background light of
  // each channel and the light-path function.
  QLabel* strSettingState = nullptr;
  QLabel* lbLightInitState = nullptr;
  QLabel* lbMotorAInitState = nullptr;
  QLabel* lbMotorBInitState = nullptr;
  QLabel* lbMotorCInitState = nullptr;
  QLabel* lbLightState = nullptr;
  // Page 3, signal processing: the high-voltage steps (IF1), the DAC/ADC
  // check, the measurement settings and the fluorescence by furnace height
  // (IF_A, IF_B, IF_C).
  QScrollArea* LightScrollBox = nullptr;
  QChart* SingalChart1 = nullptr;
  QLineSeries* IF1 = nullptr;
  QLabel* DacAdcHeading = nullptr;
  QLabel* lbDacAdcState = nullptr;
  QLabel* lbSetState = nullptr;
  QChart* SingalChart2 = nullptr;
  QLineSeries* IF_A = nullptr;
  QLineSeries* IF_B = nullptr;
  QLineSeries* IF_C = nullptr;
  // Page 3, gas path: the conditions, the two pressures and the verdict of
  // each of the four valve tests.
  QLabel* lbArValue = nullptr;
  QLabel* lbLiquidState = nullptr;
  QLabel* lbMotorSpeed = nullptr;
  QLabel* lbTest1 = nullptr;
  QLabel* lbTest2 = nullptr;
  QLabel* lbTest3 = nullptr;
  QLabel* lbTest4 = nullptr;
  QLabel* lbTest11 = nullptr;
  QLabel* lbTest22 = nullptr;
  QLabel* lbTest33 = nullptr;
  QLabel* lbTest44 = nullptr;
  QProgressBar* AirProgress1 = nullptr;
  QLabel* lbTest111 = nullptr;
  QLabel* lbTest222 = nullptr;
  QLabel* lbTest333 = nullptr;
  QLabel* lbTest444 = nullptr;
  // Page 4.
  QPlainTextEdit* mmo = nullptr;

  // ---- Page flow ----
  void UpdateButtons();
  void btnNextClick();
  void btnBackClick();
  void lblNextClick();
  void lbBackClick();
  void btnQuitClick();
  void btnFinishClick();
  // Runs after every page change.
  void PageCtrlPageChanged();
  // The one-shot work of the page shown.
  void tmrCheckingTimer();

  // ---- Work of the pages ----
  void ReadBasicInformation();
  void RunStatusChecks();
  // The suggestion text of the status checks (lines end with CR LF).
  QString SuggestionText() const;
  // Runs each ticked module test once.
  void RunModuleTests();
  // Reads the lamp information items of channel 1..3; 0 when every wait
  // succeeded or exactly six of the seven failed, -1 when Stop ended it,
  // else the number of failed waits.
  int ReadAllLampItems(int channel);
  void RunPowerTest();
  void RunLightSourceTest();
  void RunAtomizerTest();
  void RunOpticsTest();
  void RunSignalTest();
  void RunGasPathTest();

  // The text for an item of module test `test` (0..5): `verdict` when the
  // item was measured or the test ran to its end, else "stopped" (the test
  // was stopped before it) or "not tested" (the test did not run).
  QString ItemText(int test, bool measured, const QString& verdict) const;
  // After the module tests: the panes of the items that were not measured
  // say "stopped" or "not tested".
  void ShowUnmeasured();

  // The diagnosis report (lines end with CR LF).
  QString ReportText() const;
  // Puts the report into the report box.
  void BuildReport();
  // The text of the report box as the file holds it: 8-bit, CR LF.
  QByteArray ReportBytes() const;
  // Asks for a name (".txt" forced) and writes the report box there; false
  // when cancelled or when the file could not be written (the error was
  // shown).
  bool SaveReport();

  // The model text of a model code ("Unknown" outside 1701..1709).
  static QString ModelTextOf(int code);
  // The verdict of a 100 or 200 degree hold: the mean of entries 28..30
  // (integer division) lies within 5 degrees of the set point.
  static bool HoldReached(const int32_t* temperatures, int setPoint);
  // The page's work is running (a wait may be pumping events).
  bool Busy() const { return busy_ > 0; }
  // Stop was pressed during the module tests that run or ran last.
  bool TestsStopped() const { return stopTests_; }
  void btnStopTestsClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Esc and the window's close never end the wizard; Quit and Finish do.
  void reject() override;
  void done(int result) override;

 private:
  // The valves switched to `state` one after the other; true when every
  // one was confirmed.
  bool SwitchValves(std::initializer_list<int> valves, int state);

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  // The main window closes only after the wizard has ended (its module
  // tests hold the link for long waits).
  LinkOperationGuard linkHeld_;
  QWidget* BuildPage0();
  QWidget* BuildPage1();
  QWidget* BuildPage2();
  QWidget* BuildPage3();
  QWidget* BuildPage4();
  QWidget* BuildPowerPage();
  QWidget* BuildLampPage();
  QWidget* BuildAtomizerPage();
  QWidget* BuildOpticsPage();
  QWidget* BuildSignalPage();
  QWidget* BuildGasPage();
  void GoToPage(int page);
  // Puts `bar` over `pane` (same place and size) at `value` and hides the pane.
  static void CoverPane(QProgressBar* bar, QLabel* pane, int value);
  static void UncoverPane(QProgressBar* bar, QLabel* pane);
  // The heating checks: 60 one-second steps, Esc ends them early.
  void HeatWait();
  // A temperature hold curve of 60 samples 30 s apart (fewer when Stop
  // ends it); `measured` once the verdict `ok` was taken.  False when a
  // command failed or Stop came before the heater was on.
  bool HoldCurve(int setPoint, int32_t* temperatures, QLineSeries* series, bool* ok, bool* measured);
  void CloseNow(int result);
  // Delay of `ms` in one-second slices; false (at once) when Stop was
  // pressed.
  bool StoppableDelay(int64_t ms);
  // One phase of the gas-path test over `pane`: `start` switches the valves
  // (false: no steps run and the pane stays hidden unless `always`), then
  // `steps` progress steps of `stepPercent` each (Esc ends them), then the
  // bottle pressure is read into `pressure` and shown in the pane.
  void GasPhase(QLabel* pane, bool started, bool always, int steps, int stepPercent, double* pressure);
  // Moves the furnace to `height` mm (set, then adjust); true when every
  // command was answered.  With `stopAtFailure` the move is not asked for
  // once the height could not be set.
  bool MoveFurnace(float height, bool stopAtFailure);

  int busy_ = 0;
  // A page's work came due while other page work ran: it runs once that
  // work has returned (page work never runs inside other page work).
  bool workDue_ = false;
  bool closePending_ = false;
  bool stopTests_ = false;
  bool closed_ = false;
};
