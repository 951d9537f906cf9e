#pragma once
// What the live acquisition needs of the page that draws its points: the
// sample page implements it and sets itself as its measurement's page
// (LiveAcquisition::SetSink).  Both operations are called on the GUI thread
// only.
#include <vector>

#include "core/SampleRecords.h"

class ILivePointSink {
 public:
  virtual ~ILivePointSink() = default;

  // The page shows live points now (its ShowLive flag).
  virtual bool ShowLive() const = 0;
  // Draws the live points handed over since the last call, oldest first, on
  // the channel plots: one batch per drawing tick.  A page that stops
  // showing live points part way (its plots filled up) draws no more of
  // the batch.
  virtual void AddReadings(const std::vector<DOUBLE_CHANNEL_DATA_STRUCT>& points) = 0;
};
