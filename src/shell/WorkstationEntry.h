#pragma once
// The workstation's program entry.
//
//   Qelto <user> <rights> <launcher path> [-d]
//
// <rights> is a row of digits: a '0' at position i grants right i, any other
// character denies it (the launcher sends nine digits for rights 0 to 8).
// Right 0 is needed to run at all.  A fourth argument "-d" (any case) turns
// debug mode on.
//
// Exit codes: 0 after a normal run; -1 (255 to the parent) for a wrong
// number of arguments (nothing shown) or a missing right 0 (message 26);
// 1 when start-up failed with an error, which is shown first.
#include <QString>
#include <QStringList>
#include <functional>

#include "core/WorkstationLifecycle.h"

class Instrument;
class Measurement;
class Method;
class Session;
class TMainForm;

enum class CommandLineResult { Accepted, WrongArgumentCount, NoRunRight };

// Applies the arguments (the program path not included) to the session's
// user, the method's last-user setting, the session's launcher path and
// debug switch, in that order; stops at the first refusal.
CommandLineResult ApplyCommandLine(Method& method, Session& session, const QStringList& arguments);

struct WorkstationHooks {
  // The link's start-up and shutdown steps (see WorkstationLifecycle.h).
  WorkstationLinkHooks Link;
  // Called once the main window is shown (test tooling).
  std::function<void(TMainForm&)> MainWindowShown;
};

// Runs the workstation on `instrument`: application object (unless one
// exists already), help, the start-up of its state, command line (argv[1] ..), main
// window, message loop, shutdown.  Returns the exit code.  A station that
// cannot be written is shown and ends the start (1) before anything is
// written; so does another workstation holding the instrument, from any
// account (-1, with the holder named).
int RunWorkstation(Instrument& instrument, Method& method, Measurement& measurement, Session& session, int& argc,
                   char** argv, const WorkstationHooks& hooks);
