/*
 * Answers the workstation's queries by turning the instrument record into reply bytes.
 * RegisterQueryReplies puts handlers into the command table; each passes SimState::instrument and
 * the request to the main-unit or accessory layout, which picks the bytes by command code. The set
 * commands of the main unit change the same record, so later queries show their effect. The
 * read-back frames are built from it as well, and text options can change it. Handlers already in
 * the table are kept, so special ones must be registered first.
 */
#include "ReplyLayouts.h"

#include <cmath>
#include <cstdlib>

#include "CommandTable.h"

namespace sim {

namespace {

constexpr uint8_t kStatusNotAvailable = 18;

// 2800 (0x0AF0) is stored as 0x0A, 0xF0; bits above the low 16 are dropped.
void Put16(Frame& f, int high, unsigned value) {
  f[high] = static_cast<uint8_t>((value >> 8) & 0xFF);
  f[high + 1] = static_cast<uint8_t>(value & 0xFF);
}

// Pressures travel as (kPa + 100) * 10, read back with an integer division.
uint16_t PressureRaw(int kPa) {
  // 1 kPa becomes 1010 and -100 kPa becomes 0. Clamping before the cast keeps a value outside the
  // range from wrapping round to a plausible pressure.
  const long raw = (static_cast<long>(kPa) + 100) * 10;
  return static_cast<uint16_t>(raw < 0 ? 0 : (raw > 0xFFFF ? 0xFFFF : raw));
}

void LayoutLampInfo(const InstrumentData& d, const Frame& request, Frame& reply) {
  const int channel = request[3];
  const int item = request[4];
  // Channel and item are echoed before the check, so a refused request carries them too.
  reply[4] = static_cast<uint8_t>(channel);
  reply[5] = static_cast<uint8_t>(item);
  if (channel < 1 || channel > 3 || d.lamp[channel - 1].elementCode == 0) {
    reply[3] = kStatusNotAvailable;  // no lamp in that channel
    return;
  }
  const SimLamp& l = d.lamp[channel - 1];
  switch (item) {
    case 0:
      reply[6] = l.numberFirst;
      reply[7] = l.numberSecond;
      Put16(reply, 8, l.numberSerial);
      break;
    case 4:
      reply[6] = l.elementCode;
      break;
    case 5:
      reply[6] = l.yearSince2000;
      reply[7] = l.month;
      reply[8] = l.day;
      break;
    case 8:
      reply[6] = l.mainCurrent;
      break;
    case 9:
      reply[6] = l.auxCurrent;
      break;
    case 10:
      Put16(reply, 6, l.highVoltage);
      break;
    case 12:
      Put16(reply, 6, l.life);
      break;
    case 14:
      Put16(reply, 6, l.usedTime);
      break;
    // An unknown item gets the echo without data, and the status stays as it came.
    default:
      break;
  }
}

// Each code in these lists needs a case in the matching layout function; without one the query
// would be answered with no data, since the handlers ignore the result.
const int kMainQueries[] = {33, 34, 35, 36, 37, 39, 40, 41, 45, 81, 82, 83, 87,
                            146, 147, 148, 149, 150, 151};
const int kBoardQueries[] = {13, 27, 28, 33, 34, 35, 45};
const int kModuleQueries[] = {13, 41, 44, 45, 170};
const int kModules[] = {50, 60, 70, 80};

// The default covers module 80 and keeps the index inside the four records for any other number.
int ModuleRecord(int module) {
  switch (module) {
    case 50: return 0;
    case 60: return 1;
    case 70: return 2;
    default: return 3;
  }
}

// Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0, so "010" is 8. Trailing
// characters such as in "12x" are refused. strtol saturates on overflow, so a huge number fails
// the `max` test. `out` is written only on success.
bool ParseUnsigned(const std::string& text, long max, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || v < 0 || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

InstrumentData::InstrumentData() {
  // Arsenic, mercury and antimony lamps in channels A, B, C.
  const uint8_t elements[3] = {3, 9, 7};
  // Most values differ by channel, so mixed-up channels show: channel B gets lamp number
  // 05-11-0041 and 280 V. The read-backs 600 and 300 agree with the currents of 60 and 30 mA.
  for (int c = 0; c < 3; ++c) {
    SimLamp& l = lamp[c];
    l.elementCode = elements[c];
    l.numberFirst = 5;
    l.numberSecond = static_cast<uint8_t>(10 + c);
    l.numberSerial = static_cast<uint16_t>(40 + c);
    l.yearSince2000 = 24;
    l.month = static_cast<uint8_t>(3 + c);
    l.day = static_cast<uint8_t>(9 + c);
    l.mainCurrent = 60;
    l.auxCurrent = 30;
    l.highVoltage = static_cast<uint16_t>(270 + 10 * c);
    l.life = 1500;
    l.usedTime = static_cast<uint16_t>(120 + c);
    l.mainReadback = 600;
    l.auxReadback = 300;
  }
  // Module 50 gets 100 and 0x010000, module 80 gets 400 and 0x040000.
  for (int i = 0; i < 4; ++i) {
    module[i].value = static_cast<uint16_t>(100 * (i + 1));
    module[i].value24 = static_cast<uint32_t>(0x010000 * (i + 1));
  }
}

uint16_t TemperatureRaw(double celsius) {
  // Maps -40 to 125 degrees onto 0 to 16383: 25 degrees gives 65 / 165 * 16383, rounded to 6454.
  // Colder readings are held at 0, and the upper limit is that of 16 bits, not 16383.
  const double raw = std::round((celsius + 40.0) / 165.0 * 16383.0);
  return static_cast<uint16_t>(raw < 0 ? 0 : (raw > 65535 ? 65535 : raw));
}

bool LayoutMainReply(const InstrumentData& d, const Frame& request, Frame& reply) {
  switch (request[2]) {
    case 33:
      reply[4] = d.status33;
      break;
    case 34:
      LayoutLampInfo(d, request, reply);
      break;
    case 35:
      Put16(reply, 4, d.analog5);
      Put16(reply, 6, d.analog12);
      Put16(reply, 8, d.analogMinus12);
      break;
    case 36:
      Put16(reply, 4, d.digital5);
      Put16(reply, 6, d.digital400);
      Put16(reply, 8, d.digital12);
      break;
    // These three are known queries answered without data: the result is true and the frame stays
    // as it came.
    case 37:
    case 81:
    case 148:
      break;
    case 39:
      reply[4] = d.serialPrefix;
      Put16(reply, 5, d.model);
      reply[7] = d.serialBatch;
      reply[8] = d.serialYear;
      reply[9] = d.serialNumber;
      reply[10] = d.productionMonth;
      break;
    case 40:
      reply[4] = d.versionModel;
      reply[5] = d.firmwareTenths;
      break;
    case 41:
      Put16(reply, 4, TemperatureRaw(d.temperature));
      Put16(reply, 6, d.humidity);
      break;
    case 45:
      reply[4] = d.heaterOn ? 1 : 0;
      break;
    case 82:
      reply[4] = d.injectorWasteOk ? 1 : 0;
      reply[5] = d.injectorCarrierAbnormal ? 1 : 0;
      break;
    case 83:
      reply[4] = d.needleState;
      break;
    case 87:
      for (int i = 0; i < 6; ++i) reply[4 + i] = d.sampleNumber[i];
      break;
    case 146:
      Put16(reply, 4, d.value146);
      break;
    case 147:
      // The speed fills bytes 4 and 5 and the flag sits in byte 7; byte 6 is left untouched.
      Put16(reply, 4, d.stirrerSpeed);
      reply[7] = d.stirrerOn ? 1 : 0;
      break;
    case 149:
      Put16(reply, 4, d.furnaceHeightTenths);
      break;
    case 150:
      Put16(reply, 4, PressureRaw(d.bottlePressureKPa));
      break;
    case 151:
      reply[4] = d.levelBits;
      break;
    default:
      return false;
  }
  return true;
}

bool LayoutAccessoryReply(const InstrumentData& d, const Frame& request, Frame& reply) {
  const int module = request[2];
  const int command = request[3];
  // Tested before the module is looked at, because board 40 and the other modules answer it alike.
  if (command == 45) {
    reply[5] = d.accessoryValue45;
    return true;
  }
  if (module == 40) {
    switch (command) {
      case 13:
        for (int i = 0; i < 6; ++i) reply[5 + i] = d.accessorySerial[i];
        return true;
      case 27:
        Put16(reply, 5, d.accessoryValue27);
        return true;
      case 28:
        // The flag goes to byte 8; bytes 5 to 7 stay as they came.
        reply[8] = d.accessoryFlag28 ? 1 : 0;
        return true;
      case 33:
        Put16(reply, 5, PressureRaw(d.accessoryPressureKPa));
        return true;
      case 34:
        reply[5] = d.accessoryLevelBits;
        return true;
      case 35:
        reply[5] = d.accessoryFlag35 ? 1 : 0;
        return true;
      default:
        return false;
    }
  }
  const SimModule& m = d.module[ModuleRecord(module)];
  switch (command) {
    case 13:
      reply[5] = m.flag1;
      reply[6] = m.flag2;
      return true;
    case 41:
      // The state comes first here, which moves the two flags one byte further than in reply 13.
      reply[5] = m.state;
      reply[6] = m.flag1;
      reply[7] = m.flag2;
      return true;
    case 44:
      // High byte first: 0x020000 travels as 02 00 00, and bits above 24 are dropped.
      reply[5] = static_cast<uint8_t>((m.value24 >> 16) & 0xFF);
      reply[6] = static_cast<uint8_t>((m.value24 >> 8) & 0xFF);
      reply[7] = static_cast<uint8_t>(m.value24 & 0xFF);
      return true;
    case 170:
      Put16(reply, 5, m.value);
      return true;
    default:
      return false;
  }
}

std::vector<Frame> ReadbackFrames(const InstrumentData& d) {
  // Four 16-bit values fill bytes 3 to 10, so channels A and B share this frame and C needs one of
  // its own.
  Frame ab{kHostAddress, kStreamSource, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(ab, 3, d.lamp[0].mainReadback);
  Put16(ab, 5, d.lamp[0].auxReadback);
  Put16(ab, 7, d.lamp[1].mainReadback);
  Put16(ab, 9, d.lamp[1].auxReadback);
  Frame c{kHostAddress, kStreamSource, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(c, 3, d.lamp[2].mainReadback);
  Put16(c, 5, d.lamp[2].auxReadback);
  Frame hv{kHostAddress, kStreamSource, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(hv, 3, d.highVoltageReadback);
  Put16(hv, 5, d.atomizerTemperature);
  Put16(hv, 7, d.gasFlow[0]);
  Put16(hv, 9, d.gasFlow[1]);
  std::vector<Frame> frames{ab, c, hv};
  // Sealing waits until the data bytes are in place, and the reference makes it act on the frames
  // in the vector instead of on copies.
  for (Frame& f : frames) Seal(f);
  return frames;
}

void RegisterQueryReplies(CommandTable& table) {
  for (int command : kMainQueries) {
    // A handler registered earlier wins, so this function must run after the ones that add special
    // replies.
    if (table.Main(command)) continue;
    table.AddMain(command, [](SimState& s, const Frame& request, Reply& reply) {
      LayoutMainReply(s.instrument, request, reply.frame);
    });
  }
  auto accessory = [](SimState& s, const Frame& request, Reply& reply) {
    LayoutAccessoryReply(s.instrument, request, reply.frame);
  };
  // Board 40 has its own command list; the other modules share one, and the same handler serves
  // both.
  for (int command : kBoardQueries)
    if (!table.Accessory(40, command)) table.AddAccessory(40, command, accessory);
  for (int module : kModules)
    for (int command : kModuleQueries)
      if (!table.Accessory(module, command)) table.AddAccessory(module, command, accessory);
}

// A value is checked in full before the record changes, so a refused option leaves it as it was.
// `error` may be null, and it is not touched for an unknown name.
int ApplyInstrumentOption(InstrumentData& d, const std::string& name, const std::string& value,
                          std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return 0;
  };
  long v = 0;
  if (name == "model") {
    if (!ParseUnsigned(value, 0xFFFF, &v) || v < 1700 || v > 1710)
      return fail("model must be 1700 to 1710");
    d.model = static_cast<uint16_t>(v);
    return 1;
  }
  if (name == "lamp") {
    // "2:9" puts code 9 into channel B. Code 0 empties the channel, after which query 34 answers
    // with the not-available status; the other lamp data stays.
    const size_t colon = value.find(':');
    long channel = 0;
    if (colon == std::string::npos || !ParseUnsigned(value.substr(0, colon), 3, &channel) ||
        channel < 1 || !ParseUnsigned(value.substr(colon + 1), 11, &v))
      return fail("lamp needs CHANNEL:CODE with channel 1-3 and code 0-11");
    d.lamp[channel - 1].elementCode = static_cast<uint8_t>(v);
    return 1;
  }
  if (name == "levels") {
    if (!ParseUnsigned(value, 0xFF, &v)) return fail("bad levels");
    d.levelBits = static_cast<uint8_t>(v);
    return 1;
  }
  if (name == "pressure") {
    char* end = nullptr;
    // Parsed separately because it may be negative, and in base 10 only. The upper limit is the
    // last value that fits the reply: 6453 gives 65530, while 6454 would give 65540.
    const long kPa = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || kPa < -100 || kPa > 6453) return fail("bad pressure");
    d.bottlePressureKPa = static_cast<int>(kPa);
    return 1;
  }
  if (name == "needle") {
    if (!ParseUnsigned(value, 0xFF, &v)) return fail("bad needle state");
    d.needleState = static_cast<uint8_t>(v);
    return 1;
  }
  return -1;
}

}  // namespace sim
