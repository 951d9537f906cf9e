#pragma once
// Qt's shared worker threads (large fills of the painter, image conversions
// and scaling run on them) are ended when the application object goes,
// while the program still runs, and the program waits for their threads to
// be gone.  Left to themselves they end in the library's own exit handlers,
// right before the sanitizer builds' leak check: a worker still finishing
// its thread then holds the last reference to its thread data, and the
// check, which cannot look into a thread that is ending, reports it as a
// leak.  Call once, after the application object is made.
void EndSharedWorkersWithApplication();
