#pragma once
// Statistics over the repeat readings of a sample and over the values of a
// printed result row.  x[0] .. x[n-1] are the values; a null x with n <= 0 is
// allowed.  None of them raises: a result that cannot be computed is 0.

// Arithmetic mean; 0 when n <= 0.
double Mean(const double* x, int n);

// Sample standard deviation from n*Sum(x^2) - Sum(x)^2 over n*(n-1);
// 0 when n <= 1, when the variance comes out zero or negative through
// rounding, and when the computation overflows.
double StdDev(const double* x, int n);

// StdDev / mean * 100 (negative for a negative mean); 0 when n <= 0, when
// the sum is 0 or when the result is not finite.
double RSDPercent(const double* x, int n);

// (max - min) * 100 / x[0]; 0 when n < 1 or x[0] is 0.
double SpreadPercent(const double* x, int n);

// The larger of x[0] - min and max - x[0], * 100 / x[0]; 0 when n < 1 or
// x[0] is 0.
double MaxDeviationPercent(const double* x, int n);
