#pragma once
// What every self-diagnosis procedure works with: the instrument, the
// method and measurement, the record it fills, the pages it shows on, the
// Stop of the module tests and what they know of the link.  The wizard
// holds one for its whole life.
#include <vector>

#include "link/ExchangeStop.h"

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
  // Stop was pressed during the module tests: the exchange under way ends
  // at once (its reply is dropped when it comes), the running test sends
  // only its safe state, and the tests after it are skipped.
  ExchangeStop stop{};
  // The link was found down during the module tests (it stays so for
  // them): the running test ends, the tests after it are skipped, and what
  // was not read says so.
  bool linkLost = false;
  // The module test that runs (0..5).
  int test = 0;
  // Verdicts taken from a failed command (no reply, or a refusal) that
  // stand only once the instrument is known to have been there: the next
  // reply confirms them, a lost link takes them back.  Per verdict its test
  // and its "measured" flag.
  struct PendingFailure {
    int test;
    bool* measured;
  };
  std::vector<PendingFailure> pendingFailures{};
};
