#pragma once
// What the instrument's replies and its unsolicited frames carry, moved into
// the program-wide status records.
//
// Every function here takes one good frame and only changes program-wide
// state (Globals, LampInfo, ReportInfo); none touches a window, waits or
// sends.  They run on the receive thread, called by the frame dispatcher:
// the dispatcher matches a reply to the last command, stores its status in
// the link object and calls the parser only for replies whose data count
// (main unit: status 0 or 18; accessory: status 0).
//
//   main-unit reply:   FF 01 <command> <status> d4 ... d10 <sum>
//   accessory reply:   FF 28 <module> <command> <status> d5 ... d10 <sum>
//   unsolicited data:  FF AA <kind> d3 ... d10 <sum>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "link/LinkFrame.h"

class FrameDispatcher;

// Lamp information of one channel, filled from the replies to command 34
// and read by the lamp information dialog, the keep-alive thread and the
// self test.  The numbers are atomic, the two texts are read and written
// whole under the record's lock.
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
extern LAMP_INFO LampInfo[LampInfoCount];

// Items of the lamp information (second data byte of command 34).
enum LampInfoItem : uint8_t {
  LampItemNumber = 0,
  LampItemElement = 4,
  LampItemProductionDate = 5,
  LampItemMainCurrent = 8,
  LampItemAuxCurrent = 9,
  LampItemHighVoltage = 10,
  LampItemLife = 12,
  LampItemUsedTime = 14,
};

namespace ReplyParser {

// Data of a main-unit reply (status 0 or 18).  Commands without data to
// take change nothing.
void ParseMainUnitReply(const LinkFrame& frame);

// Data of an accessory reply (status 0).
void ParseAccessoryReply(const LinkFrame& frame);

// Read-backs of the unsolicited stream: kind 16 (lamp currents of A and B),
// 32 (lamp currents of C), 48 (high voltage, atomizer temperature, gas
// flows).  Live points (kind 0) are LiveFilter's; other kinds change nothing.
void ParseReadback(const LinkFrame& frame);
// Read-back frames received so far, by kind 16, 32, 48 (the connect routine
// takes only the kinds that arrived after it opened the port).
extern std::atomic<uint32_t> ReadbackFramesReceived[3];

// The texts the replies carry, laid out as the instrument's number plates.
QString LampNumberText(int first, int second, int serial);         // "05-12-0042"
QString ProductionDateText(int yearSince2000, int month, int day);  // "2024-03-09"
QString InstrumentNumberText(const LinkFrame& frame);  // reply 39: "12A1234-03-0005"
QString SampleNumberText(const LinkFrame& frame);      // reply 87: "00-0000-00-0000"
QString AccessorySerialText(const LinkFrame& frame);   // accessory 40/13

// The main-unit commands whose replies carry data.
bool HasMainUnitData(int command);

// Hands the parsers above, and the live-point handling of LiveFilter, to
// the dispatcher of the receive thread.
void Register(FrameDispatcher& dispatcher);

}  // namespace ReplyParser
