#pragma once
// A self-diagnosis wizard on the instrument simulator: a fresh simulator
// and Instrument per fixture (tests/support/SimInstrument.h), the wizard
// shown without a modal loop, and waits for the work of its pages.
#include <QStringLiteral>
#include <QTest>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "../support/FreshState.h"
#include "../support/ProgramClock.h"
#include "../support/SimInstrument.h"
#include "SelfFormTestSeam.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "service/TSelfForm.h"

class SelfFormFixture : public FreshState {  // the state first: it outlives the rest
 public:
  enum Time {
    Scaled,   // program time runs at the scale only
    Skipping  // program time also skips the waits (tests/support/ProgramClock.h)
  };
  // The read-backs come once a program second, as from the instrument;
  // when time skips, once after every skip (the moment the wizard reads).
  explicit SelfFormFixture(double scale, Time time = Scaled)
      : sim(scale, {QStringLiteral("--no-stream"),
                    time == Skipping ? QStringLiteral("--readback-ms=0") : QStringLiteral("--readback-ms=1000")}) {
    sim.UseState(method, measurement, session);
    if (time == Skipping) clock.emplace();
  }

  // Starts the simulator with the control lines given; false on failure.
  bool Start(std::initializer_list<const char*> controls = {}) {
    if (!sim.Start()) return false;
    for (const char* line : controls)
      if (!sim.Control(line)) return false;
    if (clock)
      clock->Follow(sim.Sim(), [this] {
        if (readbacksOnSkip) WaitReadbacks();
        if (onSkip) onSkip();
      });
    // The read-backs reflect the lines given before the wizard reads them.
    return WaitReadbacks();
  }
  // Waits until a fresh set of read-back frames has arrived.
  bool WaitReadbacks() {
    const uint32_t seen = sim.Status().ReadbackFramesReceived[2].load();
    if (clock) {
      // Only the sets asked for come: the next one is fresh.
      return sim.Control("readback") &&
             SimInstrument::WaitFor([&] { return sim.Status().ReadbackFramesReceived[2].load() >= seen + 1; });
    }
    return SimInstrument::WaitFor([&] { return sim.Status().ReadbackFramesReceived[2].load() >= seen + 2; });
  }

  // Shows a fresh wizard; the basic information has been read on return.
  TSelfForm& Open() {
    form = std::make_unique<TSelfForm>(sim.Get(), method, measurement);
    form->show();
    WaitIdle();
    return *form;
  }
  // Waits until the page work started by the timer has returned.
  bool WaitIdle() {
    return SimInstrument::WaitFor([&] { return !Widgets(*form).tmrChecking->isActive() && !form->Busy(); }, 120000);
  }
  // Next to page 1 and the status checks done.
  bool RunStatusChecks() {
    Widgets(*form).btnNext->click();
    return WaitIdle() && form->Record().StatusDone;
  }
  // Ticks only the items given (page 2's list).
  void Tick(std::initializer_list<int> items) {
    for (int i = 0; i < Widgets(*form).ChoseCheckingItems->count(); ++i)
      Widgets(*form).ChoseCheckingItems->item(i)->setCheckState(Qt::Unchecked);
    for (int i : items) Widgets(*form).ChoseCheckingItems->item(i)->setCheckState(Qt::Checked);
  }

  // The frames the simulator received, but the link watchdog's checks
  // (command 38 with a 2-s wait): at a small time scale its 3 s of silence
  // pass in tens of wall-clock ms, so a loaded machine brings them between
  // any two steps of a test.  The status checks' own link check waits 5 s.
  QList<QList<int>> PageFrames() {
    QList<QList<int>> frames = sim.AllFrames();
    frames.removeIf([](const QList<int>& f) { return f.size() == 12 && f[2] == 38 && f[10] == 2; });
    return frames;
  }
  // The status checks' link checks sent so far.
  int StatusLinkChecks() {
    int n = 0;
    for (const QList<int>& f : sim.Frames(38)) n += f[10] == 5;
    return n;
  }

  SimInstrument sim;
  std::optional<ProgramClock> clock;  // ends before the simulator
  // Called on the GUI thread after each skip of program time (Skipping).
  std::function<void()> onSkip;
  // Skipping: whether a set of read-backs is asked for after each skip
  // (false: the read-backs stop, as with `readback-ms 0`).
  bool readbacksOnSkip = true;
  std::unique_ptr<TSelfForm> form;
};
