#pragma once
// Hand-over of live points from the receive thread to the sample page.
//
// The receive thread asks for a drawing with HandOverShowLivePoint or
// HandOverShowAndStoreLivePoint: the routine runs on the GUI thread and the
// receive thread waits until it has returned, so the ring slot it draws is
// still the newest one.  The receive thread holds no lock while it waits;
// the GUI thread keeps its event loop running whenever it waits for the
// link (reply waits, the exchange gate, the receive thread's stop), so the
// wait always ends.  Called on the GUI thread itself, the routine runs at
// once; without an application object nothing is drawn.
#include <functional>

class ILivePointSink;

// GUI thread: the page that draws live points, or null when there is none
// (the page removes itself before it is destroyed).
void SetLivePointSink(ILivePointSink* sink);
ILivePointSink* LivePointSink();

// GUI thread: when the page shows live points, draws LiveRing[index].
void ShowLivePoint();
// GUI thread: when the page shows live points, draws SecondLiveRing[index]
// and appends a copy of it to ReadingPointList.
void ShowAndStoreLivePoint();

// Any thread: runs `routine` on the GUI thread and returns when it has run.
// Returns false when it could not be run (no application object).
bool RunOnGuiThreadAndWait(const std::function<void()>& routine);

// Receive thread: the two routines above through RunOnGuiThreadAndWait;
// nothing happens while no page is registered.
void HandOverShowLivePoint();
void HandOverShowAndStoreLivePoint();
