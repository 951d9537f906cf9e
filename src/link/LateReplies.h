#pragma once
// The replies the instrument still owes to exchanges that have ended.
//
// A reply names only the command it answers (the main unit its command, the
// accessory its module and command), never which writing of that command.
// An exchange that ends without a reply to the frames it wrote (its wait
// ran out, or its own stop cut it short) leaves those replies owed here.
// The instrument answers in the order it was asked, so the next replies
// with that echo are the owed ones, and they answer no exchange that asks
// the same frame again: they are read and dropped.  Should one of them have
// been lost on the line, the reply dropped in its place was the later
// exchange's own: that exchange fails (LinkError::Unclear) rather than take
// a reply that may be an earlier one's, and what it wrote is owed in turn.
// The reply of a stopped exchange is dropped before any exchange of its
// echo; a timed-out one's, met by the same command with other data (another
// valve), answers that one (README, Known limits).  An owed reply that has
// not come by the moment its exchange gave (TVtComm32::ReplyDueUntil: the
// time byte's seconds after the write, or as long again as a wait without
// one; on the program clock and at least the wall time the reply floor gives
// that length) is taken for lost and no longer awaited (the link's log says
// so); a new connection owes nothing.
//
// Not thread-safe: the link keeps it under its wait mutex.
#include <chrono>
#include <cstdint>
#include <vector>

#include "link/LinkFrame.h"

struct ReplyEcho {
  int address = 0;     // 1 main unit, 40 accessory
  int command = 0;     // main unit: the command; accessory: the module
  int subCommand = 0;  // accessory: the command; main unit: 0
  bool operator==(const ReplyEcho&) const = default;
};

class LateReplies {
 public:
  using RealTime = std::chrono::steady_clock::time_point;

  // `count` replies to `frame`, with `echo`, may still come until program
  // tick `until` and wall-clock moment `untilReal`, both passed.  With
  // `anyFrame` they are dropped before every exchange of that echo.
  void Owe(const ReplyEcho& echo, const LinkFrame& frame, bool anyFrame, int count, int64_t until,
           RealTime untilReal);
  // A reply with `echo` came while `waiting` (the frame whose reply is
  // awaited with that echo; null when none is) waits: true when it is owed to
  // an ended exchange and must be dropped.  Either way an owed reply it
  // stands for is no longer owed.
  bool Take(const ReplyEcho& echo, const LinkFrame* waiting, int64_t now, RealTime nowReal);
  // The number of replies owed now.
  int Owed(int64_t now, RealTime nowReal);
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    ReplyEcho echo;
    LinkFrame frame{};
    bool anyFrame = false;
    int count = 0;
    int64_t until = 0;
    RealTime untilReal;
  };
  void DropLapsed(int64_t now, RealTime nowReal);

  std::vector<Entry> entries_;  // oldest first
};
