// The wizard's first two pages: the instrument's identity and the status
// checks with their suggestions.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core/AbortKey.h"
#include "core/Method.h"
#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/TVtComm32.h"
#include "service/SelfCheckSupport.h"
#include "service/TSelfForm.h"

namespace {

// The trailing space ends up in the model text, because ModelTextOf puts nothing after the name.
const QString kInstrumentName = QStringLiteral("Atomic Fluorescence Spectrophotometer ");
const QString kAbnormalText = QStringLiteral("Abnormal");
const QString kSuggestionLineEnd = QStringLiteral("\r\n");

// An element number below zero or past the end of the symbol table gives an empty string, so the
// lamp text then shows the channel without a symbol.
QString SymbolOf(int element) {
  return (element >= 0 && element < int(ElementSymbols.size())) ? QString::fromLatin1(ElementSymbols[element])
                                                                 : QString();
}

}  // namespace

using SelfCheck::Verdict;

// The code counts from 1700 in three groups of three: 1 to 3 give KV71 to KV73, 4 to 6 KV51 to
// KV53, 7 to 9 KV31 to KV33. For example, 1705 gives n = 5 and so KV52. Anything else, 1700 itself
// included, is "Unknown".
QString TSelfForm::ModelTextOf(int code) {
  const int n = int(int16_t(code - 1700));
  if (n >= 1 && n <= 3) return QString::asprintf("KV7%d %s", n, qPrintable(kInstrumentName));
  if (n >= 4 && n <= 6) return QString::asprintf("KV5%d %s", n - 3, qPrintable(kInstrumentName));
  if (n >= 7 && n <= 9) return QString::asprintf("KV3%d %s", n - 6, qPrintable(kInstrumentName));
  return QStringLiteral("Unknown");
}

// Each reply is read from the shared status fields once its exchange is done. The two exchanges
// are independent: if one fails, its texts and labels stay as they were and the other still
// counts. RunStatusChecks relies on the ModelText and LinkOk[0] set here, so this has to run
// first.
void TSelfForm::ReadBasicInformation() {
  Status& status = instrument_.Status();
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadSerialNumber(5); }, {.seconds = 5}).Done()) {
    // High byte first: bytes 6 and 169 give 6 * 256 + 169 = 1705.
    const int code = (status.SerialBytes[1].load() << 8) | status.SerialBytes[2].load();
    ModelText = ModelTextOf(code);
    lbInstName->setText(ModelText);
    SerialText = method_.ReportInfo.GetInstNum();
    lbMainSn->setText(SerialText);
    // A month byte of zero is shown as month 1. The year byte counts from 1991, so 20 is shown as
    // 2011.
    const int month = status.SerialBytes[6].load() == 0 ? 1 : status.SerialBytes[6].load();
    ProductionDateText = QString::asprintf("%4d year %02d month", status.SerialBytes[0].load() + 1991, month);
    lbProdData->setText(ProductionDateText);
    ProducerText = QStringLiteral("Veltrane instruments Ltd.");
    lbProducer->setText(ProducerText);
    LinkOk[0] = true;
  }
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadVersion(5); }, {.seconds = 5}).Done()) {
    // The casts load plain values, since the status fields cannot go through printf-style
    // arguments themselves. A firmware version of 1.5 is shown as V1.50.
    MainBoardVersionText = QString::asprintf("KV%d V%0.2f", int(status.InstrumentStatus.ModelNo.load()),
                                             double(status.InstrumentStatus.FirmwareVersion.load()));
    lbMainVer->setText(MainBoardVersionText);
  }
}

// The order matters: the configuration and lamp steps set SamplerPresent, AccessoryPresent and
// ChannelMode, which the link checks use, and the suggestions are built last from all the results.
void TSelfForm::RunStatusChecks() {
  // Kept so that the end restores the buttons to their earlier state instead of simply enabling
  // them; the waits below process events, and a page change must not come in between.
  const bool nextEnabled = btnNext->isEnabled(), backEnabled = btnBack->isEnabled();
  btnNext->setEnabled(false);
  btnBack->setEnabled(false);
  Status& status = instrument_.Status();

  // Configuration.
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.CheckLink(5); }, {.seconds = 5}).Done()) {
    lbInstNameState->setText(ModelText);
    SamplerPresent = status.InstrumentStatus.InjectorSensorsPresent.load() != 0;
    AccessoryPresent = status.InstrumentStatus.AuxiliaryPowerOn.load() != 0;
    const QString on = QStringLiteral("Already power on "), off = QStringLiteral("not connection ");
    lbAutoSamplerState->setText(SamplerPresent ? on : off);
    lbAutoSAState->setText(AccessoryPresent ? on : off);
  }

  // Gas source: a flow of 20 mL/min or more, or a flow that rises by 51
  // within ten seconds of asking for 300/600.
  if (status.GasFlowReadback[0].load() >= 20) {
    GasSourceOk = true;
  } else {
    // The baseline has to be taken before the new flows are requested, as the check judges the
    // rise from it.
    const int f0 = status.GasFlowReadback[0].load();
    if (instrument_.Link().Exchange([](LinkCommands& c) { return c.SetGasFlows(300, 600); }, {.seconds = 3}).Done()) {
      CoverPane(ProgressInfo1, lbArState, 0);
      ClearAbortKey();
      // The bar runs from 0 to 90 in one-second steps. Esc only cuts the wait short; the flow
      // reached by then is still judged.
      for (int step = 0; step < 10; ++step) {
        ProgressInfo1->setValue(10 * step);
        QApplication::processEvents();
        Clock::Delay(1000);
        if (CheckAbortKey(measurement_, VK_ESCAPE)) break;
      }
      UncoverPane(ProgressInfo1, lbArState);
      // Signed arithmetic, so a falling flow gives a negative rise. From a baseline of 5, a
      // reading of 56 passes and 55 does not.
      GasSourceOk = int(status.GasFlowReadback[0].load()) - f0 >= 51;
    }
  }
  lbArState->setText(Verdict(GasSourceOk));

  // Lamps.
  ChannelMode = DetectChannelMode(instrument_, method_);
  for (int c = 0; c < 3; ++c) ChannelRecords[c].ElementSymbol = SymbolOf(method_.ChannelParams.Element[c]);
  const QString a = ChannelRecords[0].ElementSymbol, b = ChannelRecords[1].ElementSymbol,
                c = ChannelRecords[2].ElementSymbol;
  QString lamp;
  // Modes 0 to 2 are single channels, 3 to 5 pairs and 6 all three. The third link and
  // SuggestionText test the same 0 to 6 range, so a new mode must be added there too.
  switch (ChannelMode) {
    case 0: lamp = QStringLiteral("Channel A:%1 ").arg(a); break;
    case 1: lamp = QStringLiteral("Channel B:%1 ").arg(b); break;
    case 2: lamp = QStringLiteral("Channel C:%1 ").arg(c); break;
    case 3: lamp = QStringLiteral("Channel A:%1 Channel B:%2 ").arg(a, b); break;
    case 4: lamp = QStringLiteral("Channel A:%1 Channel C:%2 ").arg(a, c); break;
    case 5: lamp = QStringLiteral("Channel B:%1 Channel C:%2 ").arg(b, c); break;
    case 6: lamp = QStringLiteral("Channel A:%1 Channel B:%2 Channel C:%3 ").arg(a, b, c); break;
    default: lamp = kAbnormalText; break;
  }
  lbLampState->setText(lamp);

  // Links, each shown as soon as it is known.
  const auto showLink = [this](int i, bool ok) {
    // Stored as well as shown, because SuggestionText works from LinkOk later.
    LinkOk[i] = ok;
    lbConect[i]->setText(ok ? QStringLiteral("-") : QStringLiteral("x"));
  };
  // No new exchange: this is the result left by ReadBasicInformation.
  showLink(0, LinkOk[0]);
  showLink(1, instrument_.Link().Exchange([](LinkCommands& c) { return c.CheckFlowPath(2); }, {.seconds = 2}).Done());
  // This entry comes from the lamp detection above and sends nothing itself.
  showLink(2, ChannelMode >= 0 && ChannelMode <= 6);
  showLink(3, instrument_.Link()
                  .Exchange([](LinkCommands& c) { return c.MoveReferenceLightMotor(1, 0, 1, 2); }, {.seconds = 2})
                  .Done());
  // With no sampler present the needle command is never sent, and the link is marked "x" at once.
  // The accessory check below works the same way.
  showLink(4, SamplerPresent &&
                  instrument_.Link().Exchange([](LinkCommands& c) { return c.ResetNeedle(); }, {.seconds = 2}).Done());
  // The accessory answers through the same link.
  showLink(5,
           AccessoryPresent && instrument_.Link()
                                   .Exchange([](LinkCommands& c) { return c.Accessory().CheckLink(); }, {.seconds = 2})
                                   .Done());

  btnNext->setEnabled(nextEnabled);
  btnBack->setEnabled(backEnabled);
  StatusDone = true;
  StatusScrollBox->ensureWidgetVisible(SuggestionHeading, 0, 0);
  // ensureWidgetVisible scrolls only as far as needed; setting the bar to the heading's position
  // brings it to the top, as far as the scroll range allows.
  StatusScrollBox->verticalScrollBar()->setValue(SuggestionHeading->y());
  moSug->clear();
  QFont font = moSug->font();
  font.setPointSize(8);
  moSug->setFont(font);
  moSug->setPlainText(SuggestionText());
}

// Sends nothing to the instrument: the text comes from the stored results and the lamp label, so
// it is meaningful only after the status checks have filled them.
QString TSelfForm::SuggestionText() const {
  QStringList lines;
  lines << QStringLiteral("Gas source: ") + Verdict(GasSourceOk);
  if (!GasSourceOk)
    lines << QStringLiteral("-->Suggestion") << QStringLiteral("-->1. Check if the gas cylinder is open? ")
          << QStringLiteral("-->2. Check if the gas pressure is normal? ")
          << QStringLiteral("-->3. Check if there is any leak? ");
  lines << QString();
  lines << QStringLiteral("+ Lamp: ") + QLatin1Char(' ') + lbLampState->text();
  if (ChannelMode < 0 || ChannelMode > 6)
    lines << QStringLiteral("-->Suggestion") << QStringLiteral("-->1. Check if the lamp is installed?")
          << QStringLiteral("-->2. Check if the lamp is properly installed?");
  lines << QString();
  lines << QStringLiteral("+ Communication status:");
  // One failed link among the first four, lamp detection included, fails the whole line.
  const bool boardsOk = LinkOk[0] && LinkOk[1] && LinkOk[2] && LinkOk[3];
  lines << QStringLiteral("--> Communication between circuit board ") + QLatin1Char(' ') +
               Verdict(boardsOk);
  // Both accessories must answer, so an absent one fails this line even when the other works. Each
  // failed link adds its own advice below.
  const bool accessoriesOk = LinkOk[4] && LinkOk[5];
  lines << QStringLiteral("--> Accessories communication ") + QLatin1Char(' ') +
               Verdict(accessoriesOk);
  if (!accessoriesOk && !LinkOk[4])
    lines << QStringLiteral("-->Suggestion (Auto sampler)")
          << QStringLiteral("-->1. Check if the power supply of Auto sampler is on?")
          << QStringLiteral("-->2. Check if the communication cable is loose?");
  if (!accessoriesOk && !LinkOk[5])
    lines << QStringLiteral("-->Suggestion (Speciation accessories)")
          << QStringLiteral("-->1. Check if the power supply of accessory is on?")
          << QStringLiteral("-->2. Check if the communication cable is loose?");
  lines << QString();
  lines << QStringLiteral(
      "If the problem still remains unsolved, please performs whole checks and send the report to engineer!");
  // join puts line ends only between lines, so the last line needs its own: A and B become A CR LF
  // B CR LF.
  return lines.join(kSuggestionLineEnd) + kSuggestionLineEnd;
}
