#pragma once
// Lamp information of one channel, filled from the replies to the lamp
// information query and read by the lamp information dialog, the keep-alive
// thread and the self test.  The numbers are atomic, the two texts are read
// and written whole under the record's lock.
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

class LAMP_INFO {
 public:
  static constexpr int kTextWidth = 30;

  LAMP_INFO() = default;
  LAMP_INFO(const LAMP_INFO&) = delete;
  LAMP_INFO& operator=(const LAMP_INFO&) = delete;

  // Lamp number "NN-NN-NNNN".
  void SetLampNo(const QString& text);
  QString GetLampNo() const;
  // Production date "YYYY-MM-DD".
  void SetProductionDate(const QString& text);
  QString GetProductionDate() const;

  std::atomic<uint16_t> RecommendedHighVoltage{0};  // negative high voltage, V
  std::atomic<uint16_t> RecommendedMainCurrent{0};  // mA
  std::atomic<uint16_t> RecommendedAuxCurrent{0};   // mA
  std::atomic<uint16_t> Life{0};                    // rated life
  std::atomic<double> UsedTime{0};

 private:
  mutable std::mutex lock_;
  char LampNo[kTextWidth] = {};
  char ProductionDate[kTextWidth] = {};
};

// Per channel A, B, C.
constexpr int LampInfoCount = 3;

// The text of a zero-ended character array of `width` bytes (never read
// past it).
QString GetCharArray(const char* chars, int width);
// The production date text of a lamp information record.
QString GetLampDate(const LAMP_INFO& info);
