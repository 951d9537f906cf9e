#include "core/Method.h"

#include <atomic>
#include <stdexcept>

#include "core/MethodState.h"

namespace {
std::atomic<bool> g_methodExists{false};
}  // namespace

Method::Method(OldNames)
    : SystemParams(::SystemParams),
      LampParams(::LampParams),
      ChannelParams(::ChannelParams),
      SamplingParams(::SamplingParams),
      MeasureParams(::MeasureParams),
      AscParams(::AscParams),
      StockParams(::StockParams),
      PrintParams(::PrintParams),
      ReportInfo(::ReportInfo),
      PumpParams(::PumpParams),
      FilterParams(::FilterParams),
      StdLayouts(::StdLayouts),
      SmpLayouts(::SmpLayouts),
      SaLampParams(::SaLampParams),
      SaReadTime(::SaReadTime),
      SaAtomizerHeight(::SaAtomizerHeight),
      GradientParams(::GradientParams),
      ValveStates(::ValveStates),
      SavedSystemParams(::SavedSystemParams),
      SavedChannelParams(::SavedChannelParams),
      SavedLampParams(::SavedLampParams),
      SavedSamplingParams(::SavedSamplingParams),
      SavedAscParams(::SavedAscParams),
      SavedMeasureParams(::SavedMeasureParams),
      SavedStockParams(::SavedStockParams),
      DRDisplayFormat(::DRDisplayFormat),
      SipperSpeed(::SipperSpeed),
      DelayB(::DelayB),
      FirstCarrierValveTime(::FirstCarrierValveTime),
      SecondCarrierValveTime(::SecondCarrierValveTime),
      SampleValveTime(::SampleValveTime),
      ScanTime(::ScanTime),
      ScanInterval(::ScanInterval),
      ExpandFactor(::ExpandFactor),
      FilamentBrightness(::FilamentBrightness),
      CapturePointSpacing(::CapturePointSpacing),
      MethodReservedValue(::MethodReservedValue),
      CurveEquationTexts(::CurveEquationTexts),
      CurveType(::CurveType),
      CurveFitted(::CurveFitted),
      CurveCoef(::CurveCoef),
      CurveCorrelation(::CurveCorrelation) {}

Method::Method() : Method(OldNames{}) {
  if (g_methodExists.exchange(true)) throw std::logic_error("only one Method may exist at a time");
  owner_ = true;
  Reset();
}

Method::~Method() {
  if (!owner_) return;
  Reset();
  g_methodExists = false;
}

void Method::Reset() {
  SystemParams = SYSTEM_PARAMS{};
  LampParams = LAMP_PARAMS{};
  StoreChannelParams(*this, CHANNEL_PARAMS{});
  SamplingParams = SAMPLING_PARAMS{};
  MeasureParams = MEASURE_PARAMS{};
  AscParams = ASC_PARAMS{};
  StockParams = STOCK_PARAMS{};
  PrintParams = PRINT_PARAMS{};
  ReportInfo = REPORT_INFO{};
  PumpParams = PUMP_PARAMS{};
  const FILTER_PARAMS filter;
  FilterParams.FilterType.store(filter.FilterType.load());
  FilterParams.AutoZero = filter.AutoZero;
  FilterParams.SubtractBackground = filter.SubtractBackground;
  FilterParams.Filter.store(filter.Filter.load());
  FilterParams.Correction = filter.Correction;
  for (WINDOW_LAYOUT& layout : StdLayouts) layout = WINDOW_LAYOUT{};
  for (WINDOW_LAYOUT& layout : SmpLayouts) layout = WINDOW_LAYOUT{};
  SaLampParams = SA_LAMP_PARAMS{};
  SaReadTime = 0;
  SaAtomizerHeight = 0.0f;
  GradientParams = GRADIENT_PARAMS{};
  for (int32_t& valve : ValveStates) valve = 0;
  SavedSystemParams = SYSTEM_PARAMS{};
  SavedChannelParams = CHANNEL_PARAMS{};
  SavedLampParams = LAMP_PARAMS{};
  SavedSamplingParams = SAMPLING_PARAMS{};
  SavedAscParams = ASC_PARAMS{};
  SavedMeasureParams = MEASURE_PARAMS{};
  SavedStockParams = STOCK_PARAMS{};
  DRDisplayFormat = 0;
  SipperSpeed = 0;
  DelayB = 0;
  FirstCarrierValveTime = 0;
  SecondCarrierValveTime = 0;
  SampleValveTime = 0;
  ScanTime = 0;
  ScanInterval = 0;
  ExpandFactor = 0;
  FilamentBrightness = 248;
  CapturePointSpacing = 20;
  MethodReservedValue = 3;
  for (int32_t& type : CurveType) type = 0;
  CurveFitted = 0;
  for (auto& channel : CurveCoef)
    for (double& k : channel) k = 0;
  for (double& r : CurveCorrelation) r = 0;
}
