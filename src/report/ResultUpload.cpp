#include "report/ResultUpload.h"

#include <array>

#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "report/ResultCellTexts.h"

namespace {

constexpr int kBarcodeLength = 10;

// The method channel (0 A, 1 B, 2 C) that measures element `element`
// (a slot value), or -1.
int ChannelOfElement(Method& method, float element) {
  for (int channel = 0; channel < 3; ++channel) {
    const int measured = method.ChannelParams.Element[channel];
    if (measured <= 10 && static_cast<float>(measured) == element) return channel;
  }
  return -1;
}

QString UploadUnitText(const SAMPLE_PARAMS& sample, int channel) {
  const int unit = sample.Unit[channel];
  if (sample.Type == 0)
    return unit < static_cast<int>(LiquidUnits.size()) ? QString::fromUtf8(LiquidUnits[static_cast<size_t>(unit)])
                                                       : QString();
  return unit < static_cast<int>(SolidUnits.size()) ? QString::fromUtf8(SolidUnits[static_cast<size_t>(unit)])
                                                    : QString();
}

}  // namespace

QList<LabResult> UploadRows(Method& method, Measurement& measurement) {
  QList<LabResult> rows;
  for (int i = 0; i < measurement.UnkList.Count(); ++i) {
    const SAMPLE_PARAMS* sample = measurement.UnkList.GetItems(i);
    if (!sample) continue;
    const QString code = sample->GetName();
    if (code.size() != kBarcodeLength) continue;
    std::array<bool, 3> channelSent{false, false, false};
    for (int slot = 0; slot < 3; ++slot) {
      const int channel = ChannelOfElement(method, sample->Element[slot]);
      if (channel < 0) break;
      if (channelSent[static_cast<size_t>(channel)]) continue;
      const QString conc = UnknownConcText(method, measurement, i, channel);
      if (conc.isEmpty()) continue;
      channelSent[static_cast<size_t>(channel)] = true;
      const QString element = QString::fromUtf8(ElementSymbols[method.ChannelParams.Element[channel]]);
      rows.append({code, element, conc + UploadUnitText(*sample, channel)});
    }
  }
  return rows;
}
