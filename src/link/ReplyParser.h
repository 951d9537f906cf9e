#pragma once
// What the instrument's replies and its unsolicited frames carry, moved into
// the instrument's status records.
//
// Every function here takes one good frame and only changes the Status it
// is given (and ReportInfo's numbers); none touches a window, waits or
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

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Status.h"
#include "link/LinkFrame.h"

class FrameDispatcher;
class LiveWriter;
class Measurement;
class Method;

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
// take change nothing.  The serial and sample numbers go into the method's
// ReportInfo; an answered link check sets `linkMonitoring`.
void ParseMainUnitReply(Method& method, Status& status, std::atomic<bool>& linkMonitoring, const LinkFrame& frame);

// Data of an accessory reply (status 0); its serial number goes into the
// method's ReportInfo.
void ParseAccessoryReply(Method& method, Status& status, const LinkFrame& frame);

// Read-backs of the unsolicited stream: kind 16 (lamp currents of A and B),
// 32 (lamp currents of C), 48 (high voltage, atomizer temperature, gas
// flows).  Live points (kind 0) are LiveFilter's; other kinds change nothing.
// Counts them in status.ReadbackFramesReceived (the connect routine takes
// only the kinds that arrived after it opened the port).
void ParseReadback(Status& status, const LinkFrame& frame);

// The texts the replies carry, laid out as the instrument's number plates.
QString LampNumberText(int first, int second, int serial);         // "05-12-0042"
QString ProductionDateText(int yearSince2000, int month, int day);  // "2024-03-09"
QString InstrumentNumberText(const LinkFrame& frame);  // reply 39: "12A1234-03-0005"
QString SampleNumberText(const LinkFrame& frame);      // reply 87: "00-0000-00-0000"
QString AccessorySerialText(const LinkFrame& frame);   // accessory 40/13

// The main-unit commands whose replies carry data.
bool HasMainUnitData(int command);

// Hands the parsers above, writing into `status`, `method` and
// `linkMonitoring`, and the live-point handling of LiveFilter (into
// `measurement`, its points through `writer`), to the dispatcher of the
// receive thread.
void Register(FrameDispatcher& dispatcher, Method& method, Measurement& measurement, LiveWriter& writer,
              Status& status, std::atomic<bool>& linkMonitoring);

}  // namespace ReplyParser
