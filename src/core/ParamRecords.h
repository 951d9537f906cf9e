#pragma once
// The parameter records of the method (core/Method.h): the six method blocks (stored whole in
// method and data files, see core/RecordIO.h for their byte layout), the
// display/port settings, print options, report header, speciation pump
// settings, live-signal filter and window layouts.
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/AtomicField.h"

// Lamp and detector block (48 bytes in files).
struct LAMP_PARAMS {
  int32_t Spare[5] = {0, 0, 0, 0, 0};
  int32_t MainCurrent[3] = {40, 40, 40};  // mA, channels A, B, C
  int32_t AuxCurrent[3] = {40, 40, 40};   // mA
  int32_t HV = 200;                       // negative high voltage, V
  bool operator==(const LAMP_PARAMS&) const = default;
};

// Channel and element selection block (15 bytes in files).
struct CHANNEL_PARAMS {
  // 0 A, 1 B, 2 C, 3 A+B, 4 A+C, 5 B+C, 6 A+B+C; 255 none.  The keep-alive
  // thread reads it.
  AtomicField<uint16_t> ChannelConfig{255};
  uint16_t SelectionWord = 0;
  // Element index per channel, 0..11 into the element symbols; 11 = none.
  uint16_t Element[3] = {11, 11, 11};
  uint8_t SelectionBytes[3] = {0, 0, 0};
  uint16_t SelectionWord2 = 255;
  bool operator==(const CHANNEL_PARAMS&) const = default;
};

// Liquid and gas block of the method (41 bytes in files).
struct SAMPLING_PARAMS {
  uint16_t WorkMode = 0;  // 0 fluorescence, 1 micro samples, 2 trace mercury
  double HClFirsAmt = 0;
  double HClSecondAmt = 0;
  double SampleAmt = 0;
  uint8_t IsClena = 0;
  double HClCleanAmt = 0;
  // The gas flows are stored by the flow apply, which may run on a worker
  // thread.
  AtomicField<uint16_t> GasAmt{0};
  AtomicField<uint16_t> PBGasAmt{0};
  uint16_t Temperature = 0;
  bool operator==(const SAMPLING_PARAMS&) const = default;
};

// Measurement block of the method (45 bytes in files).
struct MEASURE_PARAMS {
  uint8_t IsASC = 0;
  uint16_t StdZeroRepeat = 0;
  uint16_t StdRepeat = 0;
  uint16_t UnkRepeat = 0;
  uint8_t IsAutoRepeat = 0;
  uint16_t StdBlankRepeat = 0;
  uint16_t UnkBlankRepeat = 0;
  uint16_t RealTimeMin = 0;
  uint16_t ManualDelayTime = 0;
  uint16_t PushTime = 0;
  uint16_t ReadTime = 0;
  double DelayTime = 0;
  uint16_t ReadType = 0;  // 0 area, 1 height, other values the mean
  uint16_t MeaMethord = 0;
  uint16_t AutoSave = 0;
  double BlankLimit = 0;
  uint8_t ReMeasureBlank = 0;
  uint16_t SampleNum = 0;
  bool operator==(const MEASURE_PARAMS&) const = default;
};

// Auto-sampler positions of the method (12 bytes in files).
struct ASC_PARAMS {
  uint16_t BlankStdPos = 0;
  uint16_t StdPos = 0;
  uint16_t AutoStdPos = 0;
  uint16_t BlankUnkPos1 = 0;
  uint16_t BlankUnkPos2 = 0;
  uint16_t UnkPos = 0;
  bool operator==(const ASC_PARAMS&) const = default;
};

// Standard-solution block of the method (37 bytes in files).
struct STOCK_PARAMS {
  uint8_t IsAutoStd = 0;
  int32_t Unit[3] = {1, 1, 1};  // index into the concentration units
  double OrigConc[3] = {10.0, 10.0, 10.0};
  bool operator==(const STOCK_PARAMS&) const = default;
};

// Display, port and export settings (memory only; part of it is stored in
// method and data files).
struct SYSTEM_PARAMS {
  double IntTime = 0;
  uint8_t DataFileOpen = 0;  // 1 while the records hold an opened data file's settings
  int32_t Color[3] = {0, 0, 0};
  uint8_t AutoDraw = 0;
  double Low[3] = {0, 0, 0};
  double High[3] = {0, 0, 0};
  int32_t PlotBackColor[3] = {0, 0, 0};
  uint8_t ShowHorzGrid = 0;
  uint8_t ShowVertGrid = 0;
  QString Port;
  QString LastUser;
  uint8_t ExportStd = 0;
  uint8_t ExportItem[5] = {0, 0, 0, 0, 0};
  uint8_t ShowWizard = 0;
  uint8_t WizardPrint = 0;
  uint8_t WizardSave = 0;
  uint8_t UseAsc = 0;
  // In memory only, never stored in files.
  uint8_t InjectorSensorFlag = 0;  // injector sensors found at connect
  uint8_t HighConcCheck = 0;       // high washing after a too concentrated sample
  uint8_t RackChangePrompt = 0;    // ask for a new rack after the last vial position
  QString AscPort;
  bool operator==(const SYSTEM_PARAMS&) const = default;
};

// Print options.
struct PRINT_PARAMS {
  uint8_t StdItem[3] = {0, 0, 0};
  uint8_t TableItem[5] = {0, 0, 0, 0, 0};
  int32_t ReportPageStyle = 0;  // kept in the settings only
  int8_t ReportRangeStyle = 0;
  QString ReportRangeString;
  uint8_t Param_Print = 0;
  uint8_t Curve_Print = 0;
  uint8_t Info_Print = 0;
  uint8_t StdBlank_Print = 0;
  uint8_t Std_Print = 0;
  uint8_t UnkBlank_Print = 0;
  uint8_t Unk_Print = 0;
  uint8_t AData_Print = 0;
  uint8_t BData_Print = 0;
  uint8_t CData_Print = 0;
  uint8_t Sel_Print = 0;
};

// The report header.  The text members are fixed zero-terminated fields of
// code page 936 (a setter keeps at most width-1 bytes, cut at a character
// boundary).  The receive thread writes InstNum, SampNum and InstSerial while
// the GUI thread reads the header, so the texts are guarded by a lock.
class REPORT_INFO {
 public:
  static constexpr int kReportNumWidth = 20;
  static constexpr int kInstNumWidth = 20;
  static constexpr int kSampNumWidth = 20;
  static constexpr int kInstSerialWidth = 20;
  static constexpr int kSampleTypeWidth = 50;
  static constexpr int kSampleSourceWidth = 50;
  static constexpr int kSamplePretreatmentWidth = 100;
  static constexpr int kConsignorSectionWidth = 60;
  static constexpr int kMeasureSectionWidth = 60;

  REPORT_INFO();
  REPORT_INFO(const REPORT_INFO& other);
  REPORT_INFO& operator=(const REPORT_INFO& other);

  void SetReportNum(const QString& text);
  void SetInstNum(const QString& text);
  void SetSampNum(const QString& text);
  void SetInstSerial(const QString& text);
  void SetSampleType(const QString& text);
  void SetSampleSource(const QString& text);
  void SetSamplePretreatment(const QString& text);
  void SetConsignorSection(const QString& text);
  void SetMeasureSection(const QString& text);

  QString GetReportNum() const;
  QString GetInstNum() const;
  QString GetSampNum() const;
  QString GetSampleType() const;
  QString GetSampleSource() const;
  QString GetSamplePretreatment() const;
  QString GetConsignorSection() const;
  QString GetMeasureSection() const;
  QString GetInstSerial() const;

  float Temperature = 25.0f;  // degrees Celsius
  float Humidity = 60.0f;     // percent
  uint8_t IsPrintOptInfo = 1;

 private:
  struct Texts {
    char ReportNum[kReportNumWidth] = {};
    char InstNum[kInstNumWidth] = {};
    char SampNum[kSampNumWidth] = {};
    char InstSerial[kInstSerialWidth] = {};
    char SampleType[kSampleTypeWidth] = {};
    char SampleSource[kSampleSourceWidth] = {};
    char SamplePretreatment[kSamplePretreatmentWidth] = {};
    char ConsignorSection[kConsignorSectionWidth] = {};
    char MeasureSection[kMeasureSectionWidth] = {};
  };
  void Set(char* field, int width, const QString& text);
  QString Get(const char* field, int width) const;

  mutable std::mutex lock_;
  Texts texts_;
};

// Gradient program of the speciation accessory's two pumps (in memory only).
struct GRADIENT_PARAMS {
  static constexpr int kMaxRows = 10;
  int32_t RowCount = 0;               // rows in use, 0..10
  int32_t Time[kMaxRows] = {};        // end of the row's segment, whole minutes from the start
  float PercentA[kMaxRows] = {};      // share of pump A, %
  float PercentB[kMaxRows] = {};      // share of pump B, %
  float Flow[kMaxRows] = {};          // total flow, mL/min
  int32_t MaxPressure[kMaxRows] = {}; // upper pressure of the segment, in the unit shown
  int32_t CurveStyle[kMaxRows] = {};  // 1, 2 or 3
};

// The speciation settings' own copy of the lamp currents and high voltage
// (in memory only).
struct SA_LAMP_PARAMS {
  int32_t MainCurrent[3] = {50, 50, 50};  // mA, channels A, B, C
  int32_t AuxCurrent[3] = {50, 50, 50};   // mA
  float HV = 280.0f;                      // negative high voltage, V
};

// Pump settings of the speciation accessory.
struct PUMP_PARAMS {
  uint8_t PumpCount = 1;
  uint8_t UseGradTable = 0;
  float Flow = 0.0f;      // mL/min
  int32_t RunTime = 60;   // min
  float FlushFlow = 1.0f;
  int32_t FlushTime = 0;
  int32_t MaxPressure = 3000;
  int32_t MinPressure = 300;
  QString PressureUnit = QStringLiteral("psi");
};

// Filter of the live signal.  FilterType and Filter are read by the receive
// thread for every live point while the GUI thread may change them.
struct FILTER_PARAMS {
  // 0 none, 1 unsigned shaping filtering, 2 floating-point shaping filtering
  std::atomic<int32_t> FilterType{2};
  uint8_t AutoZero = 0;
  uint8_t SubtractBackground = 0;
  std::atomic<double> Filter{0.01};  // filtering coefficient
  double Correction = 0;
};

// Position of one frame window.
struct WINDOW_LAYOUT {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Flag = 0;
  bool operator==(const WINDOW_LAYOUT&) const = default;
};
