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
// At most one Session exists at a time.  A new Session holds the start
// values, and so does the program after it is gone.  Until every user takes
// the Session, its members are the program-wide values of core/Globals.h
// under the same names.
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/Globals.h"
#include "core/SamplerJogOffsets.h"

class Session {
 public:
  Session();
  ~Session();
  // The program-wide values seen through a Session, for the old forms of the
  // core functions while their callers move to their own Session: it claims
  // nothing and puts nothing back; without a program-wide user list its
  // UserList is an empty list of its own.  Goes with the program-wide names.
  struct OldNames {};
  explicit Session(OldNames);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  Session(OldNames, bool owner);

  std::unique_ptr<TUserList> users_;
  bool owner_ = false;

 public:
  USER_PARAMS& CurrentUserInfo;
  TUserList& UserList;
  std::atomic<bool>& DebugMode;
  QString& LauncherPath;
  std::atomic<bool>& ExitRequested;
  int32_t& JogOffsetX;  // + right, - left
  int32_t& JogOffsetY;  // + back, - front

  bool IsDebugMode() const { return DebugMode.load(); }
  // The folder the program, its settings and its data folders are in
  // (foundation/Constants.h).
  static QString ProgramFolder();

 private:
  void Reset();
};
