// The centred fit with its correlation index, shared by PolyFit and Fit0.
// Internal to Tamvek.
#ifndef TAMVEK_POLYFITCORE_H
#define TAMVEK_POLYFITCORE_H

namespace tamvek {

// Clears coef[0..m-1], fits min(m, n, 20) terms in powers of (x - mean of x),
// writes the statistics (when not null) and the correlation index (when R is
// not null). Returns false on an arithmetic fault; the outputs then hold what
// was written before it.
bool PolyFitCore(int m, const double* x, const double* y, int n, double* coef, double* R,
                 double* stats);

}  // namespace tamvek

#endif  // TAMVEK_POLYFITCORE_H
