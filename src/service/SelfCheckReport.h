#pragma once
// The diagnosis report of the wizard's last page, built from the record
// alone (lines end with CR LF).
#include <QString>

#include "service/SelfCheckRecord.h"

class SelfCheckReport {
 public:
  static QString Text(const SelfCheckRecord& record);
  // The text for an item of module test `test` (0..5): `verdict` when the
  // item was measured, else "stopped" (the test was stopped before it),
  // "not tested" (the test did not run), "not tested (link lost)" or, in a
  // test run to its end, "?".  An item `unread` (answered, but no reading
  // came after its command) says "not tested (no new reading)" in a test
  // that ran.
  static QString ItemText(const SELF_TEST_RESULTS& results, int test, bool measured, const QString& verdict,
                          bool unread = false);
};
