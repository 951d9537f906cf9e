#pragma once
// The session: who works with the program and how it was started.
//
// The logged-in user with the rights the launcher passed, the users known to
// the program, the debug mode of the command line, the launcher's path, the
// program's folder, the sampler adjustment's jog offsets (kept while the
// program runs) and the exit mark of the main window's close.  The program
// makes one (src/app) and hands it by reference to the main window, which
// hands it on to whom needs it; a test makes a fresh one per case.
//
// A new Session holds the start values.
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/MyList.h"
#include "core/ParamRecords.h"
#include "core/SampleRecords.h"

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  USER_PARAMS CurrentUserInfo;
  TUserList UserList;
  std::atomic<bool> DebugMode{false};  // set by the entry routine from the command line
  QString LauncherPath;
  std::atomic<bool> ExitRequested{false};
  // The auto sampler's position correction collected by the sampler
  // adjustment tool: the net number of jog steps since the last zero reset,
  // washing-slot centring or successful save; kept while the program runs,
  // so it survives closing and reopening the tool.  GUI thread only.
  int32_t JogOffsetX = 0;  // + right, - left
  int32_t JogOffsetY = 0;  // + back, - front
  // A move of the arm went out without the instrument confirming it: the
  // arm may stand anywhere the offsets do not say, until a confirmed zero
  // reset or washing-slot centring.  No correction is saved meanwhile.
  bool JogPositionUnknown = false;

  bool IsDebugMode() const { return DebugMode.load(); }
  // The folder the program, its settings and its data folders are in
  // (foundation/Constants.h).
  static QString ProgramFolder();
};
