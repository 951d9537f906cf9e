#pragma once
// Live points of the instrument's unsolicited stream (source 170, kind 0):
// the three 16-bit readings are scaled and filtered by the filter type of
// FilterParams, stored in the live-data ring, copied into the capture lists
// the measurement asked for and, while a scan runs or a reading is shown, queued
// for the sample page's drawing on the GUI thread.
//
// Filter types:
//   0  none: reading * 0.1
//   1  unsigned shaping: reading * 0.1, smoothed twice against the last
//      stored point with 16-bit truncation
//   2  floating-point shaping: reading * 0.1 / 3 - 100, smoothed against the
//      last stored point; a restart asked for (LiveAcquisition::
//      RestartShaping) starts afresh from the scaled reading, or from the
//      mean of the last 50 ring points; a restart set ahead for a moment
//      (RestartShapingAt) restarts from that mean at the first point that
//      comes in at or after its tick
// The first point after the ring was reset (no newest slot) is its own
// smoothing base.  A stored point goes into both rings alike, so the
// readings and the drawing see the same point whatever the filter type.
//
// Receive thread only (the writer of the ring and of the filter state,
// through the measurement's LiveWriter).
#include <cstdint>
#include <functional>

#include "link/LinkFrame.h"

class LiveWriter;
class Measurement;
class Method;

namespace LiveFilter {

// Points above this on any channel are not stored.
constexpr float kRejectAbove = 14500.0f;

// Makes the point of one live frame with the measurement's `writer` (the
// receive thread's): scaling, filtering, the ring store and the captures.
// Returns true when the point entered the ring.  Does not hand anything to
// the GUI thread.
bool MakeLivePoint(Method& method, Measurement& measurement, LiveWriter& writer, const LinkFrame& frame);

// MakeLivePoint, then the hand-over to the sample page, by the acquisition's
// mode (LiveAcquisition::Mode) read once for the frame: a stored point of a
// shown reading is queued for drawing; during a single-beam real-time scan
// every frame queues the newest ring point (link/LiveHandOver.h), and this
// thread goes on.  A stored point wakes a collection of ring points
// waiting on the GUI thread (LiveWriter::WakeWaiters).
void HandleLiveFrame(Method& method, Measurement& measurement, LiveWriter& writer, const LinkFrame& frame);

// Test hook: runs on the thread that makes a floating-point-shaped point,
// after the point was made (its restart flags read) and before it is
// stored.  Set it while no point is being made; empty: none.
void SetPointMadeHook(std::function<void()> hook);

// Unsigned shaping's truncation: toward zero, then the low 16 bits.
uint16_t Truncate16(double x);

}  // namespace LiveFilter
