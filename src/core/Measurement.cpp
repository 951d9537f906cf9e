#include "core/Measurement.h"

#include <stdexcept>

namespace {
std::atomic<bool> g_measurementExists{false};

// Claims the one Measurement before any member is bound.
bool Claim(bool owner) {
  if (owner && g_measurementExists.exchange(true)) throw std::logic_error("only one Measurement may exist at a time");
  return owner;
}

// The program-wide list when it exists and the view wants it, else `own`.
template <class List>
List& Pick(bool owner, List* global, List& own) {
  return !owner && global ? *global : own;
}
}  // namespace

struct Measurement::Lists {
  explicit Lists(bool owner) : claimed(Claim(owner)) {}
  bool claimed;
  TSampleList stdBlank;
  TSampleList std;
  TSampleList unkBlank;
  TSampleList unk;
  TSampleDeleteList stdDelete;
  TConcList conc;
  TSaSampleList saSamples;
};

Measurement::Measurement() : Measurement(OldNames{}, true) {
  Reset();
  ::StdBlankList = &StdBlankList;
  ::StdList = &StdList;
  ::UnkBlankList = &UnkBlankList;
  ::UnkList = &UnkList;
  ::StdDeleteList = &StdDeleteList;
  ::ConcList = &ConcList;
  ::SaSampleList = &SaSampleList;
}

Measurement::Measurement(OldNames) : Measurement(OldNames{}, false) {}

Measurement::Measurement(OldNames, bool owner)
    : lists_(std::make_unique<Lists>(owner)),
      owner_(owner),
      StdBlankList(Pick(owner, ::StdBlankList, lists_->stdBlank)),
      StdList(Pick(owner, ::StdList, lists_->std)),
      UnkBlankList(Pick(owner, ::UnkBlankList, lists_->unkBlank)),
      UnkList(Pick(owner, ::UnkList, lists_->unk)),
      StdDeleteList(Pick(owner, ::StdDeleteList, lists_->stdDelete)),
      ConcList(Pick(owner, ::ConcList, lists_->conc)),
      SaSampleList(Pick(owner, ::SaSampleList, lists_->saSamples)),
      CurrentSampleNo(::CurrentSampleNo),
      CurrentRepeat(::CurrentRepeat),
      CurrentStdIndex(::CurrentStdIndex),
      MeasureStepCounts(::MeasureStepCounts),
      LocatePending(::LocatePending),
      ReadingActive(::ReadingActive),
      RunDisplay(::RunDisplay),
      CaptureEnabled(::CaptureEnabled),
      CaptureReferenceLight(::CaptureReferenceLight),
      CaptureSampleLight(::CaptureSampleLight),
      RealTimeScanOn(::RealTimeScanOn),
      ShapingRestart(::ShapingRestart),
      ShapingFromAverage(::ShapingFromAverage),
      ShapingRestartAtTick(::ShapingRestartAtTick),
      StopRequested(::StopRequested),
      Measuring(::Measuring),
      DoubleBeamMode(::DoubleBeamMode),
      KeepAlivePaused(::KeepAlivePaused),
      PumpStopped(::PumpStopped),
      LiveRing(::LiveRing),
      SecondLiveRing(::SecondLiveRing),
      LiveRingIndex(::LiveRingIndex),
      LivePoint(::LivePoint),
      SecondLivePoint(::SecondLivePoint),
      RawSample(::RawSample),
      PreviousPoint(::PreviousPoint),
      LastStoredPoint(::LastStoredPoint),
      LivePointRejected(::LivePointRejected),
      CaptureList(::CaptureList),
      ReferenceLightList(::ReferenceLightList),
      SampleLightList(::SampleLightList),
      ReadingPointList(::ReadingPointList),
      LiveListsMutex(::LiveListsMutex),
      HalfSlope(::HalfSlope),
      LastReference(::LastReference),
      DoubleBeam(::DoubleBeam),
      InterferenceLightOffMask(::InterferenceLightOffMask),
      InterferenceTestMode(::InterferenceTestMode),
      LampStates(::LampStates),
      LampChannelMask(::LampChannelMask),
      CurrentRack(::CurrentRack),
      CurrentRackTray(::CurrentRackTray),
      FreeRackPositions(::FreeRackPositions),
      UsedRackPositions(::UsedRackPositions),
      InsertSampleMode(::InsertSampleMode),
      CupNameMode(::CupNameMode),
      CupBaseName(::CupBaseName),
      CupNumber(::CupNumber),
      CupStartMode(::CupStartMode),
      CupPosition(::CupPosition),
      DilutionAmount(::DilutionAmount),
      DilutionVolume(::DilutionVolume) {}

Measurement::~Measurement() {
  if (!owner_) return;
  ClearSampleLists();
  for (TSampleList** list : {&::StdBlankList, &::StdList, &::UnkBlankList, &::UnkList}) *list = nullptr;
  ::StdDeleteList = nullptr;
  ::ConcList = nullptr;
  ::SaSampleList = nullptr;
  Reset();
  g_measurementExists = false;
}

void Measurement::ClearSampleLists() {
  for (TSampleList* list : {&StdBlankList, &StdList, &UnkBlankList, &UnkList}) {
    for (int i = 0; i < list->Count(); ++i) {
      SAMPLE_PARAMS* record = list->GetItems(i);
      if (record && record->DataList) record->DataList->Clear();
    }
    list->Clear();
  }
}

void Measurement::Reset() {
  CurrentSampleNo = 0;
  CurrentRepeat = 0;
  CurrentStdIndex = 0;
  for (auto& row : MeasureStepCounts)
    for (int32_t& count : row) count = 0;
  LocatePending = false;
  for (std::atomic<uint8_t>* flag :
       {&ReadingActive, &RunDisplay, &CaptureEnabled, &CaptureReferenceLight, &CaptureSampleLight, &RealTimeScanOn,
        &ShapingRestart, &ShapingFromAverage, &StopRequested, &Measuring, &KeepAlivePaused})
    flag->store(0);
  ShapingRestartAtTick.store(-1);
  DoubleBeamMode.store(1);
  PumpStopped.store(1);
  const DOUBLE_CHANNEL_DATA_STRUCT zero;
  for (int i = 0; i < LiveRingLength; ++i) {
    LiveRing[i].Store(zero);
    SecondLiveRing[i].Store(zero);
  }
  LiveRingIndex.store(-1);
  LivePoint.Store(zero);
  SecondLivePoint.Store(zero);
  for (int i = 0; i < 3; ++i) RawSample.Set(i, 0);
  PreviousPoint = zero;
  LastStoredPoint = zero;
  LivePointRejected.store(false);
  {
    std::lock_guard<std::mutex> lock(LiveListsMutex);
    CaptureList.Clear();
    ReferenceLightList.Clear();
    SampleLightList.Clear();
    ReadingPointList.Clear();
  }
  for (int c = 0; c < 3; ++c) {
    HalfSlope[c].store(0.0);
    LastReference[c].store(0.0);
    LampStates[c] = LampInUse;
  }
  DoubleBeam = DoubleBeamState{};
  InterferenceLightOffMask.store(0);
  InterferenceTestMode.store(0);
  LampChannelMask = 0;
  ResetSampleEntryValues(*this);
}
