#pragma once
// Hand-over of live points from the receive thread to the sample page.
//
// The receive thread copies each point to draw into a queue and goes on; the
// GUI thread draws the queued points in one pass (DeliverLivePoints), in the
// order they were received.  A point posts a delivery to the GUI thread only
// when none is on its way, so the GUI thread wakes once for all the points
// that came meanwhile instead of once per point.
// Where the GUI thread acts on what the receive thread saw later (a reply, the end
// of an acquisition, the receive thread's end) it delivers the queue first,
// so nothing overtakes the points received before it.  Called on the GUI
// thread itself, a point is drawn at once; without an application object
// nothing is drawn.  The page that draws a measurement's live points is the
// measurement's LivePointSink.
#include <functional>

class ILivePointSink;
class Measurement;

// GUI thread: when the page shows live points, draws LiveRing[index].
void ShowLivePoint(Measurement& measurement);
// GUI thread: when the page shows live points, draws SecondLiveRing[index]
// and appends a copy of it to ReadingPointList.
void ShowAndStoreLivePoint(Measurement& measurement);

// GUI thread: draws the points handed over and not drawn yet, oldest first
// (those of the reading also appended to ReadingPointList, as above).
// Nothing happens when called from inside a delivery.
void DeliverLivePoints();

// Any thread: runs `routine` on the GUI thread and returns when it has run.
// Returns false when it could not be run (no application object).
bool RunOnGuiThreadAndWait(const std::function<void()>& routine);

// Receive thread: queues the newest ring point for the two routines above
// and returns at once; nothing happens while the measurement has no page
// (its LivePointSink).  True
// when the point was queued (the GUI thread's event loop has been woken for
// the queue's delivery, which has not run yet).
bool HandOverShowLivePoint(Measurement& measurement);
bool HandOverShowAndStoreLivePoint(Measurement& measurement);
