#pragma once
// Small pieces the self-diagnosis pages share: one exchange with
// the instrument and the verdict texts.
#include <QString>

#include "core/Globals.h"
#include "link/TVtComm32.h"

namespace SelfCheck {

// One exchange on the program's link (TVtComm32::Exchange): writes with
// `send` and waits up to `seconds` for the reply to that command.  Every
// check of the self-diagnosis waits once: no re-send.  Not connected
// without a link.
inline ExchangeResult Exchange(const TVtComm32::Sender& send, int seconds) {
  return Comm ? Comm->Exchange(send, seconds) : ExchangeResult{LinkError::NotConnected};
}

// The command of `r` went out (it was written and waited for), whatever
// its reply.
inline bool WentOut(const ExchangeResult& r) {
  return r.error == LinkError::None || r.error == LinkError::NoReply || r.error == LinkError::Aborted;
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
