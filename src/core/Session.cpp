#include "core/Session.h"

#include <stdexcept>

#include "foundation/Constants.h"

namespace {
std::atomic<bool> g_sessionExists{false};

TUserList* ClaimedUsers() {
  if (g_sessionExists.exchange(true)) throw std::logic_error("only one Session may exist at a time");
  return new TUserList();
}
}  // namespace

Session::Session()
    : users_(ClaimedUsers()),
      CurrentUserInfo(::CurrentUserInfo),
      UserList(*users_),
      DebugMode(::DebugMode),
      LauncherPath(::LauncherPath),
      ExitRequested(::ExitRequested),
      JogOffsetX(::JogOffsetX),
      JogOffsetY(::JogOffsetY) {
  Reset();
  ::UserList = users_.get();
}

Session::~Session() {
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
