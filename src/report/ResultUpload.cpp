/*
 * Collects the rows an upload would send and counts by reason what it leaves out, without touching
 * the database itself. PlanUpload walks the unknowns, drops whole records first, then resolves
 * each slot to an element, the element to a method channel, and the channel to a text with its
 * unit. UploadStatusText turns the same counters into one sentence, so a new reason for skipping
 * needs a counter in the first and a phrase in the second.
 */
#include "report/ResultUpload.h"

#include <array>
#include <cmath>

#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "report/ReportTexts.h"
#include "report/ResultCellTexts.h"

namespace {

constexpr int kBarcodeLength = 10;

// The element index a slot holds, or -1 for a slot the barcode window did
// not fill (NoElement, the default of every record).  Slots after the first
// that hold 0.0 are the unfilled default of records in data files written
// before unset slots said "none".
int SlotElement(float value, int slot) {
  // The range test is written as a negation so that NaN, for which every comparison is false, is
  // also refused. A fraction such as 2.5 fails the floor test.
  if (!(value >= 0.0f && value <= 10.0f) || value != std::floor(value)) return -1;
  if (slot > 0 && value == 0.0f) return -1;
  return static_cast<int>(value);
}

// The method channel (0 A, 1 B, 2 C) that measures element `element`, or -1.
int ChannelOfElement(Method& method, int element) {
  // The lowest channel wins when two channels measure the same element.
  for (int channel = 0; channel < 3; ++channel)
    if (method.ChannelParams.Element[channel] == element) return channel;
  return -1;
}

QString UploadUnitText(const SAMPLE_PARAMS& sample, int channel) {
  const int unit = sample.Unit[channel];
  // A unit number past the end of its list gives an empty text, and the concentration then goes up
  // without a unit.
  if (sample.Type == 0)
    return unit < static_cast<int>(LiquidUnits.size()) ? QString::fromUtf8(LiquidUnits[static_cast<size_t>(unit)])
                                                       : QString();
  return unit < static_cast<int>(SolidUnits.size()) ? QString::fromUtf8(SolidUnits[static_cast<size_t>(unit)])
                                                    : QString();
}

}  // namespace

UploadPlan PlanUpload(Method& method, Measurement& measurement) {
  UploadPlan plan;
  for (int i = 0; i < measurement.UnkList.Count(); ++i) {
    const SAMPLE_PARAMS* sample = measurement.UnkList.GetItems(i);
    if (!sample) continue;
    const QString code = sample->GetName();
    if (code.size() != kBarcodeLength) continue;
    ++plan.barcoded;
    if (sample->Measured != 1) {
      ++plan.notMeasured;
      continue;
    }
    if (SlotElement(sample->Element[0], 0) < 0) {
      ++plan.withoutItems;
      continue;
    }
    // Starts afresh for each record and is keyed by channel, so slots holding elements 3 and 3
    // send one row. The mark is set only once a row is certain.
    std::array<bool, 3> channelSent{false, false, false};
    for (int slot = 0; slot < 3; ++slot) {
      const int element = SlotElement(sample->Element[slot], slot);
      if (element < 0) continue;
      const int channel = ChannelOfElement(method, element);
      if (channel < 0) {
        ++plan.itemsNotInMethod;
        continue;
      }
      if (channelSent[static_cast<size_t>(channel)]) continue;
      const QString conc = UnknownConcText(method, measurement, i, channel);
      if (conc.isEmpty() || std::isnan(sample->Conc[channel])) {
        // Tells the two reasons apart: with Amount 0 the item counts under withoutConc, while with
        // Amount 1 and Volume 50 the missing number is put down to the curve.
        const bool weighed = sample->Amount != 0.0f && sample->Volume != 0.0f && std::isfinite(sample->Amount) &&
                             std::isfinite(sample->Volume);
        ++(weighed ? plan.withoutCurveConc : plan.withoutConc);
        continue;
      }
      // A negative value is counted and still sent, so this counter overlaps the rows instead of
      // adding to the items left out.
      if (sample->Conc[channel] < 0.0f) ++plan.negative;
      channelSent[static_cast<size_t>(channel)] = true;
      const QString symbol = QString::fromUtf8(ElementSymbols[static_cast<size_t>(element)]);
      // SlotElement has limited the element to 0..10, which is what makes it usable as an index
      // here.
      plan.rows.append({code, symbol, conc + UploadUnitText(*sample, channel)});
    }
  }
  return plan;
}

QString UploadStatusText(const UploadPlan& plan, const QString& where) {
  QStringList left;
  if (plan.notMeasured > 0) left << QString::fromUtf8(_UploadNotMeasuredStr).arg(plan.notMeasured);
  if (plan.withoutItems > 0) left << QString::fromUtf8(_UploadNoItemsStr).arg(plan.withoutItems);
  if (plan.itemsNotInMethod > 0) left << QString::fromUtf8(_UploadNotInMethodStr).arg(plan.itemsNotInMethod);
  if (plan.withoutConc > 0) left << QString::fromUtf8(_UploadNoConcStr).arg(plan.withoutConc);
  if (plan.withoutCurveConc > 0) left << QString::fromUtf8(_UploadNoCurveConcStr).arg(plan.withoutCurveConc);
  // Without rows there are two messages: no barcoded unknown at all, or barcoded ones that all
  // dropped out, followed by the reasons.
  if (plan.rows.isEmpty()) {
    if (plan.barcoded == 0) return QString::fromUtf8(_UploadNothingStr);
    return QString::fromUtf8(_UploadNoneSentStr) + left.join(QStringLiteral(", "));
  }
  QString text = QString::fromUtf8(_UploadDoneStr).arg(plan.rows.size()).arg(where);
  if (plan.negative > 0) text += QString::fromUtf8(_UploadNegativeStr).arg(plan.negative);
  if (!left.isEmpty()) text += QString::fromUtf8(_UploadNotSentStr) + left.join(QStringLiteral(", "));
  return text;
}
