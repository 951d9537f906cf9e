#pragma once
// The receive thread's side of a live acquisition, for the tests: a test
// stands for the receive thread and stores, shapes or captures points
// itself.
#include "core/LiveAcquisition.h"

struct LiveTestAccess {
  static LiveWriter& Writer(LiveAcquisition& live) { return live.Writer(); }
};
