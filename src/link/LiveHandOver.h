#pragma once
// Hand-over of live points from the receive thread to the sample page.
//
// The receive thread queues a copy of each point to draw with the
// measurement's live acquisition and goes on; the GUI thread draws the
// queued points at its own pace, all those queued since it last drew in one
// batch (core/LiveAcquisition.h).  Where the GUI thread acts on what the
// receive thread saw later (a reply, the end of a reading, the receive
// thread's end) it draws the queue first (LiveAcquisition::DrawQueued), so
// nothing overtakes the points received before it.  Called on the GUI
// thread itself, a point is drawn at once; without an application object
// nothing is drawn.  Nothing is queued while the measurement has no page.
#include <functional>

class LiveWriter;

// Receive thread: queues the newest ring point for drawing (a reading's
// point, or a real-time scan's).
void HandOverNewestPoint(LiveWriter& writer);

// Any thread: runs `routine` on the GUI thread and returns when it has run.
// Returns false when it could not be run (no application object).
bool RunOnGuiThreadAndWait(const std::function<void()>& routine);
