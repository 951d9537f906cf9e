#include "service/SelfCheckLightSourceTest.h"

#include <array>
#include <optional>

#include "core/StatusRecords.h"
#include "link/Instrument.h"
#include "service/SelfCheckSupport.h"

namespace {

QString CurrentText(uint16_t tenths) { return QString::number(tenths * 0.1, 'f', 1); }

}  // namespace

int SelfCheckLightSourceTest::ReadAllLampItems(int channel, int* answered) {
  int failed = 0;
  if (answered) *answered = 0;
  for (int item : {0, 5, 8, 9, 10, 12, 14}) {
    if (Stopped()) return -1;
    // A command that did not go out counts nothing; one without its reply counts.
    const ExchangeResult r = Ask([channel, item](LinkCommands& c) { return c.ReadLampInfo(channel, item); }, 5);
    if (r.WentOut() && !r.Done()) ++failed;
    if (answered && r.Done()) ++*answered;
  }
  return (failed == 0 || failed == 6) ? 0 : failed;
}

void SelfCheckLightSourceTest::Run() {
  const Status& status = c_.instrument.Status();
  SELF_TEST_RESULTS& r = results();
  // Lamp information of the channels in use.
  static constexpr int kProgress[3] = {10, 40, 70};
  for (int c = 0; c < 3; ++c) {
    if (Stopped()) return;
    view().SetProgress(SelfCheckBar::LampInfo, kProgress[c]);
    if (!SelfCheck::ChannelInUse(record().ChannelMode, c)) continue;
    // The record is the instrument's only when every item was read: what
    // the status holds otherwise is older (or nothing).
    int answered = 0;
    if (ReadAllLampItems(c + 1, &answered) != 0 || answered != 7) continue;
    const LAMP_INFO& info = status.LampInfo[c];
    SELF_CHANNEL_RECORD& channel = record().ChannelRecords[c];
    channel.LampNo = info.GetLampNo();
    channel.ProductionDate = info.GetProductionDate();
    channel.RecommendedHighVoltage = info.RecommendedHighVoltage.load();
    channel.RecommendedMainCurrent = info.RecommendedMainCurrent.load();
    channel.RecommendedAuxCurrent = info.RecommendedAuxCurrent.load();
    channel.Life = info.Life.load();
    channel.UsedTime = info.UsedTime.load();
    r.Measured.LampInfo[c] = true;
  }
  if (Stopped()) return;
  view().SetProgress(SelfCheckBar::LampInfo, 100);

  // Lamp-current stability: 20 to 60 mA in steps of 10, each channel's
  // currents read back after the step's command (a channel without a new
  // read-back says so).  A stop leaves the lamps lit at the current of the
  // step.
  for (int k = 0; k < 5; ++k) {
    if (Stopped()) return;
    const int current = 20 + 10 * k;
    const ReadingMoment asked = Readings().Now();
    if (!Ask([current](LinkCommands& c) { return c.SetLampCurrents(current, current, current, current, current, current); },
             5)
             .Done())
      continue;
    if (!StoppableDelay(5000)) return;
    ReadStep(k, asked);
    if (Stopped()) return;
  }

  // Lamp change: the lamps go off as commanded.  Once they went off they
  // are switched on again, also after a stop (no verdict then).
  // A command that fails (not a stop) leaves the verdict false.
  if (Stopped()) return;
  if (!Ask([](LinkCommands& c) { return c.LampsOff(); }, 3).Done()) {
    FailureVerdict(r.Measured.LampChange);
    return;
  }
  const ReadingMoment off = Readings().Now();
  const bool waited = StoppableDelay(5000);
  // The main currents of A, B and C read back since the lamps went off.
  std::optional<std::array<uint16_t, 2>> offCurrents[3];
  if (waited)
    for (int c = 0; c < 3; ++c) offCurrents[c] = AwaitFresh([&] { return Readings().LampCurrents(c, off); });
  // Switched on again whatever ended the wait (a lost link aside).
  const bool on = (waited && !Stopped() ? Ask([](LinkCommands& c) { return c.LampsOn(); }, 3)
                                        : SafeState([](LinkCommands& c) { return c.LampsOn(); }, 3))
                      .Done();
  if (!waited || Stopped()) return;
  if (!on) {
    // The currents were read while the instrument answered; the lamps not
    // coming on again is the failure.
    FailureVerdict(r.Measured.LampChange);
    return;
  }
  if (!offCurrents[0] || !offCurrents[1] || !offCurrents[2]) {
    r.Unread.LampChange = true;
    ShowUnread(SelfCheckPane::LampChangeState);
    return;
  }
  r.Measured.LampChange = true;
  r.LampChangeOk = (*offCurrents[0])[0] / 10 < 20 || (*offCurrents[1])[0] / 10 < 20 || (*offCurrents[2])[0] / 10 < 20;
  view().SetText(SelfCheckPane::LampChangeState, SelfCheck::Verdict(r.LampChangeOk));
}

void SelfCheckLightSourceTest::ReadStep(int k, const ReadingMoment& asked) {
  // The sample: negative high voltage (0.1 V), main current A, B, C, aux
  // current A, B, C (0.1 mA); what did not come again stays 0.
  uint16_t(&sample)[7] = results().LampCurrentSamples[k];
  if (const auto hv = AwaitFresh([&] { return Readings().HighVoltage(asked); })) sample[0] = *hv;
  for (int c = 0; c < 3; ++c) {
    const auto currents = AwaitFresh([&] { return Readings().LampCurrents(c, asked); });
    if (Stopped()) return;
    QString& cell = record().LampCells[k][c];
    if (currents) {
      sample[1 + c] = (*currents)[0];
      sample[4 + c] = (*currents)[1];
      cell = CurrentText(sample[1 + c]) + QLatin1Char(',') + CurrentText(sample[4 + c]);
    } else {
      cell = SelfCheck::NoNewReadingText();
    }
    view().SetLampCell(k, c, cell);
  }
}
