#pragma once
// A self-diagnosis wizard on the instrument simulator: a fresh simulator
// and Instrument per fixture (tests/support/SimInstrument.h), the wizard
// shown without a modal loop, and waits for the work of its pages.
#include <QtTest>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

#include "../support/SimInstrument.h"
#include "core/Globals.h"
#include "service/TSelfForm.h"

class SelfFormFixture {
 public:
  // The read-backs come once a program second, as from the instrument.
  explicit SelfFormFixture(double scale)
      : sim(scale, {QStringLiteral("--no-stream"), QStringLiteral("--readback-ms=1000")}) {}

  // Starts the simulator with the control lines given; false on failure.
  bool Start(std::initializer_list<const char*> controls = {}) {
    if (!sim.Start()) return false;
    for (const char* line : controls)
      if (!sim.Control(line)) return false;
    // The read-backs reflect the lines given before the wizard reads them.
    return WaitReadbacks();
  }
  // Waits until a fresh set of read-back frames has arrived.
  bool WaitReadbacks() {
    const uint32_t seen = sim.Status().ReadbackFramesReceived[2].load();
    return SimInstrument::WaitFor([&] { return sim.Status().ReadbackFramesReceived[2].load() >= seen + 2; });
  }

  // Shows a fresh wizard; the basic information has been read on return.
  TSelfForm& Open() {
    form = std::make_unique<TSelfForm>();
    form->show();
    WaitIdle();
    return *form;
  }
  // Waits until the page work started by the timer has returned.
  bool WaitIdle() {
    return SimInstrument::WaitFor([&] { return !form->tmrChecking->isActive() && !form->Busy(); }, 120000);
  }
  // Next to page 1 and the status checks done.
  bool RunStatusChecks() {
    form->btnNext->click();
    return WaitIdle() && form->StatusDone;
  }
  // Ticks only the items given (page 2's list).
  void Tick(std::initializer_list<int> items) {
    for (int i = 0; i < form->ChoseCheckingItems->count(); ++i)
      form->ChoseCheckingItems->item(i)->setCheckState(Qt::Unchecked);
    for (int i : items) form->ChoseCheckingItems->item(i)->setCheckState(Qt::Checked);
  }

  SimInstrument sim;
  std::unique_ptr<TSelfForm> form;
};
