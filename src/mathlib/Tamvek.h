// Tamvek: the workstation's math library (shared library libTamvek.so).
//
// Plain functions with C linkage: least-squares polynomial fitting, a small
// formula evaluator with its text helpers, real polynomial roots and Lagrange
// interpolation. No state between calls; every array belongs to the caller and
// nothing is allocated that outlives a call. All functions are re-entrant.
//
// The interface uses C++ references, so the header is for C++ callers; the
// exported symbol names are the plain function names.
//
// Arithmetic faults (division by zero, invalid operation, overflow) are
// detected by explicit tests; each function documents the outcome.
#ifndef TAMVEK_H
#define TAMVEK_H

#if defined(TAMVEK_BUILDING_LIBRARY)
#define TAMVEK_API __attribute__((visibility("default")))
#else
#define TAMVEK_API
#endif

extern "C" {

// ---------------------------------------------------------------- fitting
// Coefficients are in ascending powers: slot 0 intercept, slot 1 slope ...
// m is the number of terms (1 mean, 2 line, 3 quadratic, 4 cubic).

// Least squares on x[first..last-1], y[first..last-1] with m terms (1 to 19).
// coef receives max(m, 4) slots (slots m..3 are 0); resid[i] = P(x[i]) - y[i]
// for first <= i < last. r: for m <= 2 the linear correlation of x and y from
// single-precision sums; for m >= 3 the correlation index (never above 1).
// Degenerate data (a zero orthogonal norm, e.g. all x equal), no points, m out
// of range or an overflow: coefficients 0, r = 0, residuals not written. When
// only the correlation faults (m >= 3 with all y equal) the coefficients and
// residuals are the fitted ones and r = 0. x and y are never modified.
TAMVEK_API void Fit0(int m, int first, int last, double* x, double* y, double* coef, double& r,
                     double* resid);

// Like Fit0 with m from 1 to 20 and coef of max(m, 10) slots (slots m..9 are 0);
// r is the linear correlation from double sums for every m, rsd the relative
// standard deviation (percent) of the non-zero x values. Degenerate data, no
// points, m out of range or an overflow in the fit: coefficients 0, r = 0, rsd
// untouched. An overflow in the correlation gives r = 0 with rsd untouched; one
// in the spread leaves rsd untouched. Always returns true.
TAMVEK_API bool Fit(int m, int first, int last, double* x, double* y, double* coef, double& r,
                    double& rsd);

// Least squares on points 0..n-1 in powers of (x - z), z the mean of x.
// Clears coef[0..m-1], then fits min(m, n, 20) terms. *R receives the
// correlation index; stats (may be null) receives the sum of squared residuals,
// the sum of absolute residuals and the largest absolute residual. An
// arithmetic fault (no points, a zero orthogonal norm, all y equal, overflow)
// stops it with the outputs as far as written and *R = 0.
TAMVEK_API void PolyFit(int m, double* x, double* y, int n, double* coef, double* R, double* stats);

// ------------------------------------------------------- formula evaluator
// Evaluates a formula over the variables A.. (n of them, 1 to 10, values in
// values[0..n-1]) with numbers, + - * / and brackets, in single precision.
// Returns 1 and sets result, or 0 (result untouched) for a rejected formula:
// bad character, unbalanced or misplaced brackets and operators, more than 79
// characters, more than 26 variables, numbers and intermediate results, a
// number or result beyond the float range, or an empty formula. A divisor that
// is exactly 0 is replaced by 0.00001 for the rest of the evaluation.
TAMVEK_API int CalcResult(const char* formula, float& result, int n, float* values);

// Removes blanks and upper-cases in place; puts "0" in front of a leading "-"
// (the buffer then needs room for one more character).
TAMVEK_API void format_string(char* text);
// 1 when n is 1 to 10 and every character is a digit, ".", a bracket, an
// operator or one of the first n letters; else 0. An empty text gives 1.
TAMVEK_API int IsInString(const char* text, int n);
// -1 when the counts of "(" and ")" differ, else the number of "(".
TAMVEK_API int HaveBrackets(const char* text);
// Replaces every "(X)" with X a letter by X, in one left-to-right pass.
TAMVEK_API void BreakBrackets(char* text);
// 1 when the text contains "*" or "/", else 0.
TAMVEK_API int HaveMulDiv(const char* text);
TAMVEK_API int IsVar(char c);    // "A" to "Z"
TAMVEK_API int IsDigit(char c);  // "0" to "9" and "."
TAMVEK_API int IsOp(char c);     // "*", "/", "+", "-"

// ------------------------------------------------ roots and interpolation
// Real roots of P(t) = y, P of degree n with coefficients a[0..n] ascending,
// by Newton's method with deflation. roots[1..n] hold the starting values on
// entry and the roots on return (roots[0] unused). Returns 1 when every root
// converged; 0 when the leading coefficient is below 0.00001 in magnitude
// (roots untouched), when n < 1, when a root needs more than 100 steps or on
// overflow (roots found before stay written).
TAMVEK_API int SKNR(int n, double* a, double* roots, double y);

// Inserts count points per interval, Lagrange-interpolated over a window of
// 2*(w/2) samples around each interval, between samples start..end. Outputs
// start at index start: for each interval the sample, then the count inserted
// points. *first = start and *last = the last output index (either may be
// null). Nothing is done (first/last untouched) when |start - end| < w or
// count < 1. The caller's arrays must cover x/y[start - w/2 + 1 ..
// max(end, end - 1 + w/2)] and the outputs. Two equal x inside one window stop
// the call: outputs written so far stay, first and last are not written.
TAMVEK_API void CalcInsertValue(double* x, double* y, int start, int end, int w, int count,
                                double* ox, double* oy, int* first, int* last);

}  // extern "C"

#endif  // TAMVEK_H
