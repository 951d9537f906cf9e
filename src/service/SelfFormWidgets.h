#pragma once
// The widgets of the self-diagnosis wizard's pages, held by the wizard
// alone (tests reach them through SelfFormTestSeam).  The panes keep the
// object names of their members.
class QChart;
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

struct SelfFormWidgets {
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
  // Page 3's heading: the tests run, or how they ended.
  QLabel* TestsHeading = nullptr;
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
};
