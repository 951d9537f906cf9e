/*
 * Turns the bytes of a received frame into readings, flags and texts. Register hangs the parsers
 * on the dispatcher; from then on a frame's command, module or kind picks the switch case that
 * stores its values, and an unknown one is dropped without a trace. The parsers keep nothing
 * between frames: results go into the shared Status, the method's ReportInfo and the
 * link-monitoring flag. Some level flags are written by both a main-unit and an accessory reply,
 * so the later reply decides them.
 */
#include "link/ReplyParser.h"

#include "core/Measurement.h"
#include "core/Method.h"
#include "link/CommandCodes.h"
#include "link/FrameDispatcher.h"
#include "link/LiveFilter.h"

namespace {

// A whole number with at least `digits` digits ("00" -> 05, "0000" -> 0042).
QString Digits(int value, int digits) {
  // The width is a minimum, nothing is cut: 7 with two digits gives "07", 1234 gives "1234".
  return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}
QString D2(int value) { return Digits(value, 2); }

uint16_t BE(const LinkFrame& f, int high) { return ReadU16(f, high); }

void ParseLampInfo(Status& st, const LinkFrame& f) {
  // Channels count from 1 in the frame and from 0 in the records; a 0 in the frame becomes -1 and
  // fails the range tests below.
  const int channel = f[4] - 1;
  const int item = f[5];
  if (item == LampItemElement) {
    // Kept as received, even when the code lies outside 1 to 11 and ReportedElement stays as it
    // was.
    st.LastElementCode = f[6];
    if (f[6] >= 1 && f[6] <= 11) {
      // A channel number the instrument should not send puts channel A back
      // to the first element, as the instrument's own software does.
      const int target = (channel >= 0 && channel < LampInfoCount) ? channel : 0;
      // Codes count from 1, stored elements from 0: channel byte 1 with code 5 stores 4 for the
      // first channel. Channel byte 0 falls back to target 0, which differs from channel -1, so
      // the element stored is 0 whatever the code was.
      const uint16_t element = (channel == target) ? static_cast<uint16_t>(f[6] - 1) : 0;
      st.ReportedElement[target] = element;
    }
    return;
  }
  // Unlike the element, the other items have no fallback: a channel out of range is dropped before
  // it can index LampInfo.
  if (channel < 0 || channel >= LampInfoCount) return;
  LAMP_INFO& lamp = st.LampInfo[channel];
  switch (item) {
    case LampItemNumber:
      lamp.SetLampNo(ReplyParser::LampNumberText(f[6], f[7], BE(f, 8)));
      break;
    case LampItemProductionDate:
      lamp.SetProductionDate(ReplyParser::ProductionDateText(f[6], f[7], f[8]));
      break;
    case LampItemMainCurrent:
      lamp.RecommendedMainCurrent = f[6];
      break;
    case LampItemAuxCurrent:
      lamp.RecommendedAuxCurrent = f[6];
      break;
    case LampItemHighVoltage:
      lamp.RecommendedHighVoltage = BE(f, 6);
      break;
    case LampItemLife:
      lamp.Life = BE(f, 6);
      break;
    case LampItemUsedTime:
      lamp.UsedTime = BE(f, 6);
      break;
    default:
      break;
  }
}

// Liquid levels of the main unit: bits 0-2 water, carrier, reducer (set =
// abnormal; generation 3 has no such sensors), bits 3-4 the two waste
// bottles (clear = abnormal).
void ParseLiquidLevels(Status& st, const LinkFrame& f) {
  LEVEL_FLAGS& levels = st.LevelFlags;
  const int b = f[4] & 0x1F;
  // The flags are cleared rather than skipped, so none of the three can stay set from an earlier
  // reply.
  if (st.InstrumentGeneration.load() == 3) {
    levels.WaterAbnormal = false;
    levels.CarrierAbnormal = false;
    levels.ReducerAbnormal = false;
  } else {
    levels.WaterAbnormal = (b & 0x01) != 0;
    levels.CarrierAbnormal = (b & 0x02) != 0;
    levels.ReducerAbnormal = (b & 0x04) != 0;
  }
  // The waste bits read the other way round from the three above. For example 0x1A has bits 1, 3
  // and 4 set: the carrier is abnormal and both waste bottles are in order.
  levels.FirstWasteAbnormal = (b & 0x08) == 0;
  levels.SecondWasteAbnormal = (b & 0x10) == 0;
}

// Replies of the accessory's main board (module 40).
void ParseAccessoryBoard(Method& method, Status& st, const LinkFrame& f) {
  LEVEL_FLAGS& levels = st.LevelFlags;
  ACCESSORY_STATUS& accessory = st.AccessoryStatus;
  switch (BoardCommand(f[3])) {
    case BoardCommand::ReadSerial:
      method.ReportInfo.SetInstSerial(ReplyParser::AccessorySerialText(f));
      break;
    case BoardCommand::ReadValue27:
      accessory.Value27 = BE(f, 5) * 0.1;
      break;
    case BoardCommand::ReadFlag28:
      accessory.Flag28 = f[8] != 0;
      break;
    case BoardCommand::ReadPressure:
      // Whole-number division drops the last digit before the offset is taken off: raw 1234 gives
      // 123 - 100 = 23, and raw values below 1000 come out negative.
      accessory.Pressure33 = BE(f, 5) / 10 - 100;
      break;
    case BoardCommand::ReadLevels: {
      // The bits are ordered differently from the main unit's level reply, so the masks can't be
      // shared. The waste bits again mean abnormal when clear: 0x23 reports abnormal water and
      // both waste bottles in order.
      const int b = f[5] & 0x7F;
      levels.ReducerAbnormal = (b & 0x40) != 0;
      levels.WaterAbnormal = (b & 0x20) != 0;
      levels.CarrierAbnormal = (b & 0x10) != 0;
      levels.OxidantAbnormal = (b & 0x08) != 0;
      levels.SecondCarrierAbnormal = (b & 0x04) != 0;
      levels.SecondWasteAbnormal = (b & 0x02) == 0;
      levels.FirstWasteAbnormal = (b & 0x01) == 0;
      break;
    }
    case BoardCommand::ReadFlag35:
      accessory.Flag35 = f[5] != 0;
      break;
    default:
      break;
  }
}

// Replies of the pump and valve boards: modules 50, 60, 70, 80 have records
// 0-3; any other module number lands in the last record.
void ParseAccessoryModule(Status& st, const LinkFrame& f) {
  int record = 3;
  switch (AccessoryModule(f[2])) {
    case AccessoryModule::TwoPump: record = 0; break;
    case AccessoryModule::Board60: record = 1; break;
    case AccessoryModule::Board70: record = 2; break;
    default: break;
  }
  ACCESSORY_MODULE_STATUS& m = st.AccessoryStatus.Module[record];
  switch (ModuleCommand(f[3])) {
    case ModuleCommand::ReadFlags13:
      m.Flag1 = f[5] != 0;
      m.Flag2 = f[6] != 0;
      break;
    case ModuleCommand::ReadFlags41:
      // Here 15 is the value that clears the flag, not 0. This reply carries Flag1 and Flag2 one
      // byte later than ReadFlags13 does, and both replies write the same fields.
      m.Flag0 = f[5] != 15;
      m.Flag1 = f[6] != 0;
      m.Flag2 = f[7] != 0;
      break;
    case ModuleCommand::ReadValue24:
      // Three bytes, highest first: 1, 2, 3 give 65536 + 512 + 3 = 66051.
      m.Value24 = f[5] * 65536 + f[6] * 256 + f[7];
      break;
    case ModuleCommand::ReadValue170:
      m.Value = f[5] * 256 + f[6];
      m.Reserved = 0;
      break;
    default:
      break;
  }
}

}  // namespace

namespace ReplyParser {

QString LampNumberText(int first, int second, int serial) {
  return D2(first) + QLatin1Char('-') + D2(second) + QLatin1Char('-') + Digits(serial, 4);
}

QString ProductionDateText(int yearSince2000, int month, int day) {
  return Digits(2000 + yearSince2000, 4) + QLatin1Char('-') + D2(month) + QLatin1Char('-') + D2(day);
}

QString InstrumentNumberText(const LinkFrame& f) {
  // The second part is a two-byte number, padded to two digits only, while the last four digits
  // are two bytes of two digits each. Bytes f[7] to f[9] of 3, 0 and 5 end the text in "-03-0005".
  return D2(f[4]) + QLatin1Char('A') + D2(BE(f, 5)) + QLatin1Char('-') + D2(f[7]) +
         QLatin1Char('-') + D2(f[8]) + D2(f[9]);
}

QString SampleNumberText(const LinkFrame& f) {
  // Every pair of digits is a byte of its own: 1, 2, 3, 4, 5, 6 give "01-0203-04-0506".
  return D2(f[4]) + QLatin1Char('-') + D2(f[5]) + D2(f[6]) + QLatin1Char('-') + D2(f[7]) +
         QLatin1Char('-') + D2(f[8]) + D2(f[9]);
}

QString AccessorySerialText(const LinkFrame& f) {
  // The same layout as the sample number, read one byte further on because an accessory reply has
  // the module before its command.
  return D2(f[5]) + QLatin1Char('-') + D2(f[6]) + D2(f[7]) + QLatin1Char('-') + D2(f[8]) +
         QLatin1Char('-') + D2(f[9]) + D2(f[10]);
}

// Must name the same commands as the switch in ParseMainUnitReply: Register installs a handler
// only for those listed here, so a case added there alone would not be reached through it.
bool HasMainUnitData(int command) {
  using C = MainCommand;
  switch (MainCommand(command)) {
    case C::ReadState: case C::ReadLampInfo: case C::ReadAnalogVoltages: case C::ReadDigitalVoltages:
    case C::TestDacAdc: case C::CheckLink: case C::ReadSerialNumber: case C::ReadVersion:
    case C::ReadTemperatureHumidity: case C::ReadHeaterState: case C::ReadInjectorLevels:
    case C::ResetNeedle: case C::ReadSampleNumber: case C::ReadValue146: case C::ReadStirrerState:
    case C::CheckFlowPath: case C::ReadFurnaceHeight: case C::ReadBottlePressure:
    case C::ReadLiquidLevels:
      // The range is tested on the number itself, so one that matches a command only after the
      // cast is refused.
      return command >= 0 && command < 256;
    default:
      return false;
  }
}

void ParseMainUnitReply(Method& method, Status& st, std::atomic<bool>& linkMonitoring, const LinkFrame& f) {
  INSTRUMENT_STATUS& s = st.InstrumentStatus;
  INSTRUMENT_READINGS& r = st.InstrumentReadings;
  switch (MainCommand(f[2])) {
    case MainCommand::ReadState:
      s.Status33 = f[4] != 0;
      break;
    case MainCommand::ReadLampInfo:
      ParseLampInfo(st, f);
      break;
    case MainCommand::ReadAnalogVoltages:
      s.Analog5V = BE(f, 4) * 0.01;
      s.Analog12V = BE(f, 6) * 0.01;
      // The frame carries the size without a sign; raw 1200 is stored as -12.0.
      s.AnalogMinus12V = -BE(f, 8) * 0.01;
      break;
    case MainCommand::ReadDigitalVoltages:
      s.Digital5V = BE(f, 4) * 0.01;
      s.Digital400V = BE(f, 6);
      s.Digital12V = BE(f, 8) * 0.01;
      break;
    case MainCommand::TestDacAdc:
      // The reply's arrival is the result; its data bytes are not looked at. CheckFlowPath below
      // works the same way.
      s.DacAdcOk = 1;
      break;
    case MainCommand::CheckLink:
      s.InjectorSensorsPresent = f[5] != 0;
      s.AuxiliaryPowerOn = f[6] != 0;
      // RegisterReplyParsers installs a handler of its own for this command after calling
      // Register. It stores the same three values, so a change here belongs there too.
      linkMonitoring = true;
      break;
    case MainCommand::ReadSerialNumber:
      method.ReportInfo.SetInstNum(InstrumentNumberText(f));
      for (int i = 0; i < 8; ++i) st.SerialBytes[i] = f[4 + i];
      break;
    case MainCommand::ReadVersion:
      s.ModelNo = f[4];
      s.FirmwareVersion = static_cast<float>(f[5] * 0.1);
      break;
    case MainCommand::ReadTemperatureHumidity:
      // Maps 0 to 16383 linearly onto -40 to 125 degrees; raw 8192 gives about 42.5.
      s.AmbientTemperature = static_cast<float>(BE(f, 4) / 16383.0 * 165.0 - 40.0);
      s.Humidity = BE(f, 6);
      break;
    case MainCommand::ReadHeaterState:
      st.HeaterOn = f[4] != 0;
      break;
    case MainCommand::ReadInjectorLevels:
      // The two bytes have opposite senses: zero is abnormal for the waste, non-zero for the
      // carrier.
      st.LevelFlags.InjectorWasteAbnormal = f[4] == 0;
      st.LevelFlags.InjectorCarrierAbnormal = f[5] != 0;
      break;
    case MainCommand::ResetNeedle:
      st.NeedleState = f[4];
      break;
    case MainCommand::ReadSampleNumber:
      method.ReportInfo.SetSampNum(SampleNumberText(f));
      break;
    case MainCommand::ReadValue146:
      r.Value146 = BE(f, 4) * 0.1;
      break;
    case MainCommand::ReadStirrerState:
      r.StirrerSpeed = BE(f, 4);
      r.StirrerOn = f[7] != 0;
      break;
    case MainCommand::CheckFlowPath:
      r.FlowPathReplied = 1;
      break;
    case MainCommand::ReadFurnaceHeight:
      r.FurnaceHeight = static_cast<float>(BE(f, 4) * 0.1);
      break;
    case MainCommand::ReadBottlePressure:
      // Scaled like the accessory's pressure: raw 1000 to 1009 all give 0.
      r.BottlePressure = BE(f, 4) / 10 - 100;
      break;
    case MainCommand::ReadLiquidLevels:
      ParseLiquidLevels(st, f);
      break;
    default:
      break;
  }
}

void ParseAccessoryReply(Method& method, Status& st, const LinkFrame& f) {
  // Taken before the split by module, so the value lands in the one field whichever module
  // answers; the frame then still goes to its module's parser.
  if (f[3] == Code(BoardCommand::ReadValue45)) st.AccessoryStatus.Value45 = f[5];
  if (f[2] == kAccessoryAddress)
    ParseAccessoryBoard(method, st, f);
  else
    ParseAccessoryModule(st, f);
}

void ParseReadback(Status& st, const LinkFrame& f) {
  // Main currents of A, B and C are at 0 to 2 and their auxiliary currents at 3 to 5, so a lamp's
  // auxiliary current is three places after its main one.
  auto& currents = st.Readbacks.lampCurrent_;
  auto& frames = st.ReadbackFramesReceived;
  switch (StreamKind(f[2])) {
    case StreamKind::LampCurrentsAB:  // main and auxiliary current of A, then of B
      currents[0] = BE(f, 3);
      currents[3] = BE(f, 5);
      currents[1] = BE(f, 7);
      currents[4] = BE(f, 9);
      // Counted after the values are stored, with release order: a thread that reads the new count
      // with acquire order also sees the values of that frame. The other two kinds keep the same
      // order.
      frames[0].fetch_add(1, std::memory_order_release);
      break;
    case StreamKind::LampCurrentsC:  // main and auxiliary current of C
      currents[2] = BE(f, 3);
      currents[5] = BE(f, 5);
      frames[1].fetch_add(1, std::memory_order_release);
      break;
    case StreamKind::VoltageTemperatureGas:
      st.Readbacks.highVoltage_ = BE(f, 3);
      st.Readbacks.atomizerTemperature_ = BE(f, 5);
      st.Readbacks.gasFlow_[0] = BE(f, 7);
      st.Readbacks.gasFlow_[1] = BE(f, 9);
      frames[2].fetch_add(1, std::memory_order_release);
      break;
    default:
      break;
  }
}

void Register(FrameDispatcher& d, Method& method, Measurement& measurement, LiveWriter& writer, Status& st,
              std::atomic<bool>& linkMonitoring) {
  // The handlers hold references, not copies, so the method, measurement, writer, status and flag
  // must outlive the dispatcher's use of them.
  for (int command = 0; command < 256; ++command)
    if (HasMainUnitData(command))
      d.SetMainReplyHandler(command, [&method, &st, &linkMonitoring](const LinkFrame& f) {
        ParseMainUnitReply(method, st, linkMonitoring, f);
      });
  d.SetAccessoryReplyHandler([&method, &st](const LinkFrame& f) { ParseAccessoryReply(method, st, f); });
  for (StreamKind kind : {StreamKind::LampCurrentsAB, StreamKind::LampCurrentsC, StreamKind::VoltageTemperatureGas})
    d.SetStreamHandler(kind, [&st](const LinkFrame& f) { ParseReadback(st, f); });
  d.SetStreamHandler(StreamKind::LivePoint, [&method, &measurement, &writer](const LinkFrame& f) {
    LiveFilter::HandleLiveFrame(method, measurement, writer, f);
  });
}

}  // namespace ReplyParser
