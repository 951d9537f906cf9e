#pragma once
// Qt's shared worker threads (large image conversions and scaling run on
// them, such as a fingerprint press turned grey) end as soon as they have
// nothing to do, and the last ones when the application object goes, while
// the program still runs.  Left to themselves they wait 30 s for more work
// and end in the library's own exit handlers, right before the sanitizer
// builds' leak check: a worker still finishing its thread then holds the
// last reference to its thread data, and the check reports it as a leak.
// Call once, after the application object is made.
void EndSharedWorkersWithApplication();
