#pragma once
// Instrument status and live-data records.  The receive thread writes them
// while the GUI thread, the keep-alive thread and the service pages read
// them, so every member is atomic (each value is read and written whole).
#include <atomic>
#include <cstdint>

#include "core/SampleRecords.h"

// A three-channel point shared between threads: each channel value is
// published on its own (like the plain floats it replaces, a reader may see
// channels of two successive points).
class AtomicChannelPoint {
 public:
  AtomicChannelPoint() = default;
  AtomicChannelPoint(const AtomicChannelPoint&) = delete;
  AtomicChannelPoint& operator=(const AtomicChannelPoint&) = delete;

  float Get(int channel) const {
    return (channel >= 0 && channel < 3) ? value_[channel].load(std::memory_order_relaxed) : 0.0f;
  }
  void Set(int channel, float v) {
    if (channel >= 0 && channel < 3) value_[channel].store(v, std::memory_order_relaxed);
  }
  DOUBLE_CHANNEL_DATA_STRUCT Load() const { return {Get(0), Get(1), Get(2)}; }
  void Store(const DOUBLE_CHANNEL_DATA_STRUCT& p) {
    for (int c = 0; c < 3; ++c) Set(c, p.Get(c));
  }

 private:
  std::atomic<float> value_[3]{};
};

// The three 16-bit readings of the last live frame.  The receive thread
// writes them; the self-diagnosis reads them on the GUI thread, so each
// reading is atomic (a reader may see readings of two successive frames).
struct RAW_SAMPLE {
  std::atomic<uint16_t> Value[3]{};

  RAW_SAMPLE() = default;
  RAW_SAMPLE(const RAW_SAMPLE& other) { *this = other; }
  RAW_SAMPLE& operator=(const RAW_SAMPLE& other) {
    for (int i = 0; i < 3; ++i) Set(i, other.Get(i));
    return *this;
  }
  uint16_t Get(int i) const { return (i >= 0 && i < 3) ? Value[i].load(std::memory_order_relaxed) : 0; }
  void Set(int i, uint16_t v) {
    if (i >= 0 && i < 3) Value[i].store(v, std::memory_order_relaxed);
  }
};

// Liquid-level abnormal flags (true = abnormal).
struct LEVEL_FLAGS {
  std::atomic<bool> WaterAbnormal{false};
  std::atomic<bool> CarrierAbnormal{false};
  std::atomic<bool> ReducerAbnormal{false};
  std::atomic<bool> OxidantAbnormal{false};
  std::atomic<bool> SecondCarrierAbnormal{false};
  std::atomic<bool> FirstWasteAbnormal{false};
  std::atomic<bool> SecondWasteAbnormal{false};
  std::atomic<bool> InjectorCarrierAbnormal{false};
  std::atomic<bool> InjectorWasteAbnormal{false};
};

struct INSTRUMENT_STATUS {
  std::atomic<uint8_t> Status33{0};
  std::atomic<double> Analog5V{0}, Analog12V{0}, AnalogMinus12V{0};
  std::atomic<double> Digital5V{0}, Digital400V{0}, Digital12V{0};
  std::atomic<uint8_t> DacAdcOk{0};
  std::atomic<uint8_t> FlowPathPresent{0};
  std::atomic<uint8_t> InjectorSensorsPresent{0};
  std::atomic<uint8_t> AuxiliaryPowerOn{0};
  std::atomic<uint8_t> GasPresent{0};
  std::atomic<int32_t> ModelNo{0};
  std::atomic<float> FirmwareVersion{0};
  std::atomic<float> AmbientTemperature{0};
  std::atomic<float> Humidity{0};
};

struct INSTRUMENT_READINGS {
  std::atomic<double> Value146{0};
  std::atomic<uint8_t> StirrerOn{0};
  std::atomic<double> StirrerSpeed{0};
  std::atomic<uint8_t> FlowPathReplied{0};
  std::atomic<float> FurnaceHeight{0};
  std::atomic<int32_t> SetupValue{0};  // kept for the setup page
  std::atomic<double> BottlePressure{0};  // kPa
};

// State of one board of the speciation accessory (modules 50, 60, 70, 80).
struct ACCESSORY_MODULE_STATUS {
  std::atomic<uint8_t> Flag0{0};
  std::atomic<uint8_t> Flag1{0};
  std::atomic<uint8_t> Flag2{0};
  std::atomic<double> Value{0};
  std::atomic<int32_t> Reserved{0};
  std::atomic<int32_t> Value24{0};
};

struct ACCESSORY_STATUS {
  std::atomic<int32_t> Value45{0};
  std::atomic<double> Value27{0};
  std::atomic<double> Pressure33{0};
  std::atomic<uint8_t> Flag35{0};
  std::atomic<uint8_t> Flag28{0};
  ACCESSORY_MODULE_STATUS Module[4];
};
