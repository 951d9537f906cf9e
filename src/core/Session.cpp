#include "core/Session.h"

#include <stdexcept>

#include "foundation/Constants.h"

namespace {
std::atomic<bool> g_sessionExists{false};

TUserList* ClaimedUsers(bool owner) {
  if (owner && g_sessionExists.exchange(true)) throw std::logic_error("only one Session may exist at a time");
  return new TUserList();
}
}  // namespace

Session::Session() : Session(OldNames{}, true) {
  Reset();
  ::UserList = users_.get();
}

Session::Session(OldNames) : Session(OldNames{}, false) {}

Session::Session(OldNames, bool owner)
    : users_(ClaimedUsers(owner)),
      owner_(owner),
      CurrentUserInfo(::CurrentUserInfo),
      UserList(!owner && ::UserList ? *::UserList : *users_),
      DebugMode(::DebugMode),
      LauncherPath(::LauncherPath),
      ExitRequested(::ExitRequested),
      JogOffsetX(::JogOffsetX),
      JogOffsetY(::JogOffsetY) {}

Session::~Session() {
  if (!owner_) return;
  ::UserList = nullptr;
  Reset();
  g_sessionExists = false;
}

QString Session::ProgramFolder() { return ::ProgramFolder(); }

void Session::Reset() {
  CurrentUserInfo = USER_PARAMS{};
  DebugMode.store(false);
  LauncherPath.clear();
  ExitRequested.store(false);
  JogOffsetX = 0;
  JogOffsetY = 0;
}
