#include "core/Calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/FormatFloat.h"
#include "core/IStdPage.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "mathlib/Tamvek.h"

namespace {

// Fit flag of standard i; a standard without a flag takes part in the fit.
bool Excluded(Measurement& measurement, int i) {
  const SAMPLE_DOFIT* flag = measurement.StdDeleteList.GetItems(i);
  return flag && flag->Value != 0;
}

// Number of terms fitted for a curve type: types 0 and 1 (and anything
// below) a straight line, above that the type + 1.
int FitTerms(int32_t type) {
  if (type <= 0) return 2;
  return static_cast<int>(std::min<int64_t>(int64_t{type} + 1, 20));
}

// The standard whose signal sets the top of the signal axis: the last one
// that takes part in the fit, standard 0 when every one is excluded.
const SAMPLE_PARAMS* ReferenceStandard(Measurement& measurement) {
  for (int i = measurement.StdList.Count() - 1; i >= 0; --i)
    if (!Excluded(measurement, i)) return measurement.StdList.GetItems(i);
  return measurement.StdList.GetItems(0);
}

void RefreshFrame(Method& method, Measurement& measurement, IStdPage& page, int ch, int terms, bool fitted) {
  page.SetEquationIndex(ch, method.CurveType[ch]);
  const int count = measurement.StdList.Count();
  // With no standard there is nothing to scale the axes to; they keep their range.
  if (count > 0) {
    double maxConc = 0.0;  // excluded standards widen the axis too
    for (int i = 0; i < count; ++i) maxConc = std::max<double>(maxConc, measurement.StdList.GetItems(i)->Conc[ch]);
    page.SetBottomAxisRange(ch, 0.0, 21 * 0.05 * maxConc);
    const double refIF = ReferenceStandard(measurement)->IF[ch];
    page.SetLeftAxisRange(ch, 0.0, refIF + refIF * 0.05);
  }
  for (int i = 0; i < count; ++i) {
    const SAMPLE_PARAMS* s = measurement.StdList.GetItems(i);
    page.AddStandardPoint(ch, i, s->IF[ch], s->Conc[ch]);
  }

  // The curve over the signal axis; a fit without a unique solution draws none.
  if (!fitted) {
    page.SetCorrelationText(ch, FormatFloat(CorrelationFormat, method.CurveCorrelation[ch]));
    page.SetEquationText(ch, QString());
    return;
  }
  const double lo = page.LeftAxisMinimum(ch);
  const double hi = page.LeftAxisMaximum(ch);
  if (terms == 2) {
    page.AddCurvePoint(ch, EvalCurve(method, ch, lo), lo);
    page.AddCurvePoint(ch, EvalCurve(method, ch, hi), hi);
  } else {
    const float step = static_cast<float>((hi - lo) * 0.01);
    // About 100 points; a step too small to move v ends the curve.
    float v = static_cast<float>(lo);
    for (int k = 0; v < hi && k < 1000; ++k) {
      page.AddCurvePoint(ch, EvalCurve(method, ch, v), v);
      const float next = v + step;
      if (!(next > v)) break;
      v = next;
    }
  }
  page.SetCorrelationText(ch, FormatFloat(CorrelationFormat, method.CurveCorrelation[ch]));
  page.SetEquationText(ch, CurveEquationText(method, ch));
}

// A fit without a unique solution leaves every coefficient 0.
bool Fitted(const Method& method, int ch, int terms) {
  const double* k = method.CurveCoef[ch];
  return std::any_of(k, k + std::min(terms, 4), [](double v) { return v != 0.0; });
}

}  // namespace

void FitCalibration(Method& method, Measurement& measurement) {
  const int count = measurement.StdList.Count();
  // A standard added to measured ones has no reading yet: it stays out of
  // the fit until it is measured.
  bool anyMeasured = false;
  for (int i = 0; i < count; ++i) anyMeasured |= measurement.StdList.GetItems(i)->Measured != 0;
  const auto fitted = [&](int i) {
    return !Excluded(measurement, i) && (!anyMeasured || measurement.StdList.GetItems(i)->Measured);
  };
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (fitted(i)) ++n;

  std::vector<double> signal(static_cast<size_t>(n) + 2, 0.0);
  std::vector<double> conc(static_cast<size_t>(n) + 2, 0.0);
  std::vector<double> residuals(static_cast<size_t>(std::max(n, 20)), 0.0);

  for (int ch = 0; ch < 3; ++ch) {
    int j = 0;
    for (int i = 0; i < count; ++i) {
      if (!fitted(i)) continue;
      const SAMPLE_PARAMS* s = measurement.StdList.GetItems(i);
      signal[static_cast<size_t>(j)] = s->IF[ch];
      conc[static_cast<size_t>(j)] = s->Conc[ch];
      ++j;
    }
    const int terms = FitTerms(method.CurveType[ch]);
    // Without a standard in the fit the curve is 0 everywhere.
    double coef[20] = {};
    double r = 0.0;
    if (n > 0) Fit0(terms, 0, n, signal.data(), conc.data(), coef, r, residuals.data());
    for (int k = 0; k < 4; ++k) method.CurveCoef[ch][k] = coef[k];
    method.CurveCorrelation[ch] = r;
  }
  method.CurveFitted = 1;
  emit method.CurvesFitted();
}

void DrawCalibration(Method& method, Measurement& measurement, IStdPage& page) {
  page.ClearCurves();
  for (int ch = 0; ch < 3; ++ch) {
    const int terms = FitTerms(method.CurveType[ch]);
    // Degenerate data (fewer distinct signals than terms, e.g. a quadratic
    // over two standards) leave every coefficient 0: no curve is drawn.
    RefreshFrame(method, measurement, page, ch, terms, Fitted(method, ch, terms));
  }
}

double EvalCurve(Method& method, int channel, double x) {
  if (channel < 0 || channel > 2) return 0.0;
  const double* k = method.CurveCoef[channel];
  switch (method.CurveType[channel]) {
    case 0:
    case 1:
      return k[0] + k[1] * x;
    case 2:
      return k[2] * x * x + k[1] * x + k[0];
    case 3:
      return k[3] * x * x * x + k[2] * x * x + k[1] * x + k[0];
    default:
      return 0.0;
  }
}

QString CurveEquationText(Method& method, int channel) {
  if (channel < 0 || channel > 2) return {};
  const double* k = method.CurveCoef[channel];
  const int32_t type = method.CurveType[channel];
  QString text;
  if (type != 0) {
    for (int n = std::min<int32_t>(type, 9); n >= 0; --n)
      if (k[n] != 0.0)
        text += QStringLiteral("k%1=").arg(n) + FormatFloat(CoefFormat, k[n]) + QStringLiteral("  ");
    return text;
  }
  // The line C = k0 + k1*IF shown as IF over C.
  if (k[1] == 0.0) return text;
  const double offset = k[0] / k[1];
  return QStringLiteral("IF=") + FormatFloat(CoefFormat, 1.0 / k[1]) + QStringLiteral("*C") +
         (offset >= 0 ? QStringLiteral("-") : QStringLiteral("+")) +
         FormatFloat(CoefFormat, std::fabs(offset));
}

double UnitFactor(int sampleType, int stdUnit, int resultUnit) {
  // Standard units: mg/L and ug/mL are one scale, ug/L and ng/mL the
  // thousandth of it.
  const bool stdMg = stdUnit == 0 || stdUnit == 2;
  const bool stdUg = stdUnit == 1 || stdUnit == 3;
  if (!stdMg && !stdUg) return 1.0;
  if (sampleType == 0) {
    const bool resMg = resultUnit == 0 || resultUnit == 2;
    const bool resUg = resultUnit == 1 || resultUnit == 3;
    if (resMg) return stdMg ? 1.0 : 1000.0;
    if (resUg) return stdMg ? 0.001 : 1.0;
    return 1.0;
  }
  if (sampleType == 1) {
    // Solid results: g/kg; mg/kg and ug/g; ug/kg and ng/g.
    if (resultUnit == 0) return stdMg ? 1000.0 : 1000000.0;
    if (resultUnit == 1 || resultUnit == 3) return stdMg ? 1.0 : 1000.0;
    if (resultUnit == 2 || resultUnit == 4) return stdMg ? 0.001 : 1.0;
  }
  return 1.0;
}
