#pragma once
// A new measurement over the method and the measurement, whether or not the
// sample page is built: the page only shows what it leaves.
#include <functional>

class ISamplePageHost;
class Measurement;
class Method;
class TSampleForm;

// Refused with the measurement-active text while a run holds the lists;
// false, with nothing changed, when `unsavedResultsGuard` (empty: go on)
// keeps the results.  Otherwise the lists and the run state are emptied, the
// standards made anew from the concentration table, the curve coefficients
// cleared and the method a data file replaced put back; `host` refreshes and
// resets the windows and the operation log gets "new".  `page`, the sample
// page when it is built (null otherwise), empties its plots and repeat list
// and tiles its frames on the way.
bool StartNewMeasurement(Method& method, Measurement& measurement, ISamplePageHost& host,
                         const std::function<bool()>& unsavedResultsGuard, TSampleForm* page);
