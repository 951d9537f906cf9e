#pragma once
// Small pieces the self-diagnosis pages share: the two-step exchange with
// the instrument and the verdict texts.
#include <QString>

#include "core/Globals.h"
#include "link/TVtComm32.h"

namespace SelfCheck {

// A command was sent (`sendResult` 0) and its reply came within `seconds`.
inline bool Answered(int sendResult, int seconds) {
  return sendResult == 0 && Comm && Comm->WaitReply(seconds) == 0;
}

// Sends through the program's link; "not connected" without one.
template <typename F>
int Send(F sender) {
  return Comm ? sender(*Comm) : int(LinkNotConnected);
}

inline QString Verdict(bool ok) { return ok ? QStringLiteral("Normal") : QStringLiteral("Abnormal"); }

}  // namespace SelfCheck
