#pragma once
// The ranges the setup page accepts for the method's values, and the check
// that holds values read from "Qelto.ini" or a method file to them: a value
// the page would refuse (or a field could not carry) takes the key's default,
// and a note names it for the run log.  A value the page accepts is kept as
// it stands.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/ParamRecords.h"

namespace MethodRanges {
inline constexpr int MaxGasFlow = 1000;          // mL/min, carrier and shield
inline constexpr int MinTemperature = 50;        // degrees, in steps of 10
inline constexpr int MaxTemperature = 220;
inline constexpr int TemperatureStep = 10;
inline constexpr int MinHighVoltage = 200;       // V
inline constexpr int MaxHighVoltage = 400;
inline constexpr int MaxLampCurrent = 100;       // mA
inline constexpr double MaxCarrierVolume = 3.0;  // mL, each carrier liquid
inline constexpr double MaxSampleVolume = 6.0;   // mL, the largest any work mode takes
inline constexpr double MaxVolume = 65.535;      // mL, what a volume of the line can be
inline constexpr int MaxStdRepeat = 20;          // standards, zero standard, blanks
inline constexpr int MaxUnkRepeat = 60;
inline constexpr int MaxManualDelay = 20;        // s
inline constexpr int MinReadTime = 1;            // s
inline constexpr int MaxReadTime = 20;
inline constexpr double MinDelayTime = 1.0;      // s
inline constexpr double MaxDelayTime = 20.0;
inline constexpr int ReadTypeCount = 2;          // area, height
inline constexpr int MinSipperSpeed = 10;        // r/min
inline constexpr int MaxSipperSpeed = 300;
}  // namespace MethodRanges

// Collects the notes of one reading ("<source>: <key>=<value> out of range,
// <default> used").
class RangeNotes {
 public:
  explicit RangeNotes(QString source) : source_(std::move(source)) {}
  // `value` when lo <= value <= hi (and a multiple of `step` when given),
  // else `def` with a note.
  long long Whole(const char* key, long long value, long long def, long long lo, long long hi, int step = 1);
  // `value` when finite and lo <= value <= hi, else `def` with a note.
  double Real(const char* key, double value, double def, double lo, double hi);
  void Note(const QString& key, const QString& value, const QString& used);
  const QStringList& Lines() const { return lines_; }

 private:
  QString source_;
  QStringList lines_;
};

// Holds the method blocks to the page's ranges (the defaults are those of
// "Qelto.ini").  `sipperSpeed` may be null.
void HoldMethodToRanges(LAMP_PARAMS& lamps, SAMPLING_PARAMS& sampling, MEASURE_PARAMS& measure,
                        int32_t* sipperSpeed, RangeNotes& notes);
