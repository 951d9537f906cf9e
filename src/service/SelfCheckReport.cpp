/*
 * Turns the finished record into the report text, without asking the instrument or changing the
 * record. Text gathers lines in a list, joins them with CR LF and adds the temperature and valve
 * lines, which bring their own line ends, between and after the joined parts. Items of the module
 * tests get their words from ItemText, which weighs how the test ended against the item's measured
 * flag, so that a value never taken is replaced by the reason it is missing.
 */
#include "service/SelfCheckReport.h"

#include <QStringList>

#include "service/SelfCheckSupport.h"

namespace {

const QString kReportRule = QStringLiteral("+=====================================================+");

QString LinkMark(bool ok) { return ok ? QStringLiteral("OK") : QStringLiteral("NO"); }

// A label, one blank and the value.
QString Labelled(const char* label, const QString& value) { return QString::fromUtf8(label) + QLatin1Char(' ') + value; }

// "  + " and the `count` temperatures taken (60 in a whole hold) "%03d,", a
// new line after the values with index 10, 20, 30, 40 and 50; then an empty
// line.  No sample taken: the empty line alone.
QString TemperatureLines(const int32_t* values, int count) {
  // The caller has already ended the label's line, so this one line end makes the empty line.
  if (count <= 0) return QStringLiteral("\r\n");
  QString text = QStringLiteral("  + ");
  for (int i = 0; i < count; ++i) {
    text += QString::asprintf("%03d,", int(values[i]));
    // The first row holds 11 values because the break comes after index 10: 60 samples give rows
    // of 11, 10, 10, 10, 10 and 9. The check against count keeps a hold cut at exactly 11 samples
    // from opening a row with nothing in it.
    if ((i == 10 || i == 20 || i == 30 || i == 40 || i == 50) && i + 1 < count) text += QStringLiteral("\r\n  + ");
  }
  return text + QStringLiteral("\r\n\r\n");
}

}  // namespace

// A measured item keeps its verdict even when its test was stopped or lost the link later. For an
// item not measured, unread outranks the way the test ended, except that a test that did not run
// says so whatever the flag holds.
QString SelfCheckReport::ItemText(const SELF_TEST_RESULTS& results, int test, bool measured, const QString& verdict,
                                  bool unread) {
  if (!measured && unread && results.Run[test] != SelfTestRun::NotRun) return SelfCheck::NoNewReadingText();
  switch (results.Run[test]) {
    case SelfTestRun::NotRun: return SelfCheck::NotTestedText();
    case SelfTestRun::Stopped: return measured ? verdict : SelfCheck::StoppedText();
    case SelfTestRun::LinkLost: return measured ? verdict : SelfCheck::LinkLostText();
    case SelfTestRun::Completed: break;
  }
  return measured ? verdict : SelfCheckRecord::Unknown();
}

QString SelfCheckReport::Text(const SelfCheckRecord& record) {
  using SelfCheck::Verdict;
  const SELF_TEST_RESULTS& r = record.Results;
  const auto item = [&r](int test, bool measured, bool ok, bool unread = false) {
    return ItemText(r, test, measured, Verdict(ok), unread);
  };
  // Lamp-current cells have no measured flag of their own, so a text other than the initial "?"
  // counts as measured. A cell still at "?" in a stopped test therefore prints as stopped.
  const auto cell = [&r](int test, const QString& text) {
    return ItemText(r, test, text != SelfCheckRecord::Unknown(), text);
  };
  // A channel without a lamp in a test that ran: "--" stands for its items.
  const auto unused = [&r, &record](int test, int channel) {
    // A test that did not run gives false here, so its channels without a lamp read "not tested"
    // like the others instead of "--".
    return r.Run[test] != SelfTestRun::NotRun && !SelfCheck::ChannelInUse(record.ChannelMode, channel);
  };
  QStringList l;
  l << kReportRule << QStringLiteral("|               Self-diagnosis report                  |") << kReportRule << QString();
  // What the reader must know before any verdict.
  if (r.LinkLost)
    l << QStringLiteral("Link lost: the instrument stopped answering during the module tests; what was not read "
                        "says \"not tested (link lost)\".")
      << QString();
  if (!r.StopNote.isEmpty()) l << QStringLiteral("Stopped: ") + r.StopNote + QLatin1Char('.') << QString();
  if (!r.LeftNote.isEmpty()) l << QStringLiteral("Left: ") + r.LeftNote + QLatin1Char('.') << QString();
  l << QStringLiteral("1.\tBasic information");
  l << Labelled("+Model:", record.ModelText) << Labelled("+Serial number:", record.SerialText)
    << Labelled("+Production data:", record.ProductionDateText) << Labelled("+Producer:", record.ProducerText)
    << Labelled("+Main board version: ", record.MainBoardVersionText);
  l << QString() << QStringLiteral("2.\tStatus information ");
  l << Labelled("+Gas source status: ",
                record.GasSourceUnread.isEmpty() ? LinkMark(record.GasSourceOk) : record.GasSourceUnread);
  l << Labelled("+Lamp information: ", record.LampText);
  l << QStringLiteral("+Main board version: ");
  const char* links[6] = {"   + PC ~ MainBoard....%s", "   + PC ~ FlowBoard....%s", "   + PC ~ LampBoard....%s",
                          "   + PC ~ MotorBoard...%s", "   + PC ~ AutoSampler..%s", "   + PC ~ S.Analysis...%s"};
  // The temporary byte array lives until the end of the full expression, so its pointer is still
  // valid while asprintf reads it.
  for (int i = 0; i < 6; ++i) l << QString::asprintf(links[i], LinkMark(record.LinkOk[i]).toUtf8().constData());
  l << QString() << QStringLiteral("3.\tDiagnosis information") << QStringLiteral("+3.1\tPower supply system ");
  l << QStringLiteral("             +5V \t+12V \t-12V \t+5V \t+400V \t+12V");
  // Prints 30 rows however many were sampled; the measured flag of a row, not PowerSampleCount,
  // decides between its voltages and the reason they are missing.
  for (int i = 0; i < 30; ++i) {
    const double* v = r.PowerSamples[i];
    if (!r.Measured.PowerSample[i]) {
      l << QString::asprintf("      %02d : ", i) + ItemText(r, 0, false, QString());
      continue;
    }
    l << QString::asprintf("      %02d : %02.2f \t%02.2f \t%02.2f \t%02.2f \t%03.2f \t%02.2f", i, v[0], v[1], v[2],
                           v[3], v[4], v[5]);
  }
  l << QString() << QStringLiteral("+3.2\tLight source system ") << QString() << QStringLiteral("+Lamp information");
  for (int c = 0; c < 3; ++c) {
    const SELF_CHANNEL_RECORD& channel = record.ChannelRecords[c];
    // Passing unused as the measured flag makes ItemText return "--" for a channel without a lamp,
    // while a channel in use gets the reason its information is missing.
    if (!r.Measured.LampInfo[c]) {
      l << QString::asprintf("      %02d :%s  ", c, channel.ElementSymbol.toUtf8().constData()) +
               ItemText(r, 1, unused(1, c), QStringLiteral("--"));
      continue;
    }
    l << QString::asprintf("      %02d :%s  %s  %d  %.2lf", c, channel.ElementSymbol.toUtf8().constData(),
                           channel.LampNo.toUtf8().constData(), int(channel.Life), channel.UsedTime);
  }
  l << QString() << QStringLiteral("+Lamp current");
  l << QString::asprintf("           %s \t%s \t%s", "Channel A", "Channel B", "Channel C");
  for (int k = 0; k < 5; ++k)
    l << QStringLiteral("      %1 :\t%2\t%3\t%4")
             .arg(QString::asprintf("%02d", 20 + 10 * k), cell(1, record.LampCells[k][0]),
                  cell(1, record.LampCells[k][1]), cell(1, record.LampCells[k][2]));
  l << QString() << Labelled("+Exchange lamp function: ", item(1, r.Measured.LampChange, r.LampChangeOk, r.Unread.LampChange));
  l << QString() << QStringLiteral("+3.3\tAtomizer system") << QString();
  l << Labelled("+Temperature control when switch off :", item(2, r.Measured.HeatOff, r.HeatOffOk, r.Unread.HeatOff))
    << Labelled("+Temperature control when switch on:", item(2, r.Measured.HeatOn, r.HeatOnOk, r.Unread.HeatOn))
    << Labelled("+The furnace height initialization:", item(2, r.Measured.FurnaceMotor, r.FurnaceMotorOk));
  l << QString();
  // join puts line ends only between entries, so the last line needs its own before the
  // temperature blocks are added directly to the text.
  QString text = l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  text += Labelled("+Temperature Control at 100°C:", item(2, r.Measured.Temp100, r.Temp100Ok, r.Unread.Temp100)) + QStringLiteral("\r\n");
  text += TemperatureLines(r.Temp100, r.Temp100Count);
  text += Labelled("+Temperature Control at 200°C:", item(2, r.Measured.Temp200, r.Temp200Ok, r.Unread.Temp200)) + QStringLiteral("\r\n");
  text += TemperatureLines(r.Temp200, r.Temp200Count);

  // The list starts afresh, since its earlier lines are already in the text and would otherwise
  // appear twice.
  l.clear();
  l << QStringLiteral("+3.4\tOptical system ") << QString();
  l << Labelled("+Light path initialization:", item(3, r.Measured.LightPath, r.LightPathOk));
  const char* backgrounds[3] = {"+Channel A initialization:", "+Channel B initialization:",
                                "+Channel C initialization:"};
  for (int c = 0; c < 3; ++c)
    l << Labelled(backgrounds[c], unused(3, c) && !r.Measured.Background[c]
                                      ? QStringLiteral("--")
                                      : item(3, r.Measured.Background[c], r.BackgroundOk[c], r.Unread.Background[c]));
  l << QString() << QStringLiteral("+3.5\tSignal processing system") << QString();
  l << Labelled("+Negative high voltage: ", item(4, r.Measured.Hv, r.HvOk, r.Unread.Hv));
  // The voltages read ("?" for a step not read); none read: no line.
  QString voltages = QStringLiteral("  + ");
  // Single steps can be listed although the item as a whole has no verdict: a test stopped after
  // reading 240 and 250 V prints those two values followed by seven "?".
  bool anyVoltage = false;
  for (int i = 0; i < 9; ++i) {
    anyVoltage = anyVoltage || r.Measured.HvStep[i];
    voltages += r.Measured.HvStep[i] ? QString::asprintf("%03.2f,", r.HvMeasured[i]) : QStringLiteral("?,");
  }
  if (anyVoltage) l << voltages;
  l << QString();
  l << Labelled("+DAC/ADC: ", item(4, r.Measured.DacAdc, r.DacAdcOk))
    << Labelled("+Measurement parameters:", item(4, r.Measured.MeasParams, r.MeasParamsOk))
    << Labelled("+Negative high voltage:", item(4, r.Measured.Hv, r.HvOk, r.Unread.Hv));
  l << QString() << QStringLiteral("+The fluorescent intensity for furnace height:");
  // The index is the furnace height in mm, so the first row is 8 mm and the last 0. The rows do
  // not name their height, so an unmeasured one must still print a line or the later rows would be
  // taken for the wrong height.
  for (int h = 8; h >= 0; --h) {
    const DOUBLE_CHANNEL_DATA_STRUCT& p = r.FluorescenceByHeight[h];
    if (!r.Measured.Height[h]) {
      l << QStringLiteral("  + ") + ItemText(r, 4, false, QString(), r.Unread.Height[h]);
      continue;
    }
    l << QString::asprintf("  + %04.2f,%04.2f,%04.2f", double(p.Get(0)), double(p.Get(1)), double(p.Get(2)));
  }
  l << QString() << QStringLiteral("+3.6\tGas circuit system ") << QString();
  // The number is formatted even when no pressure was measured; ItemText then drops it, so a
  // default value never reaches the report.
  l << Labelled("+Pressure value: ", ItemText(r, 5, r.Measured.Pressure, QString::asprintf("%.2f KPa", r.Pressure)));
  l << Labelled("+Liquid level status:", item(5, r.Measured.Liquid, r.LiquidOk));
  l << Labelled("+Stirrer speed: ", ItemText(r, 5, r.Measured.StirSpeed, QString::asprintf("%.2f rad/min", r.StirSpeed)));
  l << QString();
  text += l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  // These lines go straight into the text, each with its own line end, so the list must have been
  // joined before them to keep the order.
  for (int i = 0; i < 4; ++i)
    text += QStringLiteral("+Test %1 :").arg(i + 1) + QLatin1Char(' ') +
            ItemText(r, 5, r.Measured.Valve[i], record.ValveVerdicts[i]) + QStringLiteral("\r\n");
  text += QStringLiteral("\r\n") + kReportRule + QStringLiteral("\r\n");
  return text;
}
