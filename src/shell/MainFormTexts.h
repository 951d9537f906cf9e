#pragma once
// Resource texts of the main window, its status panels and the shared
// window routines (English, as shipped), and the "%s" substitution they use.
#include <QString>
#include <QStringList>

inline constexpr char _HeatOnStr[] = "Heater On";
inline constexpr char _IgniteStr[] = "Ignite";
inline constexpr char _LampOffStr[] = "Lamp Off";
inline constexpr char _OpenRefriStr[] = "Start cooling";
inline constexpr char _OpenMixingStr[] = "Start Stirring";
inline constexpr char _LevelStr[] = "Sensor: unknown";
inline constexpr char _GasFlowStr[] = "Main gas: --- Aux gas:--- mL/min";
inline constexpr char _AtomTemp[] = "Temp. :%s  \u00B0C";
inline constexpr char _NegVoltageStr[] = "Neg. Voltage: ---  V";
inline constexpr char _UnknownPressureStr[] = "Bottle Pressure: unknown";
inline constexpr char _Connect[] = "Online";
inline constexpr char _Disconnect[] = "Offline";
inline constexpr char _Speed[] = "Pack/sec.";
inline constexpr char _ACurrent[] = "A: %s Main I:%s mA Aux I:%s mA";
inline constexpr char _BCurrent[] = "B: %s Main I:%s mA Aux I:%s mA";
inline constexpr char _CCurrent[] = "C: %s Main I:%s mA Aux I:%s mA";
inline constexpr char _StdConcFmt[] = "Conc. [%s]";

// `format` (UTF-8) with each "%s" replaced, in order, by the next argument.
// The arguments are inserted as they stand and never read as formats; a
// "%s" without an argument is left out.
inline QString FormatResourceText(const char* format, const QStringList& arguments) {
  const QString pattern = QString::fromUtf8(format);
  QString result;
  int next = 0;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
      if (next < arguments.size()) result += arguments[next];
      ++next;
      ++i;
    } else {
      result += pattern[i];
    }
  }
  return result;
}
