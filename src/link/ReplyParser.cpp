#include "link/ReplyParser.h"

#include <cstring>

#include "core/Globals.h"
#include "core/TextCodec.h"
#include "link/FrameDispatcher.h"
#include "link/LiveFilter.h"

LAMP_INFO LampInfo[LampInfoCount];

namespace {

void WriteText(std::mutex& lock, char* field, const QString& text) {
  char buffer[LAMP_INFO::kTextWidth];
  TextCodec::WriteField(buffer, LAMP_INFO::kTextWidth, text);
  std::lock_guard guard(lock);
  std::memcpy(field, buffer, sizeof buffer);
}

QString ReadText(std::mutex& lock, const char* field) {
  char buffer[LAMP_INFO::kTextWidth];
  {
    std::lock_guard guard(lock);
    std::memcpy(buffer, field, sizeof buffer);
  }
  return TextCodec::ReadField(buffer, LAMP_INFO::kTextWidth);
}

// A whole number with at least `digits` digits ("00" -> 05, "0000" -> 0042).
QString Digits(int value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}
QString D2(int value) { return Digits(value, 2); }

uint16_t BE(const LinkFrame& f, int high) { return ReadU16(f, high); }

void ParseLampInfo(const LinkFrame& f) {
  const int channel = f[4] - 1;
  const int item = f[5];
  if (item == LampItemElement) {
    LastElementCode = f[6];
    if (f[6] >= 1 && f[6] <= 11) {
      // A channel number the instrument should not send puts channel A back
      // to the first element, as the instrument's own software does.
      const int target = (channel >= 0 && channel < LampInfoCount) ? channel : 0;
      const uint16_t element = (channel == target) ? static_cast<uint16_t>(f[6] - 1) : 0;
      ReportedElement[target] = element;
    }
    return;
  }
  if (channel < 0 || channel >= LampInfoCount) return;
  LAMP_INFO& lamp = LampInfo[channel];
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
void ParseLiquidLevels(const LinkFrame& f) {
  const int b = f[4] & 0x1F;
  if (InstrumentGeneration.load() == 3) {
    LevelFlags.WaterAbnormal = false;
    LevelFlags.CarrierAbnormal = false;
    LevelFlags.ReducerAbnormal = false;
  } else {
    LevelFlags.WaterAbnormal = (b & 0x01) != 0;
    LevelFlags.CarrierAbnormal = (b & 0x02) != 0;
    LevelFlags.ReducerAbnormal = (b & 0x04) != 0;
  }
  LevelFlags.FirstWasteAbnormal = (b & 0x08) == 0;
  LevelFlags.SecondWasteAbnormal = (b & 0x10) == 0;
}

// Replies of the accessory's main board (module 40).
void ParseAccessoryBoard(const LinkFrame& f) {
  switch (f[3]) {
    case 13:
      ReportInfo.SetInstSerial(ReplyParser::AccessorySerialText(f));
      break;
    case 27:
      AccessoryStatus.Value27 = BE(f, 5) * 0.1;
      break;
    case 28:
      AccessoryStatus.Flag28 = f[8] != 0;
      break;
    case 33:
      AccessoryStatus.Pressure33 = BE(f, 5) / 10 - 100;
      break;
    case 34: {
      const int b = f[5] & 0x7F;
      LevelFlags.ReducerAbnormal = (b & 0x40) != 0;
      LevelFlags.WaterAbnormal = (b & 0x20) != 0;
      LevelFlags.CarrierAbnormal = (b & 0x10) != 0;
      LevelFlags.OxidantAbnormal = (b & 0x08) != 0;
      LevelFlags.SecondCarrierAbnormal = (b & 0x04) != 0;
      LevelFlags.SecondWasteAbnormal = (b & 0x02) == 0;
      LevelFlags.FirstWasteAbnormal = (b & 0x01) == 0;
      break;
    }
    case 35:
      AccessoryStatus.Flag35 = f[5] != 0;
      break;
    default:
      break;
  }
}

// Replies of the pump and valve boards: modules 50, 60, 70, 80 have records
// 0-3; any other module number lands in the last record.
void ParseAccessoryModule(const LinkFrame& f) {
  int record = 3;
  switch (f[2]) {
    case 50: record = 0; break;
    case 60: record = 1; break;
    case 70: record = 2; break;
    default: break;
  }
  ACCESSORY_MODULE_STATUS& m = AccessoryStatus.Module[record];
  switch (f[3]) {
    case 13:
      m.Flag1 = f[5] != 0;
      m.Flag2 = f[6] != 0;
      break;
    case 41:
      m.Flag0 = f[5] != 15;
      m.Flag1 = f[6] != 0;
      m.Flag2 = f[7] != 0;
      break;
    case 44:
      m.Value24 = f[5] * 65536 + f[6] * 256 + f[7];
      break;
    case 170:
      m.Value = f[5] * 256 + f[6];
      m.Reserved = 0;
      break;
    default:
      break;
  }
}

}  // namespace

void LAMP_INFO::SetLampNo(const QString& text) { WriteText(lock_, LampNo, text); }
QString LAMP_INFO::GetLampNo() const { return ReadText(lock_, LampNo); }
void LAMP_INFO::SetProductionDate(const QString& text) { WriteText(lock_, ProductionDate, text); }
QString LAMP_INFO::GetProductionDate() const { return ReadText(lock_, ProductionDate); }

namespace ReplyParser {

QString LampNumberText(int first, int second, int serial) {
  return D2(first) + QLatin1Char('-') + D2(second) + QLatin1Char('-') + Digits(serial, 4);
}

QString ProductionDateText(int yearSince2000, int month, int day) {
  return Digits(2000 + yearSince2000, 4) + QLatin1Char('-') + D2(month) + QLatin1Char('-') + D2(day);
}

QString InstrumentNumberText(const LinkFrame& f) {
  return D2(f[4]) + QLatin1Char('A') + D2(BE(f, 5)) + QLatin1Char('-') + D2(f[7]) +
         QLatin1Char('-') + D2(f[8]) + D2(f[9]);
}

QString SampleNumberText(const LinkFrame& f) {
  return D2(f[4]) + QLatin1Char('-') + D2(f[5]) + D2(f[6]) + QLatin1Char('-') + D2(f[7]) +
         QLatin1Char('-') + D2(f[8]) + D2(f[9]);
}

QString AccessorySerialText(const LinkFrame& f) {
  return D2(f[5]) + QLatin1Char('-') + D2(f[6]) + D2(f[7]) + QLatin1Char('-') + D2(f[8]) +
         QLatin1Char('-') + D2(f[9]) + D2(f[10]);
}

bool HasMainUnitData(int command) {
  switch (command) {
    case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41:
    case 45: case 82: case 83: case 87:
    case 146: case 147: case 148: case 149: case 150: case 151:
      return true;
    default:
      return false;
  }
}

void ParseMainUnitReply(const LinkFrame& f) {
  INSTRUMENT_STATUS& s = InstrumentStatus;
  INSTRUMENT_READINGS& r = InstrumentReadings;
  switch (f[2]) {
    case 33:
      s.Status33 = f[4] != 0;
      break;
    case 34:
      ParseLampInfo(f);
      break;
    case 35:
      s.Analog5V = BE(f, 4) * 0.01;
      s.Analog12V = BE(f, 6) * 0.01;
      s.AnalogMinus12V = -BE(f, 8) * 0.01;
      break;
    case 36:
      s.Digital5V = BE(f, 4) * 0.01;
      s.Digital400V = BE(f, 6);
      s.Digital12V = BE(f, 8) * 0.01;
      break;
    case 37:
      s.DacAdcOk = 1;
      break;
    case 38:
      s.InjectorSensorsPresent = f[5] != 0;
      s.AuxiliaryPowerOn = f[6] != 0;
      LinkMonitoring = true;
      break;
    case 39:
      ReportInfo.SetInstNum(InstrumentNumberText(f));
      for (int i = 0; i < 8; ++i) SerialBytes[i] = f[4 + i];
      break;
    case 40:
      s.ModelNo = f[4];
      s.FirmwareVersion = static_cast<float>(f[5] * 0.1);
      break;
    case 41:
      s.AmbientTemperature = static_cast<float>(BE(f, 4) / 16383.0 * 165.0 - 40.0);
      s.Humidity = BE(f, 6);
      break;
    case 45:
      HeaterOn = f[4] != 0;
      break;
    case 82:
      LevelFlags.InjectorWasteAbnormal = f[4] == 0;
      LevelFlags.InjectorCarrierAbnormal = f[5] != 0;
      break;
    case 83:
      NeedleState = f[4];
      break;
    case 87:
      ReportInfo.SetSampNum(SampleNumberText(f));
      break;
    case 146:
      r.Value146 = BE(f, 4) * 0.1;
      break;
    case 147:
      r.StirrerSpeed = BE(f, 4);
      r.StirrerOn = f[7] != 0;
      break;
    case 148:
      r.FlowPathReplied = 1;
      break;
    case 149:
      r.FurnaceHeight = static_cast<float>(BE(f, 4) * 0.1);
      break;
    case 150:
      r.BottlePressure = BE(f, 4) / 10 - 100;
      break;
    case 151:
      ParseLiquidLevels(f);
      break;
    default:
      break;
  }
}

void ParseAccessoryReply(const LinkFrame& f) {
  if (f[3] == 45) AccessoryStatus.Value45 = f[5];
  if (f[2] == kAccessoryAddress)
    ParseAccessoryBoard(f);
  else
    ParseAccessoryModule(f);
}

std::atomic<uint32_t> ReadbackFramesReceived[3] = {};

void ParseReadback(const LinkFrame& f) {
  switch (f[2]) {
    case 16:  // main and auxiliary current of A, then of B
      LampCurrentReadback[0] = BE(f, 3);
      LampCurrentReadback[3] = BE(f, 5);
      LampCurrentReadback[1] = BE(f, 7);
      LampCurrentReadback[4] = BE(f, 9);
      ReadbackFramesReceived[0].fetch_add(1, std::memory_order_release);
      break;
    case 32:  // main and auxiliary current of C
      LampCurrentReadback[2] = BE(f, 3);
      LampCurrentReadback[5] = BE(f, 5);
      ReadbackFramesReceived[1].fetch_add(1, std::memory_order_release);
      break;
    case 48:
      HighVoltageReadback = BE(f, 3);
      AtomizerTemperature = BE(f, 5);
      GasFlowReadback[0] = BE(f, 7);
      GasFlowReadback[1] = BE(f, 9);
      ReadbackFramesReceived[2].fetch_add(1, std::memory_order_release);
      break;
    default:
      break;
  }
}

void Register(FrameDispatcher& d) {
  for (int command = 0; command < 256; ++command)
    if (HasMainUnitData(command)) d.SetMainReplyHandler(command, ParseMainUnitReply);
  d.SetAccessoryReplyHandler(ParseAccessoryReply);
  for (int kind : {16, 32, 48}) d.SetStreamHandler(kind, ParseReadback);
  d.SetStreamHandler(0, LiveFilter::HandleLiveFrame);
}

}  // namespace ReplyParser
