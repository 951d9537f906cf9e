#pragma once
// What the other pages need of the sample page: the run state it holds,
// whether its Start or measurement procedure is on the stack, and a repaint
// of its grid.  The pages live in libraries that do not link each other: the
// sample page implements this and registers itself with SetSamplePage once
// it exists; until then SamplePage() is null.  GUI thread only.
#include <QString>

struct RunState;

class ISamplePage {
 public:
  virtual ~ISamplePage() = default;

  // The run state of the page (the row measured now, the remeasure modes,
  // the blank-correction interval counters).
  virtual RunState& PageRunState() = 0;
  // Start or the measurement procedure of the page is on the stack (their
  // waits run the event loop, so commands arrive in the middle of them).
  virtual bool RunOnStack() const = 0;
  // Repaints the sample grid (units, names or colours changed elsewhere).
  virtual void RepaintSampleGrid() = 0;
};

class Measurement;

// The sample page, or null while it does not exist.
ISamplePage* SamplePage();
void SetSamplePage(ISamplePage* page);

// A measurement runs: the Measuring flag is set, or the sample page's Start
// or procedure is on the stack.  Rows of the sample and standards tables are
// then neither inserted, deleted nor reordered.
bool MeasurementActive(Measurement& measurement);
// The text a command shows when it refuses for a running measurement.
QString MeasurementActiveText();
