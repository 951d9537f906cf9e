#pragma once
// The Esc watcher: an application event filter that latches each Esc press
// for CheckAbortKey (core/AbortKey.h).  An Esc pressed while a modal dialog
// or a pop-up (menu, combo box list) is open belongs to it and is not
// latched; every key event goes on to its window as usual.

// Installs the watcher on the application (once; later calls do nothing).
// It also installs itself when the application object is created in a
// program that links this file.
void InstallAbortKeyFilter();
