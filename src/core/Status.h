#pragma once
// What the instrument reports about itself: the records the receive thread
// writes from the replies and the unsolicited frames, and every other thread
// reads.  Every member is atomic or guarded by its own lock.
//
// Each Instrument (link/Instrument.h) owns its Status, made with the start
// values, and hands it to whoever reads what the instrument reported.
#include <array>
#include <atomic>
#include <cstdint>

#include "core/LampInfo.h"
#include "core/StatusRecords.h"

struct Status;
namespace ReplyParser {
void ParseReadback(Status& status, const std::array<uint8_t, 12>& frame);
}

// The values the instrument's read-back frames carry (about once a second).
// They stay as they were when the read-backs stop or the link dies, so
// nothing outside the link reads them plain: FreshReadings
// (link/FreshReadings.h) gives each only from a frame newer than a moment
// its caller took.  Written by the receive thread's read-back parser alone.
class ReadbackValues {
 public:
  ReadbackValues() = default;
  ReadbackValues(const ReadbackValues&) = delete;
  ReadbackValues& operator=(const ReadbackValues&) = delete;

 private:
  friend void ReplyParser::ParseReadback(Status& status, const std::array<uint8_t, 12>& frame);
  friend class FreshReadings;
  // Its watch of the values the status rows show: compares, tells no value.
  friend class Instrument;
  friend struct LinkTestAccess;

  std::atomic<uint16_t> lampCurrent_[6] = {};  // 0.1 mA: main A, B, C, aux A, B, C
  std::atomic<uint16_t> highVoltage_{0};       // 0.1 V
  std::atomic<uint16_t> atomizerTemperature_{0};  // degrees
  std::atomic<uint16_t> gasFlow_[2] = {};      // main, auxiliary; mL/min
};

struct Status {
  Status() = default;
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  // ---- Instrument status ----
  // The records here, but for Readbacks, are written only by the reply to
  // the command that reads them (the power voltages, Digital400V among
  // them, the bottle pressure, the furnace height, the levels ...), parsed
  // before that exchange is done: read after one's own command they are its
  // answer, so they stay plain.  The values the instrument sends by itself
  // are in Readbacks.
  INSTRUMENT_STATUS InstrumentStatus;
  // Generation of the instrument (1, 2 or 3) and the channel mode the
  // connect routine found.
  std::atomic<uint8_t> InstrumentGeneration{1};
  std::atomic<int32_t> DetectedChannelMode{0};
  // ---- Readings ----
  INSTRUMENT_READINGS InstrumentReadings;
  std::atomic<int32_t> NeedleState{0};
  std::atomic<uint8_t> HeaterOn{0};
  std::atomic<uint8_t> SerialBytes[8] = {};
  // ---- Levels ----
  LEVEL_FLAGS LevelFlags;
  // ---- Accessory status ----
  ACCESSORY_STATUS AccessoryStatus;
  // ---- Read-backs of the unsolicited stream ----
  // Lamp currents, high voltage, atomizer temperature and gas flows: read
  // only through FreshReadings.
  ReadbackValues Readbacks;
  // Read-back frames received so far, by kind 16, 32, 48: the moments the
  // values are asked against (they tell no value).
  std::atomic<uint32_t> ReadbackFramesReceived[3] = {};
  // ---- Lamp information ----
  LAMP_INFO LampInfo[LampInfoCount];
  std::atomic<int32_t> LastElementCode{0};
  // Element index per channel that the last lamp-information replies
  // reported; -1 when none came since the GUI thread took it over into
  // ChannelParams.Element (see TakeReportedElements in link/InstrumentConnect.h).
  std::atomic<int32_t> ReportedElement[3] = {-1, -1, -1};
  // ---- Last receive tick: tick count of the last good frame (0 = none) ----
  std::atomic<int64_t> LastReceiveTick{0};
};
