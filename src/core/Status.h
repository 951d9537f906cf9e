#pragma once
// What the instrument reports about itself: the records the receive thread
// writes from the replies and the unsolicited frames, and every other thread
// reads.  Every member is atomic or guarded by its own lock.
//
// Each Instrument (link/Instrument.h) owns its Status, made with the start
// values, and hands it to whoever reads what the instrument reported.
#include <atomic>
#include <cstdint>

#include "core/LampInfo.h"
#include "core/StatusRecords.h"

struct Status {
  Status() = default;
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  // ---- Instrument status ----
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
  std::atomic<uint16_t> LampCurrentReadback[6] = {};  // 0.1 mA: main A, B, C, aux A, B, C
  std::atomic<uint16_t> HighVoltageReadback{0};       // 0.1 V
  std::atomic<uint16_t> AtomizerTemperature{0};       // degrees
  std::atomic<uint16_t> GasFlowReadback[2] = {};      // main, auxiliary; mL/min
  // Read-back frames received so far, by kind 16, 32, 48.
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
