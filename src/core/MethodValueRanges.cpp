/*
 * Tests method values one by one against closed ranges and replaces a refused value with its
 * default. HoldMethodToRanges changes the caller's records in place through Whole and Real, which
 * report each replacement to Note, so the lines stand in the order of the checks.
 */
#include "core/MethodValueRanges.h"

#include <cmath>
#include <limits>

// The step counts from zero, not from lo. The default is returned untested, so callers must pass
// one that lies in the range.
long long RangeNotes::Whole(const char* key, long long value, long long def, long long lo, long long hi, int step) {
  if (value >= lo && value <= hi && (step <= 1 || value % step == 0)) return value;
  Note(QString::fromLatin1(key), QString::number(value), QString::number(def));
  return def;
}

double RangeNotes::Real(const char* key, double value, double def, double lo, double hi) {
  // NaN and the infinities are refused whatever the bounds are.
  if (std::isfinite(value) && value >= lo && value <= hi) return value;
  Note(QString::fromLatin1(key), QString::number(value, 'g', 10), QString::number(def, 'g', 10));
  return def;
}

void RangeNotes::Note(const QString& key, const QString& value, const QString& used) {
  // All four texts go in with one arg call, so a percent sign inside one of them is not taken for
  // a place marker.
  lines_ << QStringLiteral("%1: %2=%3 out of range, %4 used").arg(source_, key, value, used);
}

void HoldMethodToRanges(LAMP_PARAMS& lamps, SAMPLING_PARAMS& s, MEASURE_PARAMS& m, int32_t* sipperSpeed,
                        RangeNotes& n) {
  using namespace MethodRanges;
  constexpr long long kU16 = std::numeric_limits<uint16_t>::max();
  const char* mains[3] = {"LCCurrent[0]", "LCCurrent[1]", "LCCurrent[2]"};
  const char* auxes[3] = {"ALCCurrent[0]", "ALCCurrent[1]", "ALCCurrent[2]"};
  for (int c = 0; c < 3; ++c) {
    // Zero is in range and stays; 120 becomes 40 with a note.
    lamps.MainCurrent[c] = int32_t(n.Whole(mains[c], lamps.MainCurrent[c], 40, 0, MaxLampCurrent));
    lamps.AuxCurrent[c] = int32_t(n.Whole(auxes[c], lamps.AuxCurrent[c], 40, 0, MaxLampCurrent));
  }
  lamps.HV = int32_t(n.Whole("HV", lamps.HV, 280, MinHighVoltage, MaxHighVoltage));

  s.HClFirsAmt = n.Real("HClFirsAmt", s.HClFirsAmt, 1.0, 0.0, MaxCarrierVolume);
  s.HClSecondAmt = n.Real("HClSecondAmt", s.HClSecondAmt, 1.6, 0.0, MaxCarrierVolume);
  s.SampleAmt = n.Real("SampleAmt", s.SampleAmt, 1.0, 0.0, MaxSampleVolume);
  // No field of the page sets it: only what a volume can be.
  s.HClCleanAmt = n.Real("HClCleanAmt", s.HClCleanAmt, 1.0, 0.0, MaxVolume);
  // The cast loses nothing: Whole returns either the field's own value or the default given here.
  s.GasAmt = uint16_t(n.Whole("GasAmt", s.GasAmt, 300, 0, MaxGasFlow));
  s.PBGasAmt = uint16_t(n.Whole("PBGasAmt", s.PBGasAmt, 600, 0, MaxGasFlow));
  // For example, 205 lies between 50 and 220 but leaves 5 when divided by 10, so 200 is used.
  s.Temperature = uint16_t(n.Whole("Temperature", s.Temperature, 200, MinTemperature, MaxTemperature, TemperatureStep));

  m.StdZeroRepeat = uint16_t(n.Whole("StdZeroRepeat", m.StdZeroRepeat, 1, 1, MaxStdRepeat));
  m.StdRepeat = uint16_t(n.Whole("StdRepeat", m.StdRepeat, 1, 1, MaxStdRepeat));
  m.UnkRepeat = uint16_t(n.Whole("UnkRepeat", m.UnkRepeat, 1, 1, MaxUnkRepeat));
  m.StdBlankRepeat = uint16_t(n.Whole("StdBlankRepeat", m.StdBlankRepeat, 1, 1, MaxStdRepeat));
  m.UnkBlankRepeat = uint16_t(n.Whole("UnkBlankRepeat", m.UnkBlankRepeat, 1, 1, MaxStdRepeat));
  m.ManualDelayTime = uint16_t(n.Whole("ManualDelayTime", m.ManualDelayTime, 6, 0, MaxManualDelay));
  m.ReadTime = uint16_t(n.Whole("ReadTime", m.ReadTime, 15, MinReadTime, MaxReadTime));
  m.DelayTime = n.Real("DelayTime", m.DelayTime, 4.0, MinDelayTime, MaxDelayTime);
  // With two read types 0 and 1 pass, and 2 becomes 0.
  m.ReadType = uint16_t(n.Whole("ReadType", m.ReadType, 0, 0, ReadTypeCount - 1));
  // Every finite number passes, negative ones too; the bounds only satisfy Real's signature.
  m.BlankLimit = n.Real("BlankLimit", m.BlankLimit, 4.0, -std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max());
  // The upper bound is merely the largest number the cast can carry; 0 becomes 10.
  m.SampleNum = uint16_t(n.Whole("SampleNum", m.SampleNum, 10, 1, kU16));
  // A null pointer means the caller has no sipper speed to check, and no note is made.
  if (sipperSpeed) *sipperSpeed = int32_t(n.Whole("SipperSpeed", *sipperSpeed, 110, MinSipperSpeed, MaxSipperSpeed));
}
