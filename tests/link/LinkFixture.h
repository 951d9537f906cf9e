#pragma once
// The link tests' name for the simulator fixture (tests/support/SimInstrument.h):
// a fresh Instrument connected to the simulator over a pseudo-terminal, its
// receive thread running and the reply timeouts started.  Time runs at `scale`
// (0.1: a 1-s wait lasts 100 ms).  With `existing`, the simulator is bound
// to that Instrument (a main window's) instead of a new one.
#include <QStringLiteral>
#include <QTest>

#include "../support/SimInstrument.h"

class LinkFixture : public SimInstrument {
 public:
  explicit LinkFixture(double scale, QStringList simArguments = {QStringLiteral("--no-stream")},
                       Instrument* existing = nullptr)
      : SimInstrument(scale, std::move(simArguments), SimInstrument::Connected, existing) {}
};
