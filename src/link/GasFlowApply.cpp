#include "link/GasFlowApply.h"

#include <atomic>
#include <optional>

#include "core/Method.h"
#include "foundation/Clock.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/LiveHandOver.h"
#include "link/TVtComm32.h"

namespace {

constexpr char kCarrierRangeText[] =
    "Argon flow range is 0~1000/min, please input again";  // _InputAgeArNumStr
constexpr char kShieldRangeText[] =
    "Shield gas flow range is 0-1000ml/min, please input again!";  // _InputAgeShieldStr
constexpr char kSendFailedText[] =
    "Set carrier and shielding traffic command errors";  // _Command_error52
constexpr char kBadTextText[] =
    "Set the argon carrier gas, shield gas flow rate error, please input again";  // _ResetGasStr
constexpr char kErrorCaption[] = "Error";

void Box(const char* text) {
  PresentMessage(QString::fromUtf8(text), QString::fromUtf8(kErrorCaption), MB_OK | MB_ICONSTOP);
}

// The text as a whole number; nothing when it is no number.  The range is
// tested on this value, before it is narrowed to the 16 bits of the setting.
std::optional<qlonglong> FlowOf(const QString& text) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

bool InRange(qlonglong flow) { return flow >= 0 && flow <= MaxGasFlow; }

bool SendFlows(TVtComm32* link, uint16_t carrier, uint16_t shield) {
  // A frame the instrument did not answer is asked once more half a second later.
  return link && link->Exchange([&](LinkCommands& c) { return c.SetGasFlows(carrier, shield); },
                                {.seconds = 2, .again = 1, .pauseMs = 500})
                     .Done();
}

// Without a link the texts are checked and stored and the send fails.
bool ApplyGasFlowTexts(Method& method, TVtComm32* link, const QString& carrierText, const QString& shieldText) {
  const auto carrier = FlowOf(carrierText);
  if (!carrier) {
    Box(kBadTextText);
    return false;
  }
  if (!InRange(*carrier)) {
    Box(kCarrierRangeText);
    return false;
  }
  const auto carrierFlow = static_cast<uint16_t>(*carrier);
  method.SamplingParams.GasAmt = carrierFlow;

  const auto shield = FlowOf(shieldText);
  if (!shield) {
    Box(kBadTextText);
    return false;
  }
  if (!InRange(*shield)) {
    Box(kShieldRangeText);
    return false;
  }
  const auto shieldFlow = static_cast<uint16_t>(*shield);
  method.SamplingParams.PBGasAmt = shieldFlow;

  if (!SendFlows(link, carrierFlow, shieldFlow)) {
    Box(kSendFailedText);
    return false;
  }
  return true;
}

}  // namespace

bool ApplyGasFlowTexts(Instrument& instrument, Method& method, const QString& carrierText, const QString& shieldText) {
  return ApplyGasFlowTexts(method, &instrument.Link(), carrierText, shieldText);
}

bool ApplyGasFlowsFromAnyThread(Instrument& instrument, Method& method,
                                const std::function<std::pair<QString, QString>()>& readTexts) {
  std::pair<QString, QString> texts;
  if (readTexts) RunOnGuiThreadAndWait([&] { texts = readTexts(); });
  return ApplyGasFlowTexts(instrument, method, texts.first, texts.second);
}
