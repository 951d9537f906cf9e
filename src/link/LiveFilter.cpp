#include "link/LiveFilter.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/LiveAcquisition.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Clock.h"
#include "link/LiveHandOver.h"

namespace LiveFilter {

namespace {

constexpr int kMeanPoints = 50;

std::function<void()> g_pointMadeHook;

bool AnyAbove(const DOUBLE_CHANNEL_DATA_STRUCT& p) {
  for (int i = 0; i < 3; ++i)
    if (p.Get(i) > kRejectAbove) return true;
  return false;
}

// The mean of the last `count` ring points of channel i, counting back from
// the newest slot and wrapping below slot 0 to the end of the ring.
double MeanOfLastRingPoints(const LiveWriter& writer, int i, int count) {
  const int newest = writer.NewestSlot();
  double sum = 0.0;
  for (int n = 0; n < count; ++n) {
    const int slot = ((newest - n) % LiveRingLength + LiveRingLength) % LiveRingLength;
    sum += writer.RingPoint(slot).Get(i);
  }
  return count == kMeanPoints ? 0.02 * sum : sum / count;
}

// Stores a point the filter made (`shaped`: the next smoothing base).
void Store(LiveWriter& writer, const DOUBLE_CHANNEL_DATA_STRUCT& p, int64_t tick, bool shaped) {
  if (shaped)
    writer.StoreShaped(p, tick);
  else
    writer.Store(p, tick);
  writer.SetPointRejected(false);
}

// MakeLivePoint in the acquisition's `mode`, read once for the frame.
bool MakePoint(Method& method, Measurement& measurement, LiveWriter& writer, const LinkFrame& f, LiveMode mode);

}  // namespace

uint16_t Truncate16(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::fmod(std::trunc(x), 65536.0);
  if (t < 0) t += 65536.0;
  return static_cast<uint16_t>(t);
}

void SetPointMadeHook(std::function<void()> hook) { g_pointMadeHook = std::move(hook); }

bool MakeLivePoint(Method& method, Measurement& measurement, LiveWriter& writer, const LinkFrame& f) {
  return MakePoint(method, measurement, writer, f, writer.Mode());
}

namespace {

bool MakePoint(Method& method, Measurement& measurement, LiveWriter& writer, const LinkFrame& f, LiveMode mode) {
  // From here on the point is in the making: a collection of ring points
  // that starts now does not take it.
  writer.BeginPoint();
  for (int i = 0; i < 3; ++i) writer.SetRawSample(i, ReadU16(f, 3 + 2 * i));
  writer.SetPointRejected(true);
  const double k = method.FilterParams.Filter.load();
  // The moment the point came in: its ring slot keeps it, and a restart set
  // ahead for a moment applies to the first point from then on.
  const int64_t tick = Clock::TickCount();

  DOUBLE_CHANNEL_DATA_STRUCT live;
  switch (method.FilterParams.FilterType.load()) {
    case 0: {
      for (int i = 0; i < 3; ++i) live.Set(i, static_cast<float>(writer.RawSample(i) * 0.1));
      writer.SetLivePoint(live);
      if (!AnyAbove(live)) Store(writer, live, tick, false);
      break;
    }
    case 1: {
      for (int i = 0; i < 3; ++i) live.Set(i, static_cast<float>(writer.RawSample(i) * 0.1));
      const DOUBLE_CHANNEL_DATA_STRUCT base = writer.SmoothingBase(live);
      for (int step = 0; step < 2; ++step)
        for (int i = 0; i < 3; ++i)
          live.Set(i, Truncate16(Truncate16(base.Get(i)) * (1.0 - k) + live.Get(i) * k));
      writer.SetLivePoint(live);
      if (!AnyAbove(live)) Store(writer, live, tick, true);
      break;
    }
    case 2: {
      for (int i = 0; i < 3; ++i) live.Set(i, static_cast<float>(writer.RawSample(i) * 0.1 / 3 - 100));
      DOUBLE_CHANNEL_DATA_STRUCT second = live;
      const DOUBLE_CHANNEL_DATA_STRUCT base = writer.SmoothingBase(live);
      // The restart flags hold for the whole frame: all three channels
      // start afresh, then the flags are cleared once.
      bool fromAverage = false;
      bool restart = writer.TakeShapingRestart(fromAverage);
      // A restart from the point itself (the light path switched) makes the
      // ring's older points another light's: a restart from the mean takes
      // only those stored since, and with none (no point came between the
      // two, as when the instrument was silent from the switch to the end of
      // a reading's delay) this point is the start.
      if (restart && !fromAverage) writer.ShapingRestartedFromReading();
      if (writer.TakeShapingRestartDue(tick)) restart = fromAverage = true;
      const int meanPoints = std::min(kMeanPoints, writer.PointsSinceShapingRestart());
      if (meanPoints == 0) fromAverage = false;
      for (int i = 0; i < 3; ++i) {
        if (fromAverage)
          second.Set(i, static_cast<float>(MeanOfLastRingPoints(writer, i, meanPoints)));
        else if (!restart)
          second.Set(i, static_cast<float>(base.Get(i) * (1.0 - k) + live.Get(i) * k));
      }
      if (g_pointMadeHook) g_pointMadeHook();
      writer.SetSecondLivePoint(second);
      writer.SetLivePoint(live);
      if (!AnyAbove(live)) Store(writer, second, tick, true);
      break;
    }
    default:
      return false;
  }
  // Copies of the unsmoothed point for the captures the measurement and the
  // light monitoring started.
  writer.Capture(live, mode);
  return !measurement.Live().PointRejected();
}

}  // namespace

void HandleLiveFrame(Method& method, Measurement& measurement, LiveWriter& writer, const LinkFrame& frame) {
  // What the point is made for and whom it goes to: one state, read once.
  const LiveMode mode = writer.Mode();
  const bool stored = MakePoint(method, measurement, writer, frame, mode);
  if ((mode == LiveMode::ShownReading && stored) || mode == LiveMode::SingleBeamScan) HandOverNewestPoint(writer);
  // A collection of ring points waiting on the GUI thread wakes for the new
  // point.
  if (stored) writer.WakeWaiters();
}

}  // namespace LiveFilter
