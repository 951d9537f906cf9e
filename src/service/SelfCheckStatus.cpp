/*
 * Fills the wizard's identity page and status page by sending commands to the instrument and
 * storing each outcome in the shared SelfCheckRecord as well as in a pane of the view.
 * ReadBasicInformation has to run before RunStatusChecks, which shows the model text and the first
 * link flag that it left in the record. RunStatusChecks works through configuration, gas source,
 * lamps and links in turn, and later steps use the flags set by earlier ones. SuggestionText comes
 * last and turns the finished record into advice without any exchange of its own.
 */
#include "service/SelfCheckStatus.h"

#include <QStringList>
#include <optional>

#include "core/AbortKey.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "service/SelfCheckSupport.h"

namespace {

const QString kInstrumentName = QStringLiteral("Atomic Fluorescence Spectrophotometer ");
const QString kAbnormalText = QStringLiteral("Abnormal");
const QString kSuggestionLineEnd = QStringLiteral("\r\n");

// An index outside the symbol table, such as a negative one, gives an empty string, so a channel
// without a valid element still yields a printable text.
QString SymbolOf(int element) {
  return (element >= 0 && element < int(ElementSymbols.size())) ? QString::fromLatin1(ElementSymbols[element])
                                                                 : QString();
}

}  // namespace

using SelfCheck::Verdict;

QString SelfCheckStatus::ModelTextOf(int code) {
  // The nine known codes fall into three groups of three, and the offset within a group becomes
  // the last digit. Code 1705 gives n = 5, so the second branch prints "KV52" and the instrument
  // name.
  const int n = int(int16_t(code - 1700));
  if (n >= 1 && n <= 3) return QString::asprintf("KV7%d %s", n, qPrintable(kInstrumentName));
  if (n >= 4 && n <= 6) return QString::asprintf("KV5%d %s", n - 3, qPrintable(kInstrumentName));
  if (n >= 7 && n <= 9) return QString::asprintf("KV3%d %s", n - 6, qPrintable(kInstrumentName));
  return QStringLiteral("Unknown");
}

// The two exchanges are independent: when one fails, its panes and record fields keep what they
// held, and the other is still tried.
void SelfCheckStatus::ReadBasicInformation() {
  SelfCheckRecord& r = record();
  const Status& status = c_.instrument.Status();
  if (c_.instrument.Link().Exchange([](LinkCommands& c) { return c.ReadSerialNumber(5); }, {.seconds = 5}).Done()) {
    // The high byte comes first: 0x06 and 0xA5 give 0x06A5 = 1701, which ModelTextOf turns into a
    // KV71.
    const int code = (status.SerialBytes[1].load() << 8) | status.SerialBytes[2].load();
    r.ModelText = ModelTextOf(code);
    view().SetText(SelfCheckPane::InstName, r.ModelText);
    // This number is taken from the method's report information, not from the serial bytes just
    // read.
    r.SerialText = c_.method.ReportInfo.GetInstNum();
    view().SetText(SelfCheckPane::MainSn, r.SerialText);
    // A month byte of 0 is shown as month 01.
    const int month = status.SerialBytes[6].load() == 0 ? 1 : status.SerialBytes[6].load();
    // The year is stored as an offset from 1991, so a byte of 30 prints as 2021.
    r.ProductionDateText = QString::asprintf("%4d year %02d month", status.SerialBytes[0].load() + 1991, month);
    view().SetText(SelfCheckPane::ProdData, r.ProductionDateText);
    r.ProducerText = QStringLiteral("Veltrane instruments Ltd.");
    view().SetText(SelfCheckPane::Producer, r.ProducerText);
    // RunStatusChecks shows this flag as the first link without asking the instrument again.
    r.LinkOk[0] = true;
  }
  if (c_.instrument.Link().Exchange([](LinkCommands& c) { return c.ReadVersion(5); }, {.seconds = 5}).Done()) {
    r.MainBoardVersionText = QString::asprintf("KV%d V%0.2f", int(status.InstrumentStatus.ModelNo.load()),
                                               double(status.InstrumentStatus.FirmwareVersion.load()));
    view().SetText(SelfCheckPane::MainVer, r.MainBoardVersionText);
  }
}

void SelfCheckStatus::RunStatusChecks() {
  SelfCheckRecord& r = record();
  // Nothing between here and ReleasePaging returns early; a return added in between would have to
  // release the paging itself.
  view().HoldPaging();
  const Status& status = c_.instrument.Status();

  // Configuration.
  if (c_.instrument.Link().Exchange([](LinkCommands& c) { return c.CheckLink(5); }, {.seconds = 5}).Done()) {
    view().SetText(SelfCheckPane::InstNameState, r.ModelText);
    // Both presence flags decide further down whether the sampler and the accessory are addressed
    // at all. If the link check fails, they keep their earlier values.
    r.SamplerPresent = status.InstrumentStatus.InjectorSensorsPresent.load() != 0;
    r.AccessoryPresent = status.InstrumentStatus.AuxiliaryPowerOn.load() != 0;
    const QString on = QStringLiteral("Already power on "), off = QStringLiteral("not connection ");
    view().SetText(SelfCheckPane::AutoSamplerState, r.SamplerPresent ? on : off);
    view().SetText(SelfCheckPane::AutoSAState, r.AccessoryPresent ? on : off);
  }

  // Gas source: a flow of 20 mL/min or more, or a flow that rises by 51
  // within ten seconds of asking for 300/600.  Each flow judged is a
  // read-back that came after the check began (the second one after the
  // command); without one the source is not judged.
  const FreshReadings readings = Readings();
  // Polls in slices for a flow newer than the given moment and returns the first of the flows. The
  // reading is tried before the time limit is tested, so one that arrives during the last slice
  // still counts. A lost link ends the wait at once.
  const auto flowSince = [&](const ReadingMoment& since) -> std::optional<int> {
    for (int64_t waited = 0;; waited += kFreshSliceMs) {
      if (const auto flows = readings.GasFlows(since)) return (*flows)[0];
      if (waited >= kFreshWaitMs || !c_.instrument.Connected()) return std::nullopt;
      Clock::Delay(kFreshSliceMs);
    }
  };
  r.GasSourceOk = false;
  const std::optional<int> f0 = flowSince(readings.Now());
  std::optional<int> f1;
  bool asked300 = false;
  if (f0 && *f0 >= 20) {
    r.GasSourceOk = true;
  } else if (f0) {
    const ReadingMoment asked = readings.Now();
    asked300 = c_.instrument.Link()
                   .Exchange([](LinkCommands& c) { return c.SetGasFlows(300, 600); }, {.seconds = 3})
                   .Done();
    if (asked300) {
      view().Cover(SelfCheckBar::GasSource, SelfCheckPane::ArState, 0);
      ProgressSteps(SelfCheckBar::GasSource, 10, 10, false);
      view().Uncover(SelfCheckBar::GasSource, SelfCheckPane::ArState);
      // The flow is fetched only after the progress steps, which give the gas time to rise.
      f1 = flowSince(asked);
      // With a first flow of 5, a second one of 56 passes and 55 does not. Without a second
      // reading the result stays false.
      r.GasSourceOk = f1 && *f1 - *f0 >= 51;
    }
  }
  // Not read: the lost link, or no new read-back, says so (a refused
  // command with the instrument there stays "Abnormal").
  const bool gasRead = f0 && (*f0 >= 20 || f1 || (!asked300 && c_.instrument.Connected()));
  // An empty text here means that GasSourceOk is a real verdict; the pane below and SuggestionText
  // both test it before they use that flag.
  r.GasSourceUnread = gasRead ? QString()
                      : c_.instrument.Connected() ? SelfCheck::NoNewReadingText()
                                                  : SelfCheck::LinkLostText();
  view().SetText(SelfCheckPane::ArState, r.GasSourceUnread.isEmpty() ? Verdict(r.GasSourceOk) : r.GasSourceUnread);

  // Lamps.
  r.ChannelMode = DetectChannelMode(c_.instrument, c_.method);
  for (int c = 0; c < 3; ++c) r.ChannelRecords[c].ElementSymbol = SymbolOf(c_.method.ChannelParams.Element[c]);
  const QString a = r.ChannelRecords[0].ElementSymbol, b = r.ChannelRecords[1].ElementSymbol,
                c = r.ChannelRecords[2].ElementSymbol;
  QString lamp;
  // A mode outside 0..6 reads "Abnormal"; the third link and the lamp advice test the same range,
  // so a new mode must be added in all three places.
  switch (r.ChannelMode) {
    case 0: lamp = QStringLiteral("Channel A:%1 ").arg(a); break;
    case 1: lamp = QStringLiteral("Channel B:%1 ").arg(b); break;
    case 2: lamp = QStringLiteral("Channel C:%1 ").arg(c); break;
    case 3: lamp = QStringLiteral("Channel A:%1 Channel B:%2 ").arg(a, b); break;
    case 4: lamp = QStringLiteral("Channel A:%1 Channel C:%2 ").arg(a, c); break;
    case 5: lamp = QStringLiteral("Channel B:%1 Channel C:%2 ").arg(b, c); break;
    case 6: lamp = QStringLiteral("Channel A:%1 Channel B:%2 Channel C:%3 ").arg(a, b, c); break;
    default: lamp = kAbnormalText; break;
  }
  // Lamps not asked for want of the link are not judged.
  if (!c_.instrument.Connected()) lamp = SelfCheck::LinkLostText();
  // SuggestionText compares this text with LinkLostText to hold back the lamp advice, so it is
  // more than a display string.
  r.LampText = lamp;
  view().SetText(SelfCheckPane::LampState, lamp);

  // Links, each shown as soon as it is known.
  const auto showLink = [this, &r](int i, bool ok) {
    r.LinkOk[i] = ok;
    // The pane is found by adding the index to Link1, so the six link panes must stay consecutive
    // in SelfCheckPane.
    view().SetText(SelfCheckPane(int(SelfCheckPane::Link1) + i), ok ? QStringLiteral("-") : QStringLiteral("x"));
  };
  showLink(0, r.LinkOk[0]);
  showLink(1, c_.instrument.Link().Exchange([](LinkCommands& c) { return c.CheckFlowPath(2); }, {.seconds = 2}).Done());
  // No command is sent for this link: it counts as good when the lamp detection gave a valid
  // channel mode.
  showLink(2, r.ChannelMode >= 0 && r.ChannelMode <= 6);
  showLink(3, c_.instrument.Link()
                  .Exchange([](LinkCommands& c) { return c.MoveReferenceLightMotor(1, 0, 1, 2); }, {.seconds = 2})
                  .Done());
  // Without a sampler the needle reset is not sent and the link shows "x"; the accessory's link
  // below works the same way.
  showLink(4,
           r.SamplerPresent &&
               c_.instrument.Link().Exchange([](LinkCommands& c) { return c.ResetNeedle(); }, {.seconds = 2}).Done());
  // The accessory answers through the same link.
  showLink(
      5, r.AccessoryPresent && c_.instrument.Link()
                                   .Exchange([](LinkCommands& c) { return c.Accessory().CheckLink(); }, {.seconds = 2})
                                   .Done());

  view().ReleasePaging();
  r.StatusDone = true;
  view().ScrollTo(SelfCheckSpot::Suggestions);
  // The text is built after the last showLink, because it reads all six link flags along with the
  // gas and lamp results.
  view().ShowSuggestions(SuggestionText(r));
}

QString SelfCheckStatus::SuggestionText(const SelfCheckRecord& r) {
  QStringList lines;
  lines << QStringLiteral("Gas source: ") + (r.GasSourceUnread.isEmpty() ? Verdict(r.GasSourceOk) : r.GasSourceUnread);
  // Advice is given only for a source that was judged and failed; one that was not read gets its
  // reason in the line above and nothing more.
  if (!r.GasSourceOk && r.GasSourceUnread.isEmpty())
    lines << QStringLiteral("-->Suggestion") << QStringLiteral("-->1. Check if the gas cylinder is open? ")
          << QStringLiteral("-->2. Check if the gas pressure is normal? ")
          << QStringLiteral("-->3. Check if there is any leak? ");
  lines << QString();
  lines << QStringLiteral("+ Lamp: ") + QLatin1Char(' ') + r.LampText;
  if ((r.ChannelMode < 0 || r.ChannelMode > 6) && r.LampText != SelfCheck::LinkLostText())
    lines << QStringLiteral("-->Suggestion") << QStringLiteral("-->1. Check if the lamp is installed?")
          << QStringLiteral("-->2. Check if the lamp is properly installed?");
  lines << QString();
  lines << QStringLiteral("+ Communication status:");
  const bool boardsOk = r.LinkOk[0] && r.LinkOk[1] && r.LinkOk[2] && r.LinkOk[3];
  lines << QStringLiteral("--> Communication between circuit board ") + QLatin1Char(' ') + Verdict(boardsOk);
  // Both accessories must answer, so an instrument without a sampler reads "Abnormal" here and
  // gets the sampler advice below.
  const bool accessoriesOk = r.LinkOk[4] && r.LinkOk[5];
  lines << QStringLiteral("--> Accessories communication ") + QLatin1Char(' ') + Verdict(accessoriesOk);
  if (!accessoriesOk && !r.LinkOk[4])
    lines << QStringLiteral("-->Suggestion (Auto sampler)")
          << QStringLiteral("-->1. Check if the power supply of Auto sampler is on?")
          << QStringLiteral("-->2. Check if the communication cable is loose?");
  if (!accessoriesOk && !r.LinkOk[5])
    lines << QStringLiteral("-->Suggestion (Speciation accessories)")
          << QStringLiteral("-->1. Check if the power supply of accessory is on?")
          << QStringLiteral("-->2. Check if the communication cable is loose?");
  lines << QString();
  lines << QStringLiteral(
      "If the problem still remains unsolved, please performs whole checks and send the report to engineer!");
  // The join puts line ends only between the lines, so one more is added to close the last. The
  // empty entries become blank lines between the sections.
  return lines.join(kSuggestionLineEnd) + kSuggestionLineEnd;
}
