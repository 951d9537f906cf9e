#pragma once
// What the live stream needs of the sample page: the page implements it and
// sets itself as its measurement's LivePointSink (link/LiveHandOver.h).  Both
// operations are called on the GUI thread only.
#include "core/SampleRecords.h"

class ILivePointSink {
 public:
  virtual ~ILivePointSink() = default;

  // The page shows live points now (its ShowLive flag).
  virtual bool ShowLive() const = 0;
  // Draws one live point on the channel plots.
  virtual void AddReading(const DOUBLE_CHANNEL_DATA_STRUCT& point) = 0;
};
