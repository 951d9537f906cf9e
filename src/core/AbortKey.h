#pragma once
// The abort key of long loops on the GUI thread.
//
// An application event filter (the Esc watcher of src/stationwidgets) watches the
// Esc key, latches a press and follows whether the key is held down; a long
// loop (exports, self-diagnosis runs) calls CheckAbortKey between its steps.
// The check lets pending events run (nothing is taken off the queue
// unhandled) and then looks at the latch.  A loop that runs its own event
// pass each turn (the collection of live points) looks at the latch alone
// (AbortKeyLatched).
#include <functional>

class Measurement;

inline constexpr int VK_ESCAPE = 0x1B;

// Latches an Esc press now (the Esc watcher calls it for each press that
// belongs to no modal dialog or pop-up).
void LatchAbortKey();

// GUI thread.  True when Esc was pressed within the latch time and not yet
// reported (a held key keeps re-latching through its auto-repeat); the press
// is then consumed and the measurement stopped (StopRequested := 1,
// Measurement::StopMeasuring).  Any
// key other than VK_ESCAPE gives false.  An Esc pressed while a modal dialog
// or a pop-up (menu, combo box list) is open belongs to it and is not latched.
bool CheckAbortKey(Measurement& measurement, int key);

// GUI thread.  CheckAbortKey(measurement, VK_ESCAPE) without its event pass:
// for a loop whose own event pass each turn lets the watcher see the key.
bool AbortKeyLatched(Measurement& measurement);

// Forgets a latched press.  Every loop that checks the key calls it when it
// starts, so an Esc pressed before (a press stays latched for the latch
// time) does not abort it.
void ClearAbortKey();

// How long a press stays latched, in real milliseconds (default
// 2000; tests shorten it).
void SetAbortKeyLatchMs(int ms);

// Whether Esc is held down now, for loops that run while it is (the pump
// emptying): the Esc watcher sets it on each press and release that is no
// auto-repeat, whichever window has the key, and clears it when the
// application loses the focus.  Any thread may ask; tests may set it.
bool AbortKeyHeld();
void SetAbortKeyHeld(bool held);
