#pragma once
// The Esc watcher: the program's one application event filter for the Esc
// key.  It latches each Esc press for CheckAbortKey (core/AbortKey.h); an
// Esc pressed while a modal dialog or a pop-up (menu, combo box list) is
// open belongs to it and is not latched.  It also follows whether Esc is
// held down (AbortKeyHeld).  Every key event goes on to its window as usual.

// Installs the watcher on the application (once; later calls do nothing).
// It also installs itself when the application object is created in a
// program that links this file.
void InstallAbortKeyFilter();
