#include "service/SelfCheckProcedure.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/AbortKey.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"

bool SelfCheckProcedure::StoppableDelay(int64_t ms) {
  for (int64_t left = ms; left > 0 && !c_.stopTests; left -= 1000) Clock::Delay(std::min<int64_t>(left, 1000));
  return !c_.stopTests;
}

void SelfCheckProcedure::ProgressSteps(SelfCheckBar bar, int steps, int stepValue, bool stoppable) {
  ClearAbortKey();
  for (int step = 0; step < steps && !(stoppable && c_.stopTests); ++step) {
    c_.view.SetProgress(bar, step * stepValue);
    QCoreApplication::processEvents();
    Clock::Delay(1000);
    if (CheckAbortKey(c_.measurement, VK_ESCAPE) || (stoppable && c_.stopTests)) break;
  }
}

std::optional<bool> SelfCheckProcedure::SetMeasuringLampsAndVoltage() {
  const bool lamps =
      c_.instrument.Link()
          .Exchange([](LinkCommands& c) { return c.SetLampCurrents(40, 40, 40, 40, 40, 40); }, {.seconds = 5})
          .Done();
  if (c_.stopTests) return std::nullopt;
  const bool voltage =
      c_.instrument.Link()
          .Exchange([](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, 280); }, {.seconds = 3})
          .Done();
  if (c_.stopTests) return std::nullopt;
  return lamps && voltage;
}

bool SelfCheckProcedure::MoveFurnace(float height, bool stopAtFailure) {
  const bool set = c_.instrument.Link()
                       .Exchange([height](LinkCommands& c) { return c.SetFurnaceHeight(height); }, {.seconds = 3})
                       .Done();
  if (!set && stopAtFailure) return false;
  const bool moved = c_.instrument.Link()
                         .Exchange([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, {.seconds = 200})
                         .Done();
  return set && moved;
}
