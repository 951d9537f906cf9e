#pragma once
// Keeps one test's program-wide values out of the next.
//
// The guard copies the method records, the run flags and the single values
// of core/Globals.h when it is made and puts them back when it goes out of
// scope, so a test (or a fixture holding a guard) changes them freely and
// never resets them by hand.  The instrument's status is not kept here: it
// belongs to the Instrument, and a fresh Instrument starts a fresh Status
// (support/SimInstrument.h).
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/Globals.h"
#include "core/LampStates.h"

class ProgramValuesGuard {
 public:
  ProgramValuesGuard() = default;
  ~ProgramValuesGuard() {
    SystemParams = system_;
    LampParams = lamp_;
    ChannelParams = channel_;
    SamplingParams = sampling_;
    MeasureParams = measure_;
    AscParams = asc_;
    StockParams = stock_;
    PrintParams = print_;
    ReportInfo = report_;
    PumpParams = pump_;
    SaLampParams = saLamp_;
    SaReadTime = saReadTime_;
    SaAtomizerHeight = saHeight_;
    GradientParams = gradient_;
    std::copy(valves_.begin(), valves_.end(), ValveStates);
    std::copy(lampStates_.begin(), lampStates_.end(), LampStates);
    LampChannelMask = lampMask_;
    FilterParams.FilterType.store(filterType_);
    FilterParams.AutoZero = filterAutoZero_;
    FilterParams.SubtractBackground = filterBackground_;
    FilterParams.Filter.store(filter_);
    FilterParams.Correction = filterCorrection_;
    CurrentUserInfo = user_;
    DelayB = delayB_;
    SipperSpeed = sipperSpeed_;
    FirstCarrierValveTime = valveTimes_[0];
    SecondCarrierValveTime = valveTimes_[1];
    SampleValveTime = valveTimes_[2];
    ScanTime = scanTime_;
    ScanInterval = scanInterval_;
    for (std::size_t i = 0; i < flags_.size(); ++i) Flag(i).store(flags_[i]);
    ExitRequested.store(exitRequested_);
    DebugMode.store(debugMode_);
  }
  ProgramValuesGuard(const ProgramValuesGuard&) = delete;
  ProgramValuesGuard& operator=(const ProgramValuesGuard&) = delete;

 private:
  static std::atomic<uint8_t>& Flag(std::size_t i) {
    std::atomic<uint8_t>* const flags[] = {&Measuring,       &StopRequested,  &KeepAlivePaused, &DoubleBeamMode,
                                           &PumpStopped,     &ReadingActive,  &RunDisplay,      &CaptureEnabled,
                                           &RealTimeScanOn,  &CaptureReferenceLight, &CaptureSampleLight};
    return *flags[i];
  }
  static std::array<uint8_t, 11> Flags() {
    std::array<uint8_t, 11> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Flag(i).load();
    return out;
  }

  SYSTEM_PARAMS system_ = SystemParams;
  LAMP_PARAMS lamp_ = LampParams;
  CHANNEL_PARAMS channel_ = ChannelParams;
  SAMPLING_PARAMS sampling_ = SamplingParams;
  MEASURE_PARAMS measure_ = MeasureParams;
  ASC_PARAMS asc_ = AscParams;
  STOCK_PARAMS stock_ = StockParams;
  PRINT_PARAMS print_ = PrintParams;
  REPORT_INFO report_ = ReportInfo;
  PUMP_PARAMS pump_ = PumpParams;
  SA_LAMP_PARAMS saLamp_ = SaLampParams;
  int32_t saReadTime_ = SaReadTime;
  float saHeight_ = SaAtomizerHeight;
  GRADIENT_PARAMS gradient_ = GradientParams;
  std::array<int32_t, 8> valves_{ValveStates[0], ValveStates[1], ValveStates[2], ValveStates[3],
                                 ValveStates[4], ValveStates[5], ValveStates[6], ValveStates[7]};
  std::array<uint16_t, 3> lampStates_{LampStates[0], LampStates[1], LampStates[2]};
  int32_t lampMask_ = LampChannelMask;
  int32_t filterType_ = FilterParams.FilterType.load();
  uint8_t filterAutoZero_ = FilterParams.AutoZero;
  uint8_t filterBackground_ = FilterParams.SubtractBackground;
  double filter_ = FilterParams.Filter.load();
  double filterCorrection_ = FilterParams.Correction;
  USER_PARAMS user_ = CurrentUserInfo;
  double delayB_ = DelayB;
  int32_t sipperSpeed_ = SipperSpeed;
  std::array<double, 3> valveTimes_{FirstCarrierValveTime, SecondCarrierValveTime, SampleValveTime};
  int32_t scanTime_ = ScanTime;
  int32_t scanInterval_ = ScanInterval;
  std::array<uint8_t, 11> flags_ = Flags();
  bool exitRequested_ = ExitRequested.load();
  bool debugMode_ = DebugMode.load();
};
