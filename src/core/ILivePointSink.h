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
  // Takes the live points handed over since the last call, oldest first:
  // one batch per drawing tick.  It draws them on the channel plots while it
  // shows live points (a page that stops part way, its plots filled up,
  // draws no more of the batch); a real-time scan counts every one.
  virtual void AddReadings(const std::vector<DOUBLE_CHANNEL_DATA_STRUCT>& points) = 0;
};
