#pragma once
// Small pieces the self-diagnosis pages share: the verdict texts.  The
// procedures' exchanges go over the link of the instrument given.
#include <QString>

#include "link/TVtComm32.h"

namespace SelfCheck {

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

// What stands in place of a verdict for an item that was not measured: its
// test was stopped before it, the test did not run, or the link was lost.
inline QString StoppedText() { return QStringLiteral("stopped"); }
inline QString NotTestedText() { return QStringLiteral("not tested"); }
// The link to the instrument was lost before the item was read.
inline QString LinkLostText() { return QStringLiteral("not tested (link lost)"); }
// The item's command was answered, but no reading of its value came after
// it (the read-backs or the live stream stopped): an older value is no
// verdict.
inline QString NoNewReadingText() { return QStringLiteral("not tested (no new reading)"); }

}  // namespace SelfCheck
