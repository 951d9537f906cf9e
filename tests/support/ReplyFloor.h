#pragma once
// Sets the reply floor of foundation/Clock.h for one test and puts the old
// one back.  The suite runs with a floor of a second (cmake/QeltoHelpers.cmake
// sets QELTO_REPLY_FLOOR_MS), so a reply a busy machine delays stays a reply; a
// test that times a late or missing reply against the wait itself, or that
// counts how many waits fit into a span, runs with ReplyFloor(0).
//
// SilenceFloor does the same for the silence floor (the watchdog's silence
// before its link check, the acquisition's "no data came").  At a small time
// scale the watchdog's 3 s of silence pass in tens of milliseconds and its
// check's 2-s wait is the only one a reply floor cannot lengthen; a test that
// does not test the watchdog, with a simulator that sends nothing unasked
// (--no-stream), keeps the checks away for the test with SilenceFloor(60000).
#include <cstdint>
#include <limits>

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

class SilenceFloor {
 public:
  explicit SilenceFloor(int64_t ms) : old_(Clock::SilenceFloorRealMs(std::numeric_limits<int64_t>::max())) {
    Clock::SetSilenceFloorMs(ms);
  }
  ~SilenceFloor() { Clock::SetSilenceFloorMs(old_); }
  SilenceFloor(const SilenceFloor&) = delete;
  SilenceFloor& operator=(const SilenceFloor&) = delete;

 private:
  int64_t old_;
};
