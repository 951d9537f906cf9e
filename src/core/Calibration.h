#pragma once
// The calibration curves of the three channels.
//
// Each channel's curve gives the concentration as a polynomial of the
// signal: C = k0 + k1*IF + k2*IF^2 + k3*IF^3, with the coefficients in
// CurveCoef[channel][0..3].  Curve types 0 and 1 are both straight lines and
// differ only in how the equation text shows them; type 2 is quadratic,
// type 3 cubic.
#include <QString>

class IStdPage;
class Measurement;
class Method;

// Fits all three curves from the standards of StdList that take part in the
// fit (flag 0 in StdDeleteList; while some standard is measured, only the
// measured ones), stores coefficients and correlation, sets
// CurveFitted and emits the method's CurvesFitted.
void FitCalibration(Method& method, Measurement& measurement);

// Shows the fitted curves on the standards page: the series are emptied,
// then each channel's frame gets its equation choice, axis ranges,
// standards, curve points, correlation and equation text.
void DrawCalibration(Method& method, Measurement& measurement, IStdPage& page);

// Concentration of the channel's curve at signal x; 0 for an unknown type
// or channel.
double EvalCurve(Method& method, int channel, double x);

// The equation text the standards page shows.  Type 0 shows the line as
// the signal over the concentration ("IF=10.0000*C+5.0000"); the other types
// list their non-zero coefficients from the highest ("k1=0.1000  k0=-0.5000  ").
QString CurveEquationText(Method& method, int channel);

// Factor between the standard unit and a sample's result unit; the result
// table divides the concentration by it.  sampleType 0 liquid, 1 solid;
// stdUnit indexes the concentration units, resultUnit the liquid or solid
// units.  Any combination outside the table gives 1.
double UnitFactor(int sampleType, int stdUnit, int resultUnit);
