#include "core/SignalCalc.h"

#include <cmath>
#include <cstdint>

#include "core/Method.h"
#include "core/Session.h"

void ComputeAreaSignal(const TDoubleChannelDataList& capture, double out[3]) {
  for (int ch = 0; ch < 3; ++ch) {
    double sum = 0.0;
    for (int i = 0; i < capture.Count(); ++i)
      sum += capture.GetItems(i)->Get(ch) * kLivePointSeconds;
    out[ch] = sum;
  }
}

void ComputeHeightSignal(const TDoubleChannelDataList& capture, double out[3]) {
  for (int ch = 0; ch < 3; ++ch) {
    out[ch] = 0.0;
    if (capture.Count() == 0) continue;
    // Starts with the first value; only a strictly larger value replaces it.
    double peak = capture.GetItems(0)->Get(ch);
    for (int i = 1; i < capture.Count(); ++i) {
      const double v = capture.GetItems(i)->Get(ch);
      if (v > peak) peak = v;
    }
    out[ch] = peak;
  }
}

void ComputeMeanSignal(const TDoubleChannelDataList& capture, double out[3]) {
  for (int ch = 0; ch < 3; ++ch) {
    double sum = 0.0;
    for (int i = 0; i < capture.Count(); ++i) sum += capture.GetItems(i)->Get(ch);
    out[ch] = capture.Count() > 0 ? sum / capture.Count() : 0.0;
  }
}

void ComputeChannelSignals(Method& method, Session& session, const TDoubleChannelDataList& capture, double out[3]) {
  switch (method.MeasureParams.ReadType) {
    case 1: ComputeHeightSignal(capture, out); break;
    case 0: ComputeAreaSignal(capture, out); break;
    default: ComputeMeanSignal(capture, out); break;
  }
  const bool expand = session.IsDebugMode();
  for (int ch = 0; ch < 3; ++ch) {
    double value = out[ch];
    if (expand) value *= method.ExpandFactor;
    out[ch] = RoundValue(value);
  }
}

double RoundValue(double x) {
  const double scaled = x * 10000.0;
  // 2^62 ten-thousandths is far beyond any signal; beyond it (or for NaN and
  // infinities) there is nothing left to round.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4.6e18) return x;
  const int64_t t = static_cast<int64_t>(scaled);  // toward zero
  int64_t hundredths = t / 100;                     // toward zero
  const int64_t rest = t % 100;                     // same sign as t
  if (rest >= 50) ++hundredths;
  else if (rest <= -50) --hundredths;
  return static_cast<double>(hundredths) / 100.0;
}

QString FormatNumber(double value, int decimals) {
  if (decimals != 0) {
    // A negative count prints as if none were given (six decimals), as the
    // C format does; a huge one is held to what a double can show.
    if (decimals > 60) decimals = 60;
    return QString::asprintf("%.*f", decimals, value);
  }
  const double whole = std::trunc(value);
  if (std::isfinite(whole) && whole >= -2147483648.0 && whole <= 2147483647.0)
    return QString::asprintf("%d", static_cast<int>(whole));
  return QString::asprintf("%.0f", whole);
}
