#pragma once
// The diagnosis report of the wizard's last page, built from the record
// alone (lines end with CR LF).
#include <QString>

#include "service/SelfCheckRecord.h"

class SelfCheckReport {
 public:
  static QString Text(const SelfCheckRecord& record);
  // The text for an item of module test `test` (0..5): `verdict` when the
  // item was measured or the test ran to its end, else "stopped" (the test
  // was stopped before it) or "not tested" (the test did not run).
  static QString ItemText(const SELF_TEST_RESULTS& results, int test, bool measured, const QString& verdict);
};
