#pragma once
// Dorvi's test hooks (environment variables, never set in normal use),
// beside the presenter hooks of foundation/TestHookPresenter.h whose log they
// write to:
//
//   DORVI_LOGIN_USER=<name>   the login dialog chooses <name>; each line
//                             read from standard input is typed as the
//                             password and the OK button pressed.  The
//                             fingerprint reader stays on.  In the user
//                             management dialog each further line is a
//                             command: "add <name> <password>" adds a user
//                             with right 0 (Add, typing, Save); "close"
//                             closes the dialog.
//   DORVI_CLOSE_AFTER_MS=<ms> the login dialog, the user management dialog
//                             and the launcher window close themselves
//                             <ms> milliseconds after they were shown.
//   DORVI_CLOSE_BY=logout     the launcher window logs out instead of
//                             closing.
//
// With the presenter log the launcher appends one line per event:
//   state\tlogin\tusers=<names, comma separated>   a login dialog shows
//   state\tfinger\t<message>                    a press was compared
//   state\tmanagement\tuser=<name>\tboxes=<9|7>     user management shows
//   state\tusers\t<names, comma separated>        its list was filled
//   state\tlauncher\tuser=<name>                  the launcher window shows
//   state\tshown                                  a second launcher showed it
//   reader-state\t<state>                        a libfprint image reader
//                                                changed state (e.g.
//                                                await-finger-on)
//   start\t<pid>\t<program>\t<folder>\t<arguments, tab separated>
class TestHookPresenter;
struct DorviHooks;

// Installs the hooks of the environment (modal runner, program starter)
// and fills `hooks`; nothing without the presenter log.
void InstallDorviTestHooks(TestHookPresenter* log, DorviHooks& hooks);
