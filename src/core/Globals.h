#pragma once
// The program-wide records, lists and values of the workstation.
//
// Every record is constructed with its start values when the program is
// loaded; the global start-up creates the lists and loads the settings.
// Values written by one thread and read by another (live data, instrument
// status, run flags, link state) are std::atomic.  A plain member of a method
// block that a worker thread writes (the Element of ChannelParams) is written
// through std::atomic_ref.
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/ReportPrintFlags.h"  // PreviewPrintRequested and the report print flags
#include "core/MyList.h"
#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "core/StatusRecords.h"


// ---- Sample lists (created and deleted by the global start-up/shutdown) ----
// In their fixed order: the order of the data file, of SeqNo numbering and of
// the lookup by sequence number.
extern TSampleList* StdBlankList;   // 1. carrier blanks
extern TSampleList* StdList;        // 2. standards
extern TSampleList* UnkBlankList;   // 3. sample blanks (at most five)
extern TSampleList* UnkList;        // 4. samples to be determined
extern TSampleDeleteList* StdDeleteList;  // fit flag per standard, parallel to StdList
extern TConcList* ConcList;               // concentration row per standard
extern TSaSampleList* SaSampleList;
extern TUserList* UserList;

// Empties the captures of every record of the four sample lists, then the
// lists themselves, in their fixed order; a missing (null) list is skipped.
void ClearSampleLists();

// ---- Link ----
// Receive side of the link: stop flag of the receive thread and its
// watchdog, watchdog on/off.
extern std::atomic<bool> ReceiveStop;
extern std::atomic<bool> LinkMonitoring;

// ---- Parameter records ----
extern SYSTEM_PARAMS SystemParams;
extern LAMP_PARAMS LampParams;
extern CHANNEL_PARAMS ChannelParams;
extern SAMPLING_PARAMS SamplingParams;
extern MEASURE_PARAMS MeasureParams;
extern ASC_PARAMS AscParams;
extern STOCK_PARAMS StockParams;
extern PRINT_PARAMS PrintParams;
extern REPORT_INFO ReportInfo;
extern PUMP_PARAMS PumpParams;
// Speciation accessory (in memory only, start values at every start):
// the settings dialog's lamp currents, reading time (min) and atomizer
// height (mm), the gradient program and the eight valve states (0 off,
// 1 on; valve 1 first).
extern SA_LAMP_PARAMS SaLampParams;
extern int32_t SaReadTime;
extern float SaAtomizerHeight;
extern GRADIENT_PARAMS GradientParams;
extern int32_t ValveStates[8];
extern FILTER_PARAMS FilterParams;
extern USER_PARAMS CurrentUserInfo;

constexpr int StdLayoutCount = 3;  // channel frames A, B, C of the standards page
constexpr int SmpLayoutCount = 4;  // three plot frames and the sample table
extern WINDOW_LAYOUT StdLayouts[StdLayoutCount];
extern WINDOW_LAYOUT SmpLayouts[SmpLayoutCount];

// ---- Method snapshot (see core/MethodSnapshot.h) ----
extern SYSTEM_PARAMS SavedSystemParams;
extern CHANNEL_PARAMS SavedChannelParams;
extern LAMP_PARAMS SavedLampParams;
extern SAMPLING_PARAMS SavedSamplingParams;
extern ASC_PARAMS SavedAscParams;
extern MEASURE_PARAMS SavedMeasureParams;
extern STOCK_PARAMS SavedStockParams;

// ---- Single values ----
extern int32_t DRDisplayFormat;   // decimals of dilution ratios, 0..5
extern int32_t SipperSpeed;       // r/min
extern double DelayB;             // auto-sampler valve constant
// Open times (s) of the auto-sampler injector valve for the first carrier,
// the second carrier and the sample: 1.25 x volume + DelayB.  0 until the
// setup page applies the volumes; read by the measurement.
extern double FirstCarrierValveTime;
extern double SecondCarrierValveTime;
extern double SampleValveTime;
extern int32_t ScanTime;          // s
extern int32_t ScanInterval;      // s
extern double ExpandFactor;
extern QString LauncherPath;
constexpr int CurveEquationCount = 4;
extern QString CurveEquationTexts[CurveEquationCount];
extern int32_t MeasureStepCounts[2][4];
extern int32_t CurveType[3];        // per channel: 0, 1 line, 2 quadratic, 3 cubic
extern uint8_t CurveFitted;
extern double CurveCoef[3][10];     // per channel k0..k3 in slots 0..3 (core/Calibration.h)
extern double CurveCorrelation[3];  // r of each channel's last fit
extern int32_t CurrentSampleNo;
extern int32_t CurrentRepeat;       // readings taken of the current sample
extern int32_t CurrentStdIndex;     // current standard of a run
extern uint16_t FilamentBrightness; // start 248
extern int32_t CapturePointSpacing; // start 20
// Set when a data file was read: the next Start first locates the current
// row.
extern bool LocatePending;
extern std::atomic<bool> ExitRequested;
extern std::atomic<bool> DebugMode;  // set by the entry routine from the command line
inline bool IsDebugMode() { return DebugMode.load(); }

// ---- Live data ----
constexpr int LiveRingLength = 1500;
extern AtomicChannelPoint LiveRing[LiveRingLength];
extern AtomicChannelPoint SecondLiveRing[LiveRingLength];
// Slot of the newest point of both rings; -1 until the first point.  The
// writer stores the slot first and then publishes the index (release); a
// reader loads the index with acquire.
extern std::atomic<int32_t> LiveRingIndex;
extern AtomicChannelPoint LivePoint;
extern AtomicChannelPoint SecondLivePoint;
// The readings of the last live frame (written by the receive thread).
extern RAW_SAMPLE RawSample;
// Receive thread only.
extern DOUBLE_CHANNEL_DATA_STRUCT PreviousPoint;
extern DOUBLE_CHANNEL_DATA_STRUCT LastStoredPoint;
extern std::atomic<bool> LivePointRejected;

// Live capture lists.  The receive thread appends to them while the GUI
// thread and the light monitoring read, trim and clear them: every access to
// these lists (and to the light monitoring's TScanLists) holds LiveListsMutex.
extern TDoubleChannelDataList CaptureList;
extern TDoubleChannelDataList ReferenceLightList;
extern TDoubleChannelDataList SampleLightList;
extern TDoubleChannelDataList ReadingPointList;
extern std::mutex LiveListsMutex;

// Run flags of the measurement, one byte each, read by the link's dispatcher.
extern std::atomic<uint8_t> ReadingActive;
extern std::atomic<uint8_t> RunDisplay;
extern std::atomic<uint8_t> CaptureEnabled;
extern std::atomic<uint8_t> CaptureReferenceLight;
extern std::atomic<uint8_t> CaptureSampleLight;
extern std::atomic<uint8_t> RealTimeScanOn;
extern std::atomic<uint8_t> ShapingRestart;
extern std::atomic<uint8_t> ShapingFromAverage;
// A restart set ahead for a moment: the first point stored at or after this
// program tick restarts the floating-point shaping from the mean of the last
// 50 ring points, as ShapingRestart with ShapingFromAverage does for the
// next point; -1 when none is set.  The receive thread clears it when it
// restarts.
extern std::atomic<int64_t> ShapingRestartAtTick;
extern std::atomic<uint8_t> StopRequested;
extern std::atomic<uint8_t> Measuring;  // 1 while the sample page measures a sample
extern std::atomic<uint8_t> DoubleBeamMode;  // start 1
extern std::atomic<uint8_t> KeepAlivePaused;  // 1: the keep-alive thread makes no poll
extern std::atomic<uint8_t> PumpStopped;      // 1 after a pump stop; start 1

