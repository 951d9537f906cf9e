#include "core/SampleCellText.h"

#include <cmath>

#include "core/FormatFloat.h"
#include "foundation/Constants.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"

namespace {

constexpr const char* kRackTexts[] = {"Rack 1", "Rack 2", "Rack 3"};
constexpr const char* kRackTypeTexts[] = {"32 tubes", "18 tubes", "10 tubes", "55 tubes"};

TSampleList* ListOfType(Measurement& measurement, int type) {
  switch (type) {
    case 0: return &measurement.StdBlankList;
    case 1: return &measurement.StdList;
    case 2: return &measurement.UnkBlankList;
    case 3: return &measurement.UnkList;
    default: return nullptr;
  }
}

// Where the last record was found: tables, prints and exports ask row after
// row, so the next record is usually the one after it.
thread_local int lastType = -1;
thread_local int lastIndex = -1;

bool At(Measurement& measurement, int type, int index, const SAMPLE_PARAMS* s) {
  const TSampleList* list = ListOfType(measurement, type);
  return list && index >= 0 && index < list->Count() && list->GetItems(index) == s;
}

const SAMPLE_PARAMS* LastStandard(Measurement& measurement) {
  const TSampleList& standards = measurement.StdList;
  return standards.Count() > 0 ? standards.GetItems(standards.Count() - 1) : nullptr;
}

// A sample whose signal beats the top standard's on any channel, whether
// the channel is in use or not.
bool AboveTopStandard(Measurement& measurement, const SAMPLE_PARAMS& s) {
  const SAMPLE_PARAMS* top = LastStandard(measurement);
  if (!top) return false;
  for (int c = 0; c < 3; ++c)
    if (s.IF[c] > top->IF[c]) return true;
  return false;
}

QString ChannelText(Method& method, Measurement& measurement, int tab, const SAMPLE_PARAMS& s, int type, bool excluded,
                    int ch) {
  switch (tab) {
    case 0:
      if (!s.Measured || excluded) return QString();
      return FormatFloat("0.00", s.IF[ch]);
    case 1:
      if (!s.Measured || excluded) return QString();
      if (type == 1) return FormatFloat("0.0000", s.Conc[ch]);
      if (type == 3) return FormatFloat("0.0000", s.Conc[ch] < 0 ? 0.0 : double(s.Conc[ch]) * s.Factor[ch]);
      return QString();
    case 2:
      return excluded ? QString() : FormatFloat("0.0000", s.SD[ch]);
    case 3:
      return excluded ? QString() : FormatFloat("0.00", s.RSD[ch]);
    case 4: {
      if (&s != LastStandard(measurement) || !s.Measured) return QString();
      const double k1 = method.CurveCoef[ch][1];
      if (k1 == 0) return QString();
      const SAMPLE_PARAMS* first = measurement.StdList.GetItems(0);
      return FormatFloat("0.0000", 3.0 * first->SD[ch] / std::fabs(1.0 / k1));
    }
    default:
      return QString();
  }
}

}  // namespace

int SampleColumnChannel(Method& method, int column) {
  const std::vector<int> channels = ChannelsOfConfig(method.ChannelParams.ChannelConfig);
  const int slot = column - SampleFirstChannelColumn;
  if (slot < 0 || slot >= static_cast<int>(channels.size())) return 0;
  return channels[static_cast<size_t>(slot)];
}

bool LocateSample(Measurement& measurement, const SAMPLE_PARAMS* s, int* type, int* index) {
  *type = -1;
  *index = -1;
  if (!s) return false;
  const int hints[][2] = {{lastType, lastIndex}, {lastType, lastIndex + 1}, {lastType + 1, 0}, {lastType + 2, 0}};
  for (const auto& hint : hints) {
    if (At(measurement, hint[0], hint[1], s)) {
      *type = lastType = hint[0];
      *index = lastIndex = hint[1];
      return true;
    }
  }
  for (int t = 0; t < 4; ++t) {
    const int i = ListOfType(measurement, t)->IndexOf(s);
    if (i >= 0) {
      *type = lastType = t;
      *index = lastIndex = i;
      return true;
    }
  }
  return false;
}

bool IsExcludedStandard(Measurement& measurement, const SAMPLE_PARAMS* s) {
  int type = -1;
  int i = -1;
  if (!LocateSample(measurement, s, &type, &i) || type != 1) return false;
  return i < measurement.StdDeleteList.Count() && measurement.StdDeleteList.GetItems(i)->Value == 1;
}

int SampleListTypeOf(Measurement& measurement, const SAMPLE_PARAMS* s) {
  int type = -1;
  int i = -1;
  LocateSample(measurement, s, &type, &i);
  return type;
}

QString SampleCellText(Method& method, Measurement& measurement, int tab, const SAMPLE_PARAMS* s, int column) {
  if (!s) return QString();
  int type = -1;
  int index = -1;
  LocateSample(measurement, s, &type, &index);
  const bool excluded = type == 1 && index < measurement.StdDeleteList.Count() &&
                        measurement.StdDeleteList.GetItems(index)->Value == 1;
  if (column == 0) {
    if (type == 0 || type == 1 || type == 2) return s->GetNo();
    if (type == 3) return AboveTopStandard(measurement, *s) ? s->GetName() + QLatin1Char('*') : s->GetName();
    return QString();
  }
  if (column >= 1 && column <= 3) {
    if (excluded) return QString();
    if (column == 1) return s->Area >= 1 && s->Area <= 3 ? QString::fromLatin1(kRackTexts[s->Area - 1]) : QString();
    if (column == 2) return s->Disk >= 1 && s->Disk <= 4 ? QString::fromLatin1(kRackTypeTexts[s->Disk - 1]) : QString();
    return QString::number(s->Cup);
  }
  if (column < SampleFirstChannelColumn || column > 6) return QString();
  const int ch = SampleColumnChannel(method, column);
  if (measurement.LampStates[ch] != LampInUse) return QStringLiteral("0");
  return ChannelText(method, measurement, tab, *s, type, excluded, ch);
}

QString SampleColumnTitle(Method& method, int tab, int column) {
  static constexpr const char* kFixedTitles[] = {"Sample", "Rack No.", "Rack type", "Pos."};
  if (column >= 0 && column < SampleFirstChannelColumn) return QString::fromLatin1(kFixedTitles[column]);
  if (column > 6) return QString();
  const int ch = SampleColumnChannel(method, column);
  QString text = ElementSymbolText(method.ChannelParams.Element[ch]);
  if (tab == 1) {
    const int unit = method.StockParams.Unit[ch];
    const QString name = unit >= 0 && unit < static_cast<int>(ConcUnits.size()) ? QString::fromLatin1(ConcUnits[unit])
                                                                               : QString();
    text += QLatin1Char('(') + name + QLatin1Char(')');
  }
  return text;
}
