/*
 * Holds the storage behind the program-wide variables and one routine that empties the sample
 * lists. The list pointers start null, so code that runs before start-up has created the lists
 * must test them. Strings, records and captures are built while the program loads, in an order C++
 * does not fix between source files, so a static constructor elsewhere must not rely on them.
 */
#include "core/Globals.h"

TSampleList* StdBlankList = nullptr;
TSampleList* StdList = nullptr;
TSampleList* UnkBlankList = nullptr;
TSampleList* UnkList = nullptr;
TSampleDeleteList* StdDeleteList = nullptr;
TConcList* ConcList = nullptr;
TSaSampleList* SaSampleList = nullptr;
TUserList* UserList = nullptr;

std::atomic<bool> ReceiveStop{false};
std::atomic<bool> LinkMonitoring{false};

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
SA_LAMP_PARAMS SaLampParams;
int32_t SaReadTime = 0;
float SaAtomizerHeight = 0.0f;
GRADIENT_PARAMS GradientParams;
int32_t ValveStates[8] = {0, 0, 0, 0, 0, 0, 0, 0};
FILTER_PARAMS FilterParams;
USER_PARAMS CurrentUserInfo;
WINDOW_LAYOUT StdLayouts[StdLayoutCount];
WINDOW_LAYOUT SmpLayouts[SmpLayoutCount];

// Separate objects beside the live records: changing a live record leaves its Saved partner as it
// was.
SYSTEM_PARAMS SavedSystemParams;
CHANNEL_PARAMS SavedChannelParams;
LAMP_PARAMS SavedLampParams;
SAMPLING_PARAMS SavedSamplingParams;
ASC_PARAMS SavedAscParams;
MEASURE_PARAMS SavedMeasureParams;
STOCK_PARAMS SavedStockParams;

int32_t DRDisplayFormat = 0;
int32_t SipperSpeed = 0;
double DelayB = 0;
double FirstCarrierValveTime = 0;
double SecondCarrierValveTime = 0;
double SampleValveTime = 0;
int32_t ScanTime = 0;
int32_t ScanInterval = 0;
double ExpandFactor = 0;
QString LauncherPath;
// The array length comes from CurveEquationCount, so a further text needs that constant raised,
// while a removed one would leave an empty string at the end.
QString CurveEquationTexts[CurveEquationCount] = {
    QStringLiteral("1st [IF]=K1[C]+K0"),
    QStringLiteral("1st [C]=K1[IF]+K0"),
    QStringLiteral("2nd [C]=K2[IF]^2+K1[IF]+K0"),
    QStringLiteral("3rd [C]=K3[IF]^3+K2[IF]^2+K1[IF]+K0"),
};
int32_t MeasureStepCounts[2][4] = {};
int32_t CurveType[3] = {0, 0, 0};
uint8_t CurveFitted = 0;
double CurveCoef[3][10] = {};
double CurveCorrelation[3] = {};
int32_t CurrentSampleNo = 0;
int32_t CurrentRepeat = 0;
int32_t CurrentStdIndex = 0;
uint16_t FilamentBrightness = 248;
int32_t CapturePointSpacing = 20;
bool LocatePending = false;
std::atomic<bool> ExitRequested{false};
std::atomic<bool> DebugMode{false};

AtomicChannelPoint LiveRing[LiveRingLength];
AtomicChannelPoint SecondLiveRing[LiveRingLength];
// Slot 0 is a real slot, so -1 has to mean "no point yet"; a reader must test for it before
// indexing the rings.
std::atomic<int32_t> LiveRingIndex{-1};
AtomicChannelPoint LivePoint;
AtomicChannelPoint SecondLivePoint;
RAW_SAMPLE RawSample;
DOUBLE_CHANNEL_DATA_STRUCT PreviousPoint;
DOUBLE_CHANNEL_DATA_STRUCT LastStoredPoint;
std::atomic<bool> LivePointRejected{false};

TDoubleChannelDataList CaptureList;
TDoubleChannelDataList ReferenceLightList;
TDoubleChannelDataList SampleLightList;
TDoubleChannelDataList ReadingPointList;
std::mutex LiveListsMutex;

std::atomic<uint8_t> ReadingActive{0};
std::atomic<uint8_t> RunDisplay{0};
std::atomic<uint8_t> CaptureEnabled{0};
std::atomic<uint8_t> CaptureReferenceLight{0};
std::atomic<uint8_t> CaptureSampleLight{0};
std::atomic<uint8_t> RealTimeScanOn{0};
std::atomic<uint8_t> ShapingRestart{0};
std::atomic<uint8_t> ShapingFromAverage{0};
// Negative because tick 0 could be a real moment.
std::atomic<int64_t> ShapingRestartAtTick{-1};
std::atomic<uint8_t> StopRequested{0};
std::atomic<uint8_t> Measuring{0};
std::atomic<uint8_t> DoubleBeamMode{1};
std::atomic<uint8_t> KeepAlivePaused{0};
std::atomic<uint8_t> PumpStopped{1};


void ClearSampleLists() {
  for (TSampleList* list : {StdBlankList, StdList, UnkBlankList, UnkList}) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      SAMPLE_PARAMS* record = list->GetItems(i);
      // Captures go first, because after list->Clear() the records can no longer be reached
      // through the list. StdDeleteList and ConcList, which run parallel to StdList, are not
      // touched here.
      if (record && record->DataList) record->DataList->Clear();
    }
    list->Clear();
  }
}
