#pragma once
// Dorvi's start-up.  Only the first argument counts (any letter case):
//   "-s"  user management for the user who last started the workstation,
//         after that user logged in again (exit 2);
//   "-d"  a normal start whose workstation runs in debug mode;
//   else  a normal start: control registration, one launcher at a time,
//         login, then the workstation (exit 1) or the launcher window
//         (exit 0).
// Exit codes: 2 after "-s"; 1 after a login in workstation mode; -1 for a
// second launcher in workstation mode; 0 otherwise (also for any error,
// which is shown first).
#include <QString>
#include <QStringList>
#include <functional>

class TMainFrame;

inline constexpr int kDorviManagementEnd = 2;
inline constexpr int kDorviLoggedIn = 1;
inline constexpr int kDorviAlreadyRunning = -1;

struct DorviHooks {
  // Called once the launcher window is shown.
  std::function<void(TMainFrame&)> LauncherWindowShown;
  // Called when a second launcher made the window show again.
  std::function<void()> ShowRequested;
};

// The workstation's arguments: the user's name, one digit per right ("0"
// granted, "1" for any other byte), the launcher program's path and "-d"
// when asked.
QStringList WorkstationArguments(const QString& userName, const unsigned char* rights, int rightCount,
                                 const QString& launcherPath, bool debug);

// Runs the launcher in the running application with `arguments` (the
// program's own arguments after its name) and returns its exit code.
int RunDorvi(const QStringList& arguments, const DorviHooks& hooks = {});
