#pragma once
// The method: what the analyst sets up and the settings file keeps.
//
// The parameter records of the setup page, the method snapshot taken when a
// method is installed (the "Saved" records), the calibration curves'
// settings and results, the speciation accessory's settings, the window
// layouts and the few single values that go with them.  The program makes
// one (src/app) and hands it by reference to the main window, which hands it
// on to the pages and command classes that read or change the method; a test
// makes a fresh one per case.
//
// At most one Method exists at a time.  A new Method holds the start values
// of every member, and so does the program after it is gone.  Until every
// reader takes the Method, its members are the program-wide records of
// core/Globals.h under the same names: code reads `method.SystemParams`
// where it has the object and the old name where it does not yet.
//
// Threads: the method is changed on the GUI thread.  ChannelParams' Element
// and ChannelConfig are read by worker threads (see core/MethodState.h).
//
// Signals: Loaded after a method (file, settings or data file) was installed.
#include <QObject>
#include <QString>

#include <cstdint>

#include "core/Globals.h"

class Method : public QObject {
  Q_OBJECT

 public:
  Method();
  ~Method() override;
  // The program-wide values seen through a Method, for the old forms of the
  // core functions while their callers move to their own Method: it claims
  // nothing and puts nothing back.  Goes with the program-wide names.
  struct OldNames {};
  explicit Method(OldNames);
  Method(const Method&) = delete;
  Method& operator=(const Method&) = delete;

  // ---- Parameter records ----
  SYSTEM_PARAMS& SystemParams;
  LAMP_PARAMS& LampParams;
  CHANNEL_PARAMS& ChannelParams;
  SAMPLING_PARAMS& SamplingParams;
  MEASURE_PARAMS& MeasureParams;
  ASC_PARAMS& AscParams;
  STOCK_PARAMS& StockParams;
  PRINT_PARAMS& PrintParams;
  REPORT_INFO& ReportInfo;
  PUMP_PARAMS& PumpParams;
  FILTER_PARAMS& FilterParams;
  WINDOW_LAYOUT (&StdLayouts)[StdLayoutCount];
  WINDOW_LAYOUT (&SmpLayouts)[SmpLayoutCount];

  // ---- Speciation accessory (in memory only) ----
  SA_LAMP_PARAMS& SaLampParams;
  int32_t& SaReadTime;
  float& SaAtomizerHeight;
  GRADIENT_PARAMS& GradientParams;
  int32_t (&ValveStates)[8];

  // ---- The method snapshot (core/MethodSnapshot.h) ----
  SYSTEM_PARAMS& SavedSystemParams;
  CHANNEL_PARAMS& SavedChannelParams;
  LAMP_PARAMS& SavedLampParams;
  SAMPLING_PARAMS& SavedSamplingParams;
  ASC_PARAMS& SavedAscParams;
  MEASURE_PARAMS& SavedMeasureParams;
  STOCK_PARAMS& SavedStockParams;

  // ---- Single values ----
  int32_t& DRDisplayFormat;
  int32_t& SipperSpeed;
  double& DelayB;
  double& FirstCarrierValveTime;
  double& SecondCarrierValveTime;
  double& SampleValveTime;
  int32_t& ScanTime;
  int32_t& ScanInterval;
  double& ExpandFactor;
  uint16_t& FilamentBrightness;
  int32_t& CapturePointSpacing;
  uint16_t& MethodReservedValue;

  // ---- Calibration curves ----
  QString (&CurveEquationTexts)[CurveEquationCount];
  int32_t (&CurveType)[3];
  uint8_t& CurveFitted;
  double (&CurveCoef)[3][10];
  double (&CurveCorrelation)[3];

 signals:
  void Loaded();

 private:
  void Reset();

  bool owner_ = false;
};
