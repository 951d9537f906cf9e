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
// A new Method holds the start values of every member.
//
// Threads: the method is changed on the GUI thread.  The members another
// thread reads or writes are atomic in their record (core/ParamRecords.h):
// ChannelParams.ChannelConfig (the keep-alive thread), SamplingParams' gas
// flows (the flow apply may run on a worker) and the filter of FilterParams
// (the receive thread).
//
// Signals: Loaded after a method (file, settings or data file) was installed;
// CurvesFitted after the calibration curves were fitted.
#include <QObject>
#include <QString>

#include <cstdint>

#include "core/ParamRecords.h"
#include "platform/LabDatabaseSettings.h"

constexpr int StdLayoutCount = 3;  // channel frames A, B, C of the standards page
constexpr int SmpLayoutCount = 4;  // three plot frames and the sample table
constexpr int CurveEquationCount = 4;

class Method : public QObject {
  Q_OBJECT

 public:
  Method();
  ~Method() override;
  Method(const Method&) = delete;
  Method& operator=(const Method&) = delete;

  // ---- Parameter records ----
  SYSTEM_PARAMS SystemParams;
  LAMP_PARAMS LampParams;
  CHANNEL_PARAMS ChannelParams;
  SAMPLING_PARAMS SamplingParams;
  MEASURE_PARAMS MeasureParams;
  ASC_PARAMS AscParams;
  STOCK_PARAMS StockParams;
  PRINT_PARAMS PrintParams;
  REPORT_INFO ReportInfo;
  PUMP_PARAMS PumpParams;
  FILTER_PARAMS FilterParams;
  WINDOW_LAYOUT StdLayouts[StdLayoutCount];
  WINDOW_LAYOUT SmpLayouts[SmpLayoutCount];

  // ---- Laboratory database (read from the settings, never written) ----
  LabDatabaseSettings LabDatabase;

  // ---- Speciation accessory (in memory only) ----
  SA_LAMP_PARAMS SaLampParams;
  int32_t SaReadTime = 0;  // min
  float SaAtomizerHeight = 0.0f;  // mm
  GRADIENT_PARAMS GradientParams;
  int32_t ValveStates[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // 0 off, 1 on; valve 1 first

  // ---- The method snapshot (core/MethodSnapshot.h) ----
  SYSTEM_PARAMS SavedSystemParams;
  CHANNEL_PARAMS SavedChannelParams;
  LAMP_PARAMS SavedLampParams;
  SAMPLING_PARAMS SavedSamplingParams;
  ASC_PARAMS SavedAscParams;
  MEASURE_PARAMS SavedMeasureParams;
  STOCK_PARAMS SavedStockParams;

  // ---- Single values ----
  int32_t DRDisplayFormat = 0;  // decimals of dilution ratios, 0..5
  int32_t SipperSpeed = 0;  // r/min
  double DelayB = 0;  // auto-sampler valve constant
  // Open times (s) of the auto-sampler injector valve for the first carrier,
  // the second carrier and the sample: 1.25 x volume + DelayB.  0 until the
  // setup page applies the volumes; read by the measurement.
  double FirstCarrierValveTime = 0;
  double SecondCarrierValveTime = 0;
  double SampleValveTime = 0;
  int32_t ScanTime = 0;  // s
  int32_t ScanInterval = 0;  // s
  double ExpandFactor = 0;
  uint16_t FilamentBrightness = 248;
  int32_t CapturePointSpacing = 20;
  // The reserved 16-bit value of the method: stored in method and data files
  // and restored from them, used by nothing else.
  uint16_t MethodReservedValue = 3;

  // ---- Calibration curves ----
  QString CurveEquationTexts[CurveEquationCount] = {
      QStringLiteral("1st [IF]=K1[C]+K0"),
      QStringLiteral("1st [C]=K1[IF]+K0"),
      QStringLiteral("2nd [C]=K2[IF]^2+K1[IF]+K0"),
      QStringLiteral("3rd [C]=K3[IF]^3+K2[IF]^2+K1[IF]+K0"),
  };
  int32_t CurveType[3] = {0, 0, 0};  // per channel: 0, 1 line, 2 quadratic, 3 cubic
  uint8_t CurveFitted = 0;
  double CurveCoef[3][10] = {};  // per channel k0..k3 in slots 0..3 (core/Calibration.h)
  double CurveCorrelation[3] = {};  // r of each channel's last fit

 signals:
  // A method file, a data file or the settings put a whole method in place
  // (the status rows show its settings at once).
  void Loaded();
  // FitCalibration stored new curves (core/Calibration.h).
  void CurvesFitted();
};
