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

// Channel 0..2 (A, B, C) carries a lamp in channel mode `mode` (0 A, 1 B,
// 2 C, 3 A+B, 4 A+C, 5 B+C, 6 A+B+C).
inline bool ChannelInUse(int mode, int channel) {
  switch (channel) {
    case 0: return mode == 0 || mode == 3 || mode == 4 || mode == 6;
    case 1: return mode == 1 || mode == 3 || mode == 5 || mode == 6;
    case 2: return mode == 2 || mode == 4 || mode == 5 || mode == 6;
    default: return false;
  }
}

inline QString Verdict(bool ok) { return ok ? QStringLiteral("Normal") : QStringLiteral("Abnormal"); }

}  // namespace SelfCheck
