#pragma once
// What every self-diagnosis procedure works with: the instrument, the
// method and measurement, the record it fills, the pages it shows on and
// the Stop of the module tests.  The wizard holds one for its whole life.
class Instrument;
class ISelfCheckView;
class Measurement;
class Method;
struct SelfCheckRecord;

struct SelfCheckContext {
  Instrument& instrument;
  Method& method;
  Measurement& measurement;
  SelfCheckRecord& record;
  ISelfCheckView& view;
  // Stop was pressed during the module tests: the running test ends at its
  // next step, in its safe state, and the tests after it are skipped.
  bool stopTests = false;
};
