// Replies of the main unit and the accessory and the read-backs of the
// unsolicited stream, fed through the frame dispatcher without a line: the
// reply matching, the status rule and what every reply kind stores.
#include <QLatin1Char>
#include <QStringLiteral>
#include <QTest>
#include <QVariantList>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/FrameDispatcher.h"
#include "link/Instrument.h"
#include "link/ReplyParser.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"

// The simulator's reply layouts, compiled in to check them against the
// parser.
#include "../../sim/ReplyLayouts.cpp"
#include "support/FreshState.h"
#include "support/LinkTestAccess.h"

namespace {

// Takes the frame by value, so the caller's copy keeps its old last byte. Call it once the data
// bytes are in place: the checksum is computed from the content and goes into byte 11.
QByteArray Sealed(LinkFrame f) {
  f[11] = FrameChecksum(f.data());
  return QByteArray(reinterpret_cast<const char*>(f.data()), 12);
}

// Input shorter than 12 bytes leaves the rest of the frame zero, and longer input is cut at 12.
// The cast matters for bytes from 0x80 up, which a signed char holds as negative numbers.
LinkFrame FromBytes(const QByteArray& bytes) {
  LinkFrame f{};
  for (int i = 0; i < 12 && i < bytes.size(); ++i) f[i] = static_cast<uint8_t>(bytes[i]);
  return f;
}

// FF 01 <command> <status> <data from byte 4>
QByteArray Main(int command, int status, std::initializer_list<int> data) {
  // The status sits in byte 3 here but in byte 4 of an accessory frame, because the accessory puts
  // a module number before the command.
  LinkFrame f{0xFF, kMainUnitAddress, uint8_t(command), uint8_t(status)};
  int i = 4;
  // The loop does not check its length. Bytes 4 to 10 leave room for seven data bytes; an eighth
  // would land in byte 11 and be replaced by the checksum, and more would run past the frame.
  for (int b : data) f[i++] = uint8_t(b);
  return Sealed(f);
}

// FF 28 <module> <command> <status> <data from byte 5>
QByteArray Acc(int module, int command, int status, std::initializer_list<int> data) {
  LinkFrame f{0xFF, kAccessoryAddress, uint8_t(module), uint8_t(command), uint8_t(status)};
  int i = 5;
  // Room for six data bytes here, 5 to 10, one fewer than in a main unit frame.
  for (int b : data) f[i++] = uint8_t(b);
  return Sealed(f);
}

// FF AA <kind> <data from byte 3>
QByteArray Stream(int kind, std::initializer_list<int> data) {
  LinkFrame f{0xFF, kStreamSource, uint8_t(kind)};
  int i = 3;
  // Room for eight data bytes, 3 to 10, as a stream frame carries neither a command echo nor a
  // status.
  for (int b : data) f[i++] = uint8_t(b);
  return Sealed(f);
}

using Reader = std::function<QVariant(const Status& status)>;
// What the replies write outside the Status: the method's ReportInfo and
// the receive thread's monitoring flag.
using ObjectReader = std::function<QVariant(Method& method, const std::atomic<bool>& monitoring)>;

QVariant Num(double v) { return QVariant(v); }
// Widens flags and integers of different sizes to one type, so that a row can state them as plain
// int literals.
QVariant Int(long long v) { return QVariant(qlonglong(v)); }

// The stored values a row can check, by name.
const std::map<QString, Reader>& Fields() {
  // Built once, on the first call, and shared by all rows. That works across cases because a
  // reader holds no Status of its own: it gets the current case's object as its argument.
  static const std::map<QString, Reader> fields = [] {
    std::map<QString, Reader> m;
    m["AmbientTemperature"] = [](const Status& st) { return Num(st.InstrumentStatus.AmbientTemperature.load()); };
    m["Humidity"] = [](const Status& st) { return Num(st.InstrumentStatus.Humidity.load()); };
    m["Analog5V"] = [](const Status& st) { return Num(st.InstrumentStatus.Analog5V.load()); };
    m["Analog12V"] = [](const Status& st) { return Num(st.InstrumentStatus.Analog12V.load()); };
    m["AnalogMinus12V"] = [](const Status& st) { return Num(st.InstrumentStatus.AnalogMinus12V.load()); };
    m["Digital5V"] = [](const Status& st) { return Num(st.InstrumentStatus.Digital5V.load()); };
    m["Digital400V"] = [](const Status& st) { return Num(st.InstrumentStatus.Digital400V.load()); };
    m["Digital12V"] = [](const Status& st) { return Num(st.InstrumentStatus.Digital12V.load()); };
    m["Status33"] = [](const Status& st) { return Int(st.InstrumentStatus.Status33.load()); };
    m["DacAdcOk"] = [](const Status& st) { return Int(st.InstrumentStatus.DacAdcOk.load()); };
    m["InjectorSensors"] = [](const Status& st) { return Int(st.InstrumentStatus.InjectorSensorsPresent.load()); };
    m["AuxPower"] = [](const Status& st) { return Int(st.InstrumentStatus.AuxiliaryPowerOn.load()); };
    m["ModelNo"] = [](const Status& st) { return Int(st.InstrumentStatus.ModelNo.load()); };
    m["FirmwareVersion"] = [](const Status& st) { return Num(st.InstrumentStatus.FirmwareVersion.load()); };
    m["Value146"] = [](const Status& st) { return Num(st.InstrumentReadings.Value146.load()); };
    m["StirrerSpeed"] = [](const Status& st) { return Num(st.InstrumentReadings.StirrerSpeed.load()); };
    m["StirrerOn"] = [](const Status& st) { return Int(st.InstrumentReadings.StirrerOn.load()); };
    m["FlowPathReplied"] = [](const Status& st) { return Int(st.InstrumentReadings.FlowPathReplied.load()); };
    m["FurnaceHeight"] = [](const Status& st) { return Num(st.InstrumentReadings.FurnaceHeight.load()); };
    m["BottlePressure"] = [](const Status& st) { return Num(st.InstrumentReadings.BottlePressure.load()); };
    m["HeaterOn"] = [](const Status& st) { return Int(st.HeaterOn.load()); };
    m["NeedleState"] = [](const Status& st) { return Int(st.NeedleState.load()); };
    m["LastElementCode"] = [](const Status& st) { return Int(st.LastElementCode.load()); };
    // Joins two stored bytes, high byte first: 0x04 and 0xD2 give 4 * 256 + 210 = 1234.
    m["SerialModel"] = [](const Status& st) { return Int(st.SerialBytes[1].load() * 256 + st.SerialBytes[2].load()); };
    m["Water"] = [](const Status& st) { return Int(st.LevelFlags.WaterAbnormal.load()); };
    m["Carrier"] = [](const Status& st) { return Int(st.LevelFlags.CarrierAbnormal.load()); };
    m["Reducer"] = [](const Status& st) { return Int(st.LevelFlags.ReducerAbnormal.load()); };
    m["Oxidant"] = [](const Status& st) { return Int(st.LevelFlags.OxidantAbnormal.load()); };
    m["SecondCarrier"] = [](const Status& st) { return Int(st.LevelFlags.SecondCarrierAbnormal.load()); };
    m["FirstWaste"] = [](const Status& st) { return Int(st.LevelFlags.FirstWasteAbnormal.load()); };
    m["SecondWaste"] = [](const Status& st) { return Int(st.LevelFlags.SecondWasteAbnormal.load()); };
    m["InjectorWaste"] = [](const Status& st) { return Int(st.LevelFlags.InjectorWasteAbnormal.load()); };
    m["InjectorCarrier"] = [](const Status& st) { return Int(st.LevelFlags.InjectorCarrierAbnormal.load()); };
    m["Value45"] = [](const Status& st) { return Int(st.AccessoryStatus.Value45.load()); };
    m["Value27"] = [](const Status& st) { return Num(st.AccessoryStatus.Value27.load()); };
    m["Pressure33"] = [](const Status& st) { return Num(st.AccessoryStatus.Pressure33.load()); };
    m["Flag35"] = [](const Status& st) { return Int(st.AccessoryStatus.Flag35.load()); };
    m["Flag28"] = [](const Status& st) { return Int(st.AccessoryStatus.Flag28.load()); };
    // The names M0 to M3 stand for the records of modules 50, 60, 70 and 80, as the accessory rows
    // show. The index is captured by value because the readers outlive the loop.
    for (int i = 0; i < 4; ++i) {
      const QString p = QStringLiteral("M%1.").arg(i);
      m[p + "Flag0"] = [i](const Status& st) { return Int(st.AccessoryStatus.Module[i].Flag0.load()); };
      m[p + "Flag1"] = [i](const Status& st) { return Int(st.AccessoryStatus.Module[i].Flag1.load()); };
      m[p + "Flag2"] = [i](const Status& st) { return Int(st.AccessoryStatus.Module[i].Flag2.load()); };
      m[p + "Value"] = [i](const Status& st) { return Num(st.AccessoryStatus.Module[i].Value.load()); };
      m[p + "Value24"] = [i](const Status& st) { return Int(st.AccessoryStatus.Module[i].Value24.load()); };
    }
    // Channels count from 0 here but from 1 in the frames: a reply for channel 2 shows up under
    // the names ending in 1.
    for (int c = 0; c < 3; ++c) {
      const QString n = QString::number(c);
      m["LampNo" + n] = [c](const Status& st) { return QVariant(st.LampInfo[c].GetLampNo()); };
      m["ProductionDate" + n] = [c](const Status& st) { return QVariant(st.LampInfo[c].GetProductionDate()); };
      m["MainCurrent" + n] = [c](const Status& st) { return Int(st.LampInfo[c].RecommendedMainCurrent.load()); };
      m["AuxCurrent" + n] = [c](const Status& st) { return Int(st.LampInfo[c].RecommendedAuxCurrent.load()); };
      m["HighVoltage" + n] = [c](const Status& st) { return Int(st.LampInfo[c].RecommendedHighVoltage.load()); };
      m["Life" + n] = [c](const Status& st) { return Int(st.LampInfo[c].Life.load()); };
      m["UsedTime" + n] = [c](const Status& st) { return Num(st.LampInfo[c].UsedTime.load()); };
      // Holds the reported element code less one, so code 3 reads as 2; -1 is the start value.
      m["Element" + n] = [c](const Status& st) { return Int(st.ReportedElement[c].load()); };
    }
    // Indices 0 to 2 are the main currents of channels A, B and C, and 3 to 5 their auxiliary
    // currents. The auxiliary current of B is therefore index 4.
    for (int i = 0; i < 6; ++i)
      m["LampCurrent" + QString::number(i)] = [i](const Status& st) { return Int(LinkTestAccess::LampCurrentReadback(st, i)); };
    m["HighVoltageReadback"] = [](const Status& st) { return Int(LinkTestAccess::HighVoltageReadback(st)); };
    m["AtomizerTemperature"] = [](const Status& st) { return Int(LinkTestAccess::AtomizerTemperature(st)); };
    m["Gas0"] = [](const Status& st) { return Int(LinkTestAccess::GasFlowReadback(st, 0)); };
    m["Gas1"] = [](const Status& st) { return Int(LinkTestAccess::GasFlowReadback(st, 1)); };
    return m;
  }();
  return fields;
}

// Kept apart from Fields() because these values need the method or the monitoring flag instead of
// a Status. A name must not appear in both tables: replies() looks in Fields() first and would
// never reach the one here.
const std::map<QString, ObjectReader>& ObjectFields() {
  static const std::map<QString, ObjectReader> fields = {
      {"LinkMonitoring", [](Method&, const std::atomic<bool>& on) { return Int(on.load()); }},
      {"InstNum", [](Method& method, const std::atomic<bool>&) { return QVariant(method.ReportInfo.GetInstNum()); }},
      {"SampNum", [](Method& method, const std::atomic<bool>&) { return QVariant(method.ReportInfo.GetSampNum()); }},
      {"InstSerial",
       [](Method& method, const std::atomic<bool>&) { return QVariant(method.ReportInfo.GetInstSerial()); }},
  };
  return fields;
}

}  // namespace

// Frames are built in memory and handed straight to a FrameDispatcher, and the results are read
// from the Status and the method. One test is driven by a table of single frames, one checks
// number texts at their widest, and one runs the simulator's replies through the same path.
class TestReplyParser : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  // A fresh Instrument and state per case: its Status and the method's
  // report numbers start with the start values.
  void init() {
    // The state has to exist first, since the Instrument is built on the method, measurement and
    // session that NewState provides.
    NewState();
    instrument_ = std::make_unique<Instrument>(*method_, *measurement_, *session_);
  }
  void cleanup() {
    // The Instrument goes before the objects it was built on.
    instrument_.reset();
    FreeState();
  }

  void replies_data();
  void replies();
  void replyTexts();
  void simulatorReplies();
 private:
  // The dispatcher of the receive thread's kind, writing into this case's
  // objects.
  FrameDispatcher Dispatcher() {
    // Bound to the same Status that instrument_->Status() reads back, so what a frame stores is
    // visible to the checks at once. The dispatcher must not be used after cleanup() has ended the
    // Instrument.
    return FrameDispatcher(*method_, *measurement_, LinkTestAccess::WritableStatus(*instrument_),
                           LinkTestAccess::LinkMonitoring(instrument_->Thread()));
  }

  std::unique_ptr<Instrument> instrument_;
};

// setup: a frame handed over first (while the link expects another
// command), to show what a later frame keeps.  lastCommand / lastSub: what
// the link sent last (the reply matching).  replyStatus: the link's reply
// status afterwards (-1: untouched).
void TestReplyParser::replies_data() {
  // The order and types of the columns must match the << chain in row(): QTest assigns values by
  // position and checks their types.
  QTest::addColumn<QByteArray>("setup");
  QTest::addColumn<QByteArray>("frame");
  QTest::addColumn<int>("generation");
  QTest::addColumn<int>("lastCommand");
  QTest::addColumn<int>("lastSub");
  QTest::addColumn<int>("replyStatus");
  QTest::addColumn<QStringList>("fields");
  QTest::addColumn<QVariantList>("expected");

  const QByteArray none;
  // The full form, for rows that need a setup frame, another generation, or a last command that
  // differs from the frame's own.
  auto row = [&](const char* name, const QByteArray& setup, const QByteArray& frame, int gen,
                 int last, int lastSub, int status, QStringList fields, QVariantList expected) {
    QTest::newRow(name) << setup << frame << gen << last << lastSub << status << fields << expected;
  };
  // Takes the awaited command from the frame itself, so the reply matches and status 0 is
  // expected. The cast to uint8_t is needed for commands above 127: as a signed char, 150 would
  // become -106 and match nothing.
  auto main = [&](const char* name, const QByteArray& frame, QStringList fields, QVariantList expected) {
    row(name, none, frame, 1, uint8_t(frame[2]), 0, 0, fields, expected);
  };

  // ---- Main unit ----
  main("41 temperature and humidity", Main(41, 0, {0x20, 0x00, 0x00, 55}),
       {"AmbientTemperature", "Humidity"}, {42.505, 55.0});
  // Raw 0 is the bottom of the scale. Together with the row above, where 0x2000 = 8192 reads
  // 42.505, this fits raw * 165 / 16383 - 40. A divisor of 16384 would give 42.500 and miss the
  // tolerance of 0.001.
  main("41 zero reading is -40 degrees", Main(41, 0, {0, 0, 0, 0}), {"AmbientTemperature"}, {-40.0});
  main("150 bottle pressure 1015", Main(150, 0, {0x03, 0xF7}), {"BottlePressure"}, {1.0});
  // 0x03F7 is 1015 and 0x03FB is 1019. Both give 101 when divided by 10 as integers, and 100 less
  // is 1, so the last digit is lost.
  main("150 integer division 1019", Main(150, 0, {0x03, 0xFB}), {"BottlePressure"}, {1.0});
  // 0x03E7 is 999: 999 / 10 = 99, and 99 - 100 = -1. This pins the order of the steps, because
  // (999 - 1000) / 10 would be cut to 0.
  main("150 below 1000 is negative", Main(150, 0, {0x03, 0xE7}), {"BottlePressure"}, {-1.0});
  // Voltages travel in hundredths, high byte first: 0x01F4 = 500 is 5.00 V and 0x04B0 = 1200 is
  // 12.00 V. The third is sent as a positive number and gets its sign when stored.
  main("35 voltages, third negated", Main(35, 0, {0x01, 0xF4, 0x04, 0xB0, 0x04, 0xB0}),
       {"Analog5V", "Analog12V", "AnalogMinus12V"}, {5.0, 12.0, -12.0});
  // 0x0190 = 400 is stored as it is, while its two neighbours in the same reply are divided by
  // 100.
  main("36 400 V unscaled", Main(36, 0, {0x01, 0xF4, 0x01, 0x90, 0x04, 0xB0}),
       {"Digital5V", "Digital400V", "Digital12V"}, {5.0, 400.0, 12.0});
  // The first data byte is the channel, the second the item. Channel 2 is index 1, and 0x002A = 42
  // is padded to four digits. The empty texts show that the other channels were not touched.
  main("34 item 0 lamp number of B", Main(34, 0, {2, 0, 5, 12, 0x00, 0x2A}),
       {"LampNo1", "LampNo0", "LampNo2"}, {"05-12-0042", "", ""});
  main("34 item 5 production date of A", Main(34, 0, {1, 5, 24, 3, 9}),
       {"ProductionDate0", "ProductionDate1"}, {"2024-03-09", ""});
  main("34 item 8 main current", Main(34, 0, {3, 8, 30}), {"MainCurrent2"}, {30});
  main("34 item 9 auxiliary current", Main(34, 0, {3, 9, 15}), {"AuxCurrent2"}, {15});
  main("34 item 10 high voltage", Main(34, 0, {3, 10, 0x01, 0x18}), {"HighVoltage2"}, {280});
  main("34 item 12 life", Main(34, 0, {3, 12, 0x01, 0xF4}), {"Life2"}, {500});
  // Life is checked as well, because items 12 and 14 both carry a 16-bit number for the same lamp
  // and must not end up in each other's field.
  main("34 item 14 used time", Main(34, 0, {3, 14, 0x00, 0x64}), {"UsedTime2", "Life2"}, {100.0, 0});
  // The code is kept twice: as sent in LastElementCode (3), and less one under its channel (2).
  // Channels A and C keep their start value of -1.
  main("34 item 4 element of B", Main(34, 0, {2, 4, 3}),
       {"LastElementCode", "Element0", "Element1", "Element2"}, {3, -1, 2, -1});
  main("34 item 4 without element", Main(34, 0, {2, 4, 0}), {"LastElementCode", "Element1"}, {0, -1});
  // Channel 7 does not exist. LastElementCode still takes the 5, and channel A gets 0, not 5 - 1 =
  // 4. The lamp number in the next row behaves differently: there a bad channel writes nothing.
  main("34 item 4 bad channel resets A", Main(34, 0, {7, 4, 5}),
       {"LastElementCode", "Element0", "Element1", "Element2"}, {5, 0, -1, -1});
  main("34 item 0 bad channel ignored", Main(34, 0, {4, 0, 5, 12, 0, 42}),
       {"LampNo0", "LampNo1", "LampNo2"}, {"", "", ""});
  main("34 item 0 channel 0 ignored", Main(34, 0, {0, 0, 5, 12, 0, 42}), {"LampNo0"}, {""});
  // 0x04D2 = 1234 is the number after the A. The two bytes 0 and 5 are printed separately with two
  // digits apiece, giving 0005. The seventh data byte, 0x77, does not appear in the text.
  main("39 instrument number", Main(39, 0, {12, 0x04, 0xD2, 3, 0, 5, 0x77}),
       {"InstNum", "SerialModel"}, {"12A1234-03-0005", 1234});
  // The version is one byte in tenths: 23 is 2.3.
  main("40 version", Main(40, 0, {17, 23}), {"ModelNo", "FirmwareVersion"}, {17, 2.3});
  main("87 sample number", Main(87, 0, {1, 2, 3, 4, 5, 6}), {"SampNum"}, {"01-0203-04-0506"});
  // The setup frame stores a sample number first, so the row can show that a needle reply leaves
  // it in place.
  row("83 only the needle", Main(87, 0, {1, 2, 3, 4, 5, 6}), Main(83, 0, {3}), 1, 83, 0, 0,
      {"NeedleState", "SampNum"}, {3, "01-0203-04-0506"});
  const QStringList levels{"Water", "Carrier", "Reducer", "FirstWaste", "SecondWaste"};
  // For generation 1 the two waste bits work the other way round: set means normal. 0x18 sets bits
  // 3 and 4 and clears the three liquid bits, so nothing is abnormal.
  row("151 gen 1 0x18 all normal", none, Main(151, 0, {0x18}), 1, 151, 0, 0, levels, {0, 0, 0, 0, 0});
  row("151 gen 1 zero: wastes abnormal", none, Main(151, 0, {0x00}), 1, 151, 0, 0, levels,
      {0, 0, 0, 1, 1});
  // 0xE7 is 1110 0111: bits 0 to 2 set make the three liquids abnormal, and bits 3 and 4 clear
  // make both wastes abnormal. The three upper bits have no effect.
  row("151 gen 1 0xE7 upper bits dropped", none, Main(151, 0, {0xE7}), 1, 151, 0, 0, levels,
      {1, 1, 1, 1, 1});
  // For generation 2 a set bit 3 means that the second waste is abnormal, the opposite of the
  // generation 1 sense. 0x09 sets bits 0 and 3, hence water and second waste.
  row("151 gen 2 0x09", none, Main(151, 0, {0x09}), 2, 151, 0, 0, levels, {1, 0, 0, 0, 1});
  // The three low bits are set, yet water, carrier and reducer stay normal; of the five flags,
  // just the second waste is raised.
  row("151 gen 3 no level sensors", none, Main(151, 0, {0x0F}), 3, 151, 0, 0, levels, {0, 0, 0, 0, 1});
  // The two bytes have opposite senses: 0 followed by 1 makes both levels abnormal, and 1 followed
  // by 0 makes both normal.
  main("82 injector levels abnormal", Main(82, 0, {0, 1}), {"InjectorWaste", "InjectorCarrier"}, {1, 1});
  main("82 injector levels normal", Main(82, 0, {1, 0}), {"InjectorWaste", "InjectorCarrier"}, {0, 0});
  // A data byte of 2 is stored as 1, so the field holds a flag and not the byte.
  main("33", Main(33, 0, {2}), {"Status33"}, {1});
  // The reply carries no data; its arrival with status 0 is what sets the flag. Command 148 below
  // works the same way.
  main("37 DAC/ADC", Main(37, 0, {}), {"DacAdcOk"}, {1});
  // Besides the two Status fields this reply switches on the receive thread's monitoring flag,
  // which lives outside the Status and is read through ObjectFields().
  main("38 link check", Main(38, 0, {0, 1, 0}), {"InjectorSensors", "AuxPower", "LinkMonitoring"},
       {1, 0, 1});
  main("45 heater", Main(45, 0, {1}), {"HeaterOn"}, {1});
  main("146", Main(146, 0, {0x01, 0x00}), {"Value146"}, {25.6});
  // 0x05DC = 1500 is stored unscaled. The on flag is the fourth data byte, after one that is 0
  // here.
  main("147 stirrer", Main(147, 0, {0x05, 0xDC, 0, 1}), {"StirrerSpeed", "StirrerOn"}, {1500.0, 1});
  main("148 flow path", Main(148, 0, {}), {"FlowPathReplied"}, {1});
  main("149 furnace height", Main(149, 0, {0x00, 0x7B}), {"FurnaceHeight"}, {12.3});

  // ---- Reply matching and the status rule ----
  const QByteArray volts = Main(35, 0, {0x01, 0xF4, 0x04, 0xB0, 0x04, 0xB0});
  // The second frame carries 0x0200 = 512, which would read as 5.12 V if it were parsed. The old
  // voltages must stay, while the link still learns status 5.
  row("status 5 keeps the data", volts, Main(35, 5, {0x02, 0, 0x02, 0, 0x02, 0}), 1, 35, 0, 5,
      {"Analog5V", "Analog12V", "AnalogMinus12V"}, {5.0, 12.0, -12.0});
  row("status 1 busy not parsed", none, Main(150, 1, {0x03, 0xF7}), 1, 150, 0, 1, {"BottlePressure"},
      {0.0});
  // Status 18 counts as a reply with usable data. The setup stored code 6 as 5 for channel A; the
  // code 0 that follows reaches LastElementCode but leaves that 5 alone.
  row("status 18 parsed", Main(34, 0, {1, 4, 6}), Main(34, 18, {1, 4, 0}), 1, 34, 0, 18,
      {"LastElementCode", "Element0"}, {0, 5});
  // The link awaits 39 and gets a reply to 35. The awaited status stays at -1, so the wait is not
  // ended by a stranger, but the data is still stored.
  row("late reply with another echo", none, volts, 1, 39, 0, -1, {"Analog5V", "AnalogMinus12V"},
      {5.0, -12.0});
  // No field is named, so the row checks just the matching: a reply with nothing to store must
  // still report its status to the link.
  row("unparsed reply still matched", none, Main(19, 0, {}), 1, 19, 0, 0, {}, {});

  // ---- Accessory ----
  auto acc = [&](const char* name, const QByteArray& frame, QStringList fields, QVariantList expected) {
    // An accessory reply is matched on two bytes, module and command, which is why both are passed
    // as awaited.
    row(name, none, frame, 1, uint8_t(frame[2]), uint8_t(frame[3]), 0, fields, expected);
  };
  acc("acc 40/13 serial", Acc(40, 13, 0, {1, 2, 3, 4, 5, 6}), {"InstSerial"}, {"01-0203-04-0506"});
  acc("acc 40/27", Acc(40, 27, 0, {0x01, 0x00}), {"Value27"}, {25.6});
  acc("acc 40/28", Acc(40, 28, 0, {0, 0, 0, 1}), {"Flag28"}, {1});
  acc("acc 40/33 pressure", Acc(40, 33, 0, {0x03, 0xF7}), {"Pressure33"}, {1.0});
  acc("acc 40/35", Acc(40, 35, 0, {1}), {"Flag35"}, {1});
  // These are the same LevelFlags that the main unit's command 151 writes, so whichever reply
  // comes later decides the shared ones.
  acc("acc 40/34 levels", Acc(40, 34, 0, {0xD5}),
      {"Reducer", "Water", "Carrier", "Oxidant", "SecondCarrier", "SecondWaste", "FirstWaste"},
      {1, 0, 1, 0, 1, 1, 0});
  // Command 45 has one field for the whole accessory, not one per module; module 60 writes it
  // here, and simulatorReplies() asks module 50.
  acc("acc 45 on any module", Acc(60, 45, 0, {9}), {"Value45"}, {9});
  acc("acc 50/13", Acc(50, 13, 0, {1, 0}), {"M0.Flag1", "M0.Flag2"}, {1, 0});
  // The first byte is not stored as it is: 15 gives Flag0 = 0, while the simulator's state 3
  // further down gives 1.
  acc("acc 60/41", Acc(60, 41, 0, {15, 1, 1}), {"M1.Flag0", "M1.Flag1", "M1.Flag2"}, {0, 1, 1});
  // Three bytes, high byte first: 1 * 65536 + 2 * 256 + 3 = 66051.
  acc("acc 70/44", Acc(70, 44, 0, {1, 2, 3}), {"M2.Value24"}, {66051});
  acc("acc 80/170", Acc(80, 170, 0, {1, 2}), {"M3.Value", "M0.Value"}, {258.0, 0.0});
  // Module 90 has no record of its own, so its value goes to the one of module 80.
  acc("acc other module uses the last record", Acc(90, 170, 0, {0, 7}), {"M3.Value"}, {7.0});
  row("acc status 3 not parsed", none, Acc(40, 33, 3, {0x03, 0xF7}), 1, 40, 33, 3, {"Pressure33"},
      {0.0});
  // The module matches but the command does not (29 awaited, 33 received). One difference is
  // enough to leave the status at -1, and the pressure is stored all the same.
  row("acc late reply", none, Acc(40, 33, 0, {0x03, 0xF7}), 1, 40, 29, -1, {"Pressure33"}, {1.0});

  // ---- Unsolicited read-backs ----
  row("stream 16 currents of A and B", none,
      Stream(16, {0x01, 0x90, 0x00, 0x64, 0x01, 0x2C, 0x00, 0x32}), 1, 0, 0, -1,
      {"LampCurrent0", "LampCurrent3", "LampCurrent1", "LampCurrent4", "LampCurrent2"},
      {400, 100, 300, 50, 0});
  // Channel C has a stream kind to itself: 0x00C8 = 200 is its main current and 0x0014 = 20 its
  // auxiliary one. The currents of A and B come in kind 16.
  row("stream 32 currents of C", none, Stream(32, {0x00, 0xC8, 0x00, 0x14}), 1, 0, 0, -1,
      {"LampCurrent2", "LampCurrent5", "LampCurrent0"}, {200, 20, 0});
  // All four are 16-bit values stored unscaled: 0x0AF0 = 2800, 0x0320 = 800, 0x0190 = 400 and
  // 0x03E8 = 1000.
  row("stream 48 high voltage and gases", none,
      Stream(48, {0x0A, 0xF0, 0x03, 0x20, 0x01, 0x90, 0x03, 0xE8}), 1, 0, 0, -1,
      {"HighVoltageReadback", "AtomizerTemperature", "Gas0", "Gas1"}, {2800, 800, 400, 1000});
  row("stream other kind ignored", none, Stream(64, {0x0A, 0xF0}), 1, 0, 0, -1,
      {"HighVoltageReadback"}, {0});
}

void TestReplyParser::replies() {
  QFETCH(QByteArray, setup);
  QFETCH(QByteArray, frame);
  QFETCH(int, generation);
  QFETCH(int, lastCommand);
  QFETCH(int, lastSub);
  QFETCH(int, replyStatus);
  QFETCH(QStringList, fields);
  QFETCH(QVariantList, expected);
  // The loop below uses one index for both lists, so a row with lists of different length has to
  // stop here.
  QCOMPARE(fields.size(), expected.size());

  // Never opened: it serves just as the holder of the awaited command, the reply status and the
  // last frame.
  TVtComm32 link;
  FrameDispatcher dispatcher = Dispatcher();
  // Must be set before the frame is dispatched, because the meaning of the level bits in reply 151
  // depends on it.
  LinkTestAccess::WritableStatus(*instrument_).InstrumentGeneration = uint8_t(generation);

  if (!setup.isEmpty()) {
    // No row's setup frame has command 0, so the setup is stored as a late reply and cannot pass
    // for the awaited one.
    LinkTestAccess::Awaited(link).command = 0;
    LinkTestAccess::Awaited(link).subCommand = 0;
    dispatcher.Dispatch(link, FromBytes(setup));
  }
  LinkTestAccess::Awaited(link).command = lastCommand;
  LinkTestAccess::Awaited(link).subCommand = lastSub;
  // Back to -1 right before the frame under test, so any other value afterwards was set by that
  // frame.
  LinkTestAccess::Awaited(link).status = -1;
  dispatcher.Dispatch(link, FromBytes(frame));

  QCOMPARE(LinkTestAccess::Awaited(link).status.load(), replyStatus);
  // The link keeps a copy of the frame whether or not it matched; the rows for late replies and
  // stream frames check this too.
  QCOMPARE(link.RxFrame(), FromBytes(frame));
  for (int i = 0; i < fields.size(); ++i) {
    const auto it = Fields().find(fields[i]);
    const auto object = ObjectFields().find(fields[i]);
    // A misspelt field name fails with that name in the message, before the lookup result is
    // dereferenced.
    QVERIFY2(it != Fields().end() || object != ObjectFields().end(), qPrintable(fields[i]));
    std::atomic<bool>& monitoring = LinkTestAccess::LinkMonitoring(instrument_->Thread());
    const QVariant got =
        it != Fields().end() ? it->second(instrument_->Status()) : object->second(*method_, monitoring);
    const QVariant want = expected[i];
    // The type of the expected literal picks the comparison. Write 5.0 and not 5 for a scaled
    // value: an int literal compares whole numbers, and the fraction of the stored value would go
    // unchecked.
    if (want.typeId() == QMetaType::Double) {
      QVERIFY2(std::fabs(got.toDouble() - want.toDouble()) < 1e-3,
               qPrintable(QStringLiteral("%1: %2, expected %3").arg(fields[i]).arg(got.toDouble()).arg(want.toDouble())));
    } else if (want.typeId() == QMetaType::QString) {
      QCOMPARE(got.toString(), want.toString());
    } else {
      QVERIFY2(got.toLongLong() == want.toLongLong(),
               qPrintable(QStringLiteral("%1: %2, expected %3").arg(fields[i]).arg(got.toLongLong()).arg(want.toLongLong())));
    }
  }
}

// The number texts keep their minimum digits and grow with larger values;
// a stored text never exceeds its field.
void TestReplyParser::replyTexts() {
  QCOMPARE(ReplyParser::LampNumberText(0, 0, 0), QStringLiteral("00-00-0000"));
  QCOMPARE(ReplyParser::LampNumberText(255, 255, 65535), QStringLiteral("255-255-65535"));
  // The year byte is added to 2000, giving 2255; putting it behind the text 20 would give 20255.
  QCOMPARE(ReplyParser::ProductionDateText(255, 12, 31), QStringLiteral("2255-12-31"));

  TVtComm32 link;
  Status& status = LinkTestAccess::WritableStatus(*instrument_);
  FrameDispatcher dispatcher = Dispatcher();
  dispatcher.Dispatch(link, FromBytes(Main(34, 0, {1, 0, 255, 255, 0xFF, 0xFF})));
  QCOMPARE(status.LampInfo[0].GetLampNo(), QStringLiteral("255-255-65535"));
  // The widest instrument number is cut to the report header's field.
  dispatcher.Dispatch(link, FromBytes(Main(39, 0, {255, 0xFF, 0xFF, 255, 255, 255})));
  // In full the text would be 255A65535-255-255255, 20 characters, since the last two bytes are
  // printed one after the other. The field takes 19, so the final 5 is dropped.
  QCOMPARE(method_->ReportInfo.GetInstNum(), QStringLiteral("255A65535-255-25525"));
}

// Every query the simulator answers, read back through the parser, gives
// the simulator's values.
void TestReplyParser::simulatorReplies() {
  // Members not set below keep the simulator's defaults, and some checks further down rely on
  // those, such as the furnace height and the sensors behind command 82.
  sim::InstrumentData d;
  d.model = 1705;
  d.lamp[2].elementCode = 0;  // no lamp in channel C
  d.temperature = 31.7;
  d.humidity = 48;
  d.bottlePressureKPa = 3;
  d.levelBits = 0x09;  // water low, second waste full
  d.heaterOn = true;
  d.needleState = 2;
  d.stirrerOn = true;
  d.stirrerSpeed = 1200;
  d.value146 = 123;
  const uint8_t sampleNumber[6] = {1, 2, 3, 4, 5, 6};
  std::copy(sampleNumber, sampleNumber + 6, d.sampleNumber);
  d.accessoryPressureKPa = 12;
  d.accessoryValue27 = 456;
  d.accessoryFlag28 = true;
  d.accessoryFlag35 = true;
  d.accessoryValue45 = 77;
  d.accessoryLevelBits = 0x42;  // reducer low, second waste full, first waste not
  d.module[1].state = 3;
  d.module[1].flag1 = 1;
  d.module[2].value24 = 0x123456;
  d.module[3].value = 999;

  TVtComm32 link;
  Status& status = LinkTestAccess::WritableStatus(*instrument_);
  FrameDispatcher dispatcher = Dispatcher();
  // Sends the query, lays out the simulator's reply and hands it over;
  // returns the reply status the link saw.
  auto ask = [&](std::initializer_list<int> request) {
    // A request starts with the address and then 0xFF, the reverse of a reply. The command is byte
    // 2 for the main unit; for the accessory, byte 2 is the module and byte 3 the command.
    sim::Frame req{};
    int i = 0;
    for (int b : request) req[i++] = uint8_t(b);
    sim::Frame reply{};
    if (req[0] == kMainUnitAddress) {
      // The header is filled in with status 0 before the layout call, which may replace it: a
      // query for a missing lamp comes back with 18.
      reply = {0xFF, kMainUnitAddress, req[2], 0};
      sim::LayoutMainReply(d, req, reply);
      LinkTestAccess::Awaited(link).command = req[2];
    } else {
      reply = {0xFF, kAccessoryAddress, req[2], req[3], 0};
      sim::LayoutAccessoryReply(d, req, reply);
      LinkTestAccess::Awaited(link).command = req[2];
      LinkTestAccess::Awaited(link).subCommand = req[3];
    }
    // Sealing comes last, as the layout call still changes bytes that the checksum covers.
    sim::Seal(reply);
    // A reply that fails to match leaves this -1, which ask() then returns, so the caller's
    // comparison with 0 or 18 fails.
    LinkTestAccess::Awaited(link).status = -1;
    dispatcher.Dispatch(link, reply);
    return LinkTestAccess::Awaited(link).status.load();
  };

  // Channels A and B only; C has no lamp in this setup and is checked after the loop.
  for (int c = 0; c < 2; ++c) {
    const sim::SimLamp& l = d.lamp[c];
    for (int item : {0, 4, 5, 8, 9, 10, 12, 14}) QCOMPARE(ask({1, 0xFF, 34, c + 1, item}), 0);
    QCOMPARE(status.LampInfo[c].GetLampNo(),
             ReplyParser::LampNumberText(l.numberFirst, l.numberSecond, l.numberSerial));
    // Putting 20 in front of the year agrees with the parser's 2000 + year just for two-digit
    // years, 10 to 99. A default outside that range would need another expected text.
    QCOMPARE(status.LampInfo[c].GetProductionDate(),
             QStringLiteral("20%1-%2-%3").arg(l.yearSince2000).arg(l.month, 2, 10, QLatin1Char('0'))
                 .arg(l.day, 2, 10, QLatin1Char('0')));
    QCOMPARE(int(status.LampInfo[c].RecommendedMainCurrent), int(l.mainCurrent));
    QCOMPARE(int(status.LampInfo[c].RecommendedAuxCurrent), int(l.auxCurrent));
    QCOMPARE(int(status.LampInfo[c].RecommendedHighVoltage), int(l.highVoltage));
    QCOMPARE(int(status.LampInfo[c].Life), int(l.life));
    QCOMPARE(status.LampInfo[c].UsedTime.load(), double(l.usedTime));
    QCOMPARE(status.ReportedElement[c].load(), l.elementCode - 1);
  }
  // A missing lamp is an answer, not an error that stops the parsing: the code 0 is taken over
  // into LastElementCode, and channel C keeps its -1.
  QCOMPARE(ask({1, 0xFF, 34, 3, 4}), 18);  // channel C has no lamp
  QCOMPARE(status.LastElementCode.load(), 0);
  QCOMPARE(status.ReportedElement[2].load(), -1);

  QCOMPARE(ask({1, 0xFF, 39}), 0);
  QCOMPARE(method_->ReportInfo.GetInstNum(), QStringLiteral("36A1705-07-0009"));
  // The model also has to arrive as bytes: 1705 is 6 * 256 + 169.
  QCOMPARE(status.SerialBytes[1].load() * 256 + status.SerialBytes[2].load(), 1705);
  QCOMPARE(ask({1, 0xFF, 40}), 0);
  // The model number in the version reply has its own simulator value, versionModel, and does not
  // follow the 1705 set above.
  QCOMPARE(status.InstrumentStatus.ModelNo.load(), int(d.versionModel));
  QCOMPARE(ask({1, 0xFF, 35}), 0);
  QCOMPARE(status.InstrumentStatus.AnalogMinus12V.load(), -12.0);
  QCOMPARE(ask({1, 0xFF, 36}), 0);
  QCOMPARE(status.InstrumentStatus.Digital400V.load(), 400.0);
  QCOMPARE(status.InstrumentStatus.Digital12V.load(), 12.0);
  QCOMPARE(ask({1, 0xFF, 41}), 0);
  // The temperature travels as a whole number of steps of about 0.01 degrees (82.505 degrees over
  // 8192 steps in the table above), so 31.7 cannot come back exactly.
  QVERIFY(std::fabs(status.InstrumentStatus.AmbientTemperature.load() - 31.7) < 0.01);
  QCOMPARE(status.InstrumentStatus.Humidity.load(), 48.0f);
  QCOMPARE(ask({1, 0xFF, 45}), 0);
  QCOMPARE(int(status.HeaterOn.load()), 1);
  QCOMPARE(ask({1, 0xFF, 82}), 0);
  QVERIFY(!status.LevelFlags.InjectorWasteAbnormal.load());
  QCOMPARE(ask({1, 0xFF, 83}), 0);
  QCOMPARE(status.NeedleState.load(), 2);
  QCOMPARE(ask({1, 0xFF, 87}), 0);
  QCOMPARE(method_->ReportInfo.GetSampNum(), QStringLiteral("01-0203-04-0506"));
  QCOMPARE(ask({1, 0xFF, 146}), 0);
  // The simulator's 123 is in tenths and reads back as 12.3; accessoryValue27 works the same way,
  // with 456 becoming 45.6.
  QVERIFY(std::fabs(status.InstrumentReadings.Value146.load() - 12.3) < 1e-9);
  QCOMPARE(ask({1, 0xFF, 147}), 0);
  QCOMPARE(status.InstrumentReadings.StirrerSpeed.load(), 1200.0);
  QCOMPARE(int(status.InstrumentReadings.StirrerOn.load()), 1);
  QCOMPARE(ask({1, 0xFF, 148}), 0);
  QCOMPARE(int(status.InstrumentReadings.FlowPathReplied.load()), 1);
  QCOMPARE(ask({1, 0xFF, 149}), 0);
  QVERIFY(std::fabs(status.InstrumentReadings.FurnaceHeight.load() - d.furnaceHeightTenths * 0.1) < 1e-4);
  QCOMPARE(ask({1, 0xFF, 150}), 0);
  // By the rule of the 150 rows, a reading of 3 needs a raw value from 1030 to 1039 on the line.
  QCOMPARE(status.InstrumentReadings.BottlePressure.load(), 3.0);
  QCOMPARE(ask({1, 0xFF, 151}), 0);
  QVERIFY(status.LevelFlags.WaterAbnormal.load());
  QVERIFY(!status.LevelFlags.CarrierAbnormal.load());
  QVERIFY(!status.LevelFlags.FirstWasteAbnormal.load());
  QVERIFY(status.LevelFlags.SecondWasteAbnormal.load());

  QCOMPARE(ask({40, 0xFF, 40, 13}), 0);
  QCOMPARE(method_->ReportInfo.GetInstSerial(), QStringLiteral("01-2024-03-0012"));
  QCOMPARE(ask({40, 0xFF, 40, 27}), 0);
  QVERIFY(std::fabs(status.AccessoryStatus.Value27.load() - 45.6) < 1e-9);
  QCOMPARE(ask({40, 0xFF, 40, 28}), 0);
  QCOMPARE(int(status.AccessoryStatus.Flag28.load()), 1);
  QCOMPARE(ask({40, 0xFF, 40, 33}), 0);
  QCOMPARE(status.AccessoryStatus.Pressure33.load(), 12.0);
  QCOMPARE(ask({40, 0xFF, 40, 34}), 0);
  QVERIFY(status.LevelFlags.ReducerAbnormal.load());
  QVERIFY(!status.LevelFlags.SecondWasteAbnormal.load());
  QVERIFY(status.LevelFlags.FirstWasteAbnormal.load());
  QCOMPARE(ask({40, 0xFF, 40, 35}), 0);
  QCOMPARE(int(status.AccessoryStatus.Flag35.load()), 1);
  QCOMPARE(ask({40, 0xFF, 50, 45}), 0);
  QCOMPARE(status.AccessoryStatus.Value45.load(), 77);
  QCOMPARE(ask({40, 0xFF, 60, 41}), 0);
  QCOMPARE(int(status.AccessoryStatus.Module[1].Flag0.load()), 1);
  QCOMPARE(int(status.AccessoryStatus.Module[1].Flag1.load()), 1);
  QCOMPARE(ask({40, 0xFF, 70, 44}), 0);
  QCOMPARE(status.AccessoryStatus.Module[2].Value24.load(), 0x123456);
  QCOMPARE(ask({40, 0xFF, 80, 170}), 0);
  QCOMPARE(status.AccessoryStatus.Module[3].Value.load(), 999.0);

  // These frames arrive already sealed, unlike the replies in ask(), so the simulator's own
  // checksum is checked before they are dispatched.
  for (const sim::Frame& f : sim::ReadbackFrames(d)) {
    QVERIFY(IsFrameChecksumValid(f));
    dispatcher.Dispatch(link, f);
  }
  QCOMPARE(int(LinkTestAccess::LampCurrentReadback(status, 0)), int(d.lamp[0].mainReadback));
  // Index 4 is 3 + 1, the auxiliary current of channel B.
  QCOMPARE(int(LinkTestAccess::LampCurrentReadback(status, 4)), int(d.lamp[1].auxReadback));
  QCOMPARE(int(LinkTestAccess::LampCurrentReadback(status, 2)), int(d.lamp[2].mainReadback));
  QCOMPARE(int(LinkTestAccess::HighVoltageReadback(status)), int(d.highVoltageReadback));
  QCOMPARE(int(LinkTestAccess::GasFlowReadback(status, 1)), int(d.gasFlow[1]));

  // The model option takes the model codes 1700 to 1710.
  std::string error;
  // The return value has three cases: 1 for an option that was applied, 0 for a known option with
  // a value out of range, and -1 for a name that is not an instrument option.
  QCOMPARE(sim::ApplyInstrumentOption(d, "model", "1700", &error), 1);
  QCOMPARE(int(d.model), 1700);
  QCOMPARE(sim::ApplyInstrumentOption(d, "model", "1706", &error), 1);
  QCOMPARE(sim::ApplyInstrumentOption(d, "model", "1699", &error), 0);
  QCOMPARE(sim::ApplyInstrumentOption(d, "model", "1711", &error), 0);
  // The value is channel and element code, with channels counted from 1: 2:0 takes the lamp out of
  // channel B, which is lamp[1].
  QCOMPARE(sim::ApplyInstrumentOption(d, "lamp", "2:0", &error), 1);
  QCOMPARE(int(d.lamp[1].elementCode), 0);
  QCOMPARE(sim::ApplyInstrumentOption(d, "stream", "on", &error), -1);
}

// The moc output is included at the end because the Q_OBJECT class is defined in this .cpp and not
// in a header; the generated code needs the full class above it.
QTEST_MAIN(TestReplyParser)
#include "tst_ReplyParser.moc"
