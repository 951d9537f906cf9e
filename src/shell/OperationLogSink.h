#pragma once
// The operation log of the workstation: every AddOperationLog text becomes
// a row of "qelto.mdb" in the program's folder with the moment and the name
// of the user logged in.  A write that fails goes to the run log, and its
// reason back to the caller (core/WindowRoutines.h).  The program installs
// the sink once at start-up.
#include <QString>

class Session;

// Installs the sink that writes the log database (core/WindowRoutines.h)
// with the user of `session`, which outlives the sink.
void InstallOperationLogSink(Session& session);
// Removes it again.
void RemoveOperationLogSink();
