#pragma once
// Sets the reply floor of foundation/Clock.h for one test and puts the old
// one back.  The suite runs with a floor of a second (cmake/QeltoHelpers.cmake
// sets QELTO_REPLY_FLOOR_MS), so a reply a busy machine delays stays a reply; a
// test that times a late or missing reply against the wait itself, or that
// counts how many waits fit into a span, runs with ReplyFloor(0).
//
// The silence floor (the watchdog's silence before its link check) is set
// by SimInstrument.h for every silent simulator it runs.
#include <cstdint>

#include "foundation/Clock.h"

class ReplyFloor {
 public:
  explicit ReplyFloor(int64_t ms) : old_(Clock::ReplyFloorMs()) { Clock::SetReplyFloorMs(ms); }
  ~ReplyFloor() { Clock::SetReplyFloorMs(old_); }
  ReplyFloor(const ReplyFloor&) = delete;
  ReplyFloor& operator=(const ReplyFloor&) = delete;

 private:
  int64_t old_;
};
