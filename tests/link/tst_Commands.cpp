// The bytes every command sender puts on the line: main-unit senders of the
// link object and the accessory link, with checksum, captured from a
// pseudo-terminal; and the accessory's gradient rows against the simulator.
#include <QStringLiteral>
#include <QTest>
#include <functional>

#include "LinkFixture.h"
#include "PtyPair.h"
#include "link/TSAComm32.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"
#include "support/FrameBytes.h"
#include "support/LinkTestAccess.h"

namespace {

// One row of the table behind everySender: a call into the command layer and the exact frame it
// must put on the line. Several senders have more than one row, so that a limit, a truncation or
// another instrument generation is pinned down next to the plain case.
struct SenderCase {
  // Becomes the name of the QTest data row, so it is what a failure prints and what selects a
  // single case on the command line.
  const char* tag;
  // Copied into Status::InstrumentGeneration before the call. It matters to senders that put a
  // marker in byte 8 (counting from 0): PowerOnWash(40) sends 00 there for generation 1 and 55 for
  // generation 3, which also moves the checksum from 9B to F0. TakeSample has a row for generation
  // 2 too, where the byte stays 00 as for generation 1.
  int generation;
  // Makes the call and hands back the sender's own result, which must be 0. Both objects are
  // passed to every row because StopAll is reached through the accessory object's Port(), while
  // the other rows go through LinkCommands; the void casts in the rows keep the unused parameter
  // from raising a warning.
  std::function<int(LinkCommands&, TSAComm32&)> send;
  // Byte 11 is the checksum, the low byte of the sum of bytes 0 to 10. For CheckLink(3) that is 01
  // + FF + 26 + 03 = 129 hex, sent as 29. Because 01 + FF adds up to 100 hex, a main-unit checksum
  // equals the low byte of the sum from byte 2 on; accessory frames start 28 FF and carry 27 into
  // it instead. Whoever changes a payload byte in a row has to change this last byte as well.
  const char* bytes;  // the 12 bytes on the line, hex
};

// Built once, at the first call, and then shared by the data function and the test. An index taken
// from it in one therefore names the same row in the other, and references into it stay valid
// until the program ends.
const std::vector<SenderCase>& Cases() {
  // Two-byte values go high byte first: 600 is 02 58. Some senders limit their arguments:
  // SetFurnaceAndHighVoltage(5, 300, 280) sends 10 (0A), 220 (DC) and 280 (01 18), and
  // PushSample(9) raises its 9 to 10. Others do not: PowerOffWash(300) sends only the low byte,
  // 2C. SetVialPosition and MoveNeedle turn a second argument of 4 into 5 but leave 7 and 40
  // alone. The second argument of WriteLampInfo decides which later ones are sent, and how wide:
  // item 10 sends 280 as 01 18, item 7 sends zeros.
  static const std::vector<SenderCase> cases = {
      {"CheckLink", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.CheckLink(3); }, "01 FF 26 00 00 00 00 00 00 00 03 29"},
      {"ReadSerialNumber", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadSerialNumber(4); }, "01 FF 27 00 00 00 00 00 00 00 04 2B"},
      {"ReadVersion", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadVersion(5); }, "01 FF 28 00 00 00 00 00 00 00 05 2D"},
      {"ReadAnalogVoltages", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadAnalogVoltages(6); }, "01 FF 23 00 00 00 00 00 00 00 06 29"},
      {"ReadDigitalVoltages", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadDigitalVoltages(7); }, "01 FF 24 00 00 00 00 00 00 00 07 2B"},
      {"TestDacAdc", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.TestDacAdc(8); }, "01 FF 25 00 00 00 00 00 00 00 08 2D"},
      {"ReadTemperatureHumidity", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadTemperatureHumidity(9); }, "01 FF 29 00 00 00 00 00 00 00 09 32"},
      {"ReadHeaterState", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadHeaterState(10); }, "01 FF 2D 00 00 00 00 00 00 00 0A 37"},
      {"ReadInjectorLevels", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadInjectorLevels(11); }, "01 FF 52 00 00 00 00 00 00 00 0B 5D"},
      {"ReadStirrerState", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadStirrerState(12); }, "01 FF 93 00 00 00 00 00 00 00 0C 9F"},
      {"CheckFlowPath", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.CheckFlowPath(13); }, "01 FF 94 00 00 00 00 00 00 00 0D A1"},
      {"ReadFurnaceHeight", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadFurnaceHeight(14); }, "01 FF 95 00 00 00 00 00 00 00 0E A3"},
      {"ReadBottlePressure", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadBottlePressure(15); }, "01 FF 96 00 00 00 00 00 00 00 0F A5"},
      {"ReadLiquidLevels", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadLiquidLevels(16); }, "01 FF 97 00 00 00 00 00 00 00 10 A7"},
      {"SetLampCurrents", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetLampCurrents(60, 30, 40, 20, 0, 300); }, "01 FF 02 3C 1E 28 14 00 2C 00 FF C3"},
      {"LampsOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.LampsOn(); }, "01 FF 13 01 00 00 00 00 00 00 FF 13"},
      {"LampsOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.LampsOff(); }, "01 FF 13 00 00 00 00 00 00 00 FF 12"},
      {"ReadLampInfo", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ReadLampInfo(2, 4); }, "01 FF 22 02 04 00 00 00 00 00 FF 27"},
      {"WriteLampInfo number", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(1, 0, 5, 11, 0x1234); }, "01 FF 08 01 00 05 0B 12 34 00 00 5F"},
      {"WriteLampInfo element", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(3, 4, 9, 77, 77); }, "01 FF 08 03 04 09 00 00 00 00 00 18"},
      {"WriteLampInfo date", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(2, 5, 2024, 3, 9); }, "01 FF 08 02 05 18 03 09 00 00 00 33"},
      {"WriteLampInfo main current", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(1, 8, 60, 1, 1); }, "01 FF 08 01 08 3C 00 00 00 00 00 4D"},
      {"WriteLampInfo aux current", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(1, 9, 30, 1, 1); }, "01 FF 08 01 09 1E 00 00 00 00 00 30"},
      {"WriteLampInfo high voltage", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(1, 10, 280, 1, 1); }, "01 FF 08 01 0A 01 18 00 00 00 00 2C"},
      {"WriteLampInfo life", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(2, 12, 1500, 1, 1); }, "01 FF 08 02 0C 05 DC 00 00 00 00 F7"},
      {"WriteLampInfo used time", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(3, 14, 65535, 1, 1); }, "01 FF 08 03 0E FF FF 00 00 00 00 17"},
      {"WriteLampInfo other item", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteLampInfo(3, 7, 99, 99, 99); }, "01 FF 08 03 07 00 00 00 00 00 00 12"},
      {"MoveReferenceLightMotor", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.MoveReferenceLightMotor(2, 1, 600, 12); }, "01 FF B1 02 01 02 58 00 00 00 0C 1A"},
      {"SelectSampleLight", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SelectSampleLight(); }, "01 FF B2 00 00 00 00 00 00 00 08 BA"},
      {"SelectReferenceLight", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SelectReferenceLight(); }, "01 FF B2 00 01 00 00 00 00 00 08 BB"},
      {"InitOpticalPath", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.InitOpticalPath(20); }, "01 FF B3 FF 00 00 00 00 00 00 14 C6"},
      {"SetGasFlows", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetGasFlows(400, 800); }, "01 FF 01 01 90 03 20 00 00 00 FF B4"},
      {"SetGasFlows off", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetGasFlows(0, 0); }, "01 FF 01 00 00 00 00 00 00 00 FF 00"},
      {"SetFurnaceAndHighVoltage clamped low", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetFurnaceAndHighVoltage(5, 300, 280); }, "01 FF 03 0A DC 01 18 00 00 00 FF 01"},
      {"SetFurnaceAndHighVoltage limits kept", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetFurnaceAndHighVoltage(255, 50, 0); }, "01 FF 03 FF 32 00 00 00 00 00 FF 33"},
      {"SetFurnaceAndHighVoltage clamped high", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetFurnaceAndHighVoltage(400, 10, 350); }, "01 FF 03 FF 32 01 5E 00 00 00 FF 92"},
      {"SetBrightness", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetBrightness(120, 1, 0); }, "01 FF 17 78 01 00 00 00 00 00 FF 8F"},
      {"WriteGasCalibration", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.WriteGasCalibration(2, 17, 230); }, "01 FF 0C 02 00 00 11 E6 00 00 FF 04"},
      {"IgniteOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.IgniteOn(); }, "01 FF 11 01 00 00 00 00 00 00 FF 11"},
      {"IgniteOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.IgniteOff(); }, "01 FF 11 00 00 00 00 00 00 00 FF 10"},
      {"HeaterOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.HeaterOn(); }, "01 FF 12 01 00 00 00 00 00 00 FF 12"},
      {"HeaterOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.HeaterOff(); }, "01 FF 12 00 00 00 00 00 00 00 FF 11"},
      {"SetFurnaceHeight truncated", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetFurnaceHeight(12.34f); }, "01 FF 68 00 7B 00 00 00 00 00 FF E2"},
      {"SetFurnaceHeight 8 mm", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetFurnaceHeight(8.0f); }, "01 FF 68 00 50 00 00 00 00 00 FF B7"},
      {"AdjustFurnaceHeight", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.AdjustFurnaceHeight(30); }, "01 FF 7C 00 00 00 00 00 00 00 1E 9A"},
      {"SetFurnaceZeroOffset", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetFurnaceZeroOffset(300, 1); }, "01 FF 69 01 2C 01 00 00 00 00 FF 96"},
      {"InitAutoSampler", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.InitAutoSampler(15); }, "01 FF 41 00 00 00 00 00 00 00 0F 50"},
      {"ResetNeedle", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ResetNeedle(); }, "01 FF 53 00 00 00 00 00 00 00 FF 52"},
      {"SetVialPosition 4 sent as 5", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetVialPosition(1, 4, 2, 3); }, "01 FF 31 01 05 02 03 00 00 00 FF 3B"},
      {"SetVialPosition 7", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetVialPosition(0, 7, 0, 0); }, "01 FF 31 00 07 00 00 00 00 00 FF 37"},
      {"MoveNeedleToCarrier minimum", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.MoveNeedleToCarrier(3, 2); }, "01 FF 42 03 00 00 00 00 00 00 0A 4F"},
      {"MoveNeedleToCarrier long", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.MoveNeedleToCarrier(3, 25); }, "01 FF 42 03 00 00 00 00 00 00 19 5E"},
      {"MoveNeedle 4 as 5 minimum", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.MoveNeedle(1, 4, 0, 1, 5); }, "01 FF 44 01 05 00 01 00 00 00 0A 55"},
      {"MoveNeedle", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.MoveNeedle(2, 40, 3, 0, 12); }, "01 FF 44 02 28 03 00 00 00 00 0C 7D"},
      {"JogAutoSampler minimum", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.JogAutoSampler(1, 0, 1000, 2); }, "01 FF 45 01 00 03 E8 00 00 00 06 37"},
      {"ResetInjector", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.ResetInjector(1, 2, 3, 9); }, "01 FF 46 01 02 03 00 00 00 00 09 55"},
      {"SetSamplerOffset", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetSamplerOffset(1, 2, 3, 4, 5, 513); }, "01 FF 33 01 02 03 04 05 02 01 FF 44"},
      {"SetSamplerOffset defaults", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetSamplerOffset(0, 0, 0, 0, 0, 0); }, "01 FF 33 00 00 00 00 00 00 00 FF 32"},
      {"OpenInjectorValve", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.OpenInjectorValve(1, 500, 2.57, 0.99); }, "01 FF 32 01 01 F4 00 19 00 09 FF 49"},
      {"SetMotorSpeed", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetMotorSpeed(4, 1200, 1); }, "01 FF 61 04 04 B0 01 00 00 00 FF 19"},
      {"SetVolumes", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetVolumes(1, 0.5, 1.25, 2.0); }, "01 FF 63 01 01 F4 04 E2 07 D0 FF 15"},
      {"SetVolumes truncated", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetVolumes(0, 0.0579, 0.9999, 0.001); }, "01 FF 63 00 00 39 03 E7 00 01 FF 86"},
      {"SetValveTimes", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetValveTimes(3, 6, 12.9, 300.0); }, "01 FF 66 03 00 06 00 0C 01 2C FF A7"},
      {"SetWashVolume", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetWashVolume(25); }, "01 FF 67 19 00 00 00 00 00 00 FF 7F"},
      {"SetSamplingMode", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SetSamplingMode(1, 0, 2); }, "01 FF 6A 01 00 02 00 00 00 00 FF 6C"},
      {"StirOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.StirOn(); }, "01 FF 71 01 00 00 00 00 00 00 FF 71"},
      {"StirOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.StirOff(); }, "01 FF 71 00 00 00 00 00 00 00 FF 70"},
      {"CoolingOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.CoolingOn(); }, "01 FF 72 01 00 00 00 00 00 00 FF 72"},
      {"CoolingOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.CoolingOff(); }, "01 FF 72 00 00 00 00 00 00 00 FF 71"},
      {"PowerOnWash minimum", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.PowerOnWash(3); }, "01 FF 73 00 00 00 00 00 00 00 0F 82"},
      {"PowerOnWash 40", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.PowerOnWash(40); }, "01 FF 73 00 00 00 00 00 00 00 28 9B"},
      {"PowerOnWash gen 3", 3, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.PowerOnWash(40); }, "01 FF 73 00 00 00 00 00 55 00 28 F0"},
      {"TakeFirstCarrier", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.TakeFirstCarrier(2); }, "01 FF 74 00 00 00 00 00 00 00 06 7A"},
      {"TakeSample gen 1", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.TakeSample(6); }, "01 FF 75 00 00 00 00 00 00 00 06 7B"},
      {"TakeSample gen 3", 3, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.TakeSample(6); }, "01 FF 75 00 00 00 00 00 55 00 06 D0"},
      {"TakeSample gen 2", 2, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.TakeSample(6); }, "01 FF 75 00 00 00 00 00 00 00 06 7B"},
      {"TakeSecondCarrier gen 3", 3, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.TakeSecondCarrier(0); }, "01 FF 76 00 00 00 00 00 55 00 06 D1"},
      {"PushSample minimum", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.PushSample(9); }, "01 FF 77 00 00 00 00 00 00 00 0A 81"},
      {"MeasurementWash", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.MeasurementWash(8); }, "01 FF 78 00 00 00 00 00 00 00 08 80"},
      {"PowerOffWash minimum gen 3", 3, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.PowerOffWash(-1); }, "01 FF 79 00 00 00 00 00 55 00 0F DD"},
      {"PowerOffWash 300 sent as low byte", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.PowerOffWash(300); }, "01 FF 79 00 00 00 00 00 00 00 2C A5"},
      {"InitMotor", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.InitMotor(2, 30); }, "01 FF 7A 02 00 00 00 00 00 00 1E 9A"},
      {"FlowExhaust minimum", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.FlowExhaust(1, 10); }, "01 FF 7B 01 00 00 00 00 00 00 14 90"},
      {"FlowExhaust gen 3", 3, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.FlowExhaust(0, 60); }, "01 FF 7B 00 00 00 00 00 55 00 3C 0C"},
      {"AdjustMotorSteps", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.AdjustMotorSteps(1, 1, 600, 5); }, "01 FF 7D 01 01 02 58 00 00 00 05 DE"},
      {"SwitchValve", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SwitchValve(11, 1); }, "01 FF 7F 0B 01 00 00 00 00 00 FF 8A"},
      {"FirstFlowTestWash", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.FirstFlowTestWash(60); }, "01 FF 82 00 00 00 00 00 00 00 3C BE"},
      {"SecondFlowTestWash", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.SecondFlowTestWash(0); }, "01 FF 83 00 00 00 00 00 00 00 00 83"},
      {"StopAll", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return sa.Port()->StopAll(); }, "01 FF 00 00 01 01 01 00 00 00 FF 02"},
      {"HaltFlowCircuit", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.HaltFlowCircuit(); }, "01 FF 00 00 01 00 00 00 00 00 FF 00"},
      {"SetValve", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().SetValve(6, 1); }, "28 FF 28 03 06 01 00 00 00 00 00 59"},
      {"PeltierOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().PeltierOn(); }, "28 FF 28 04 01 00 00 00 00 00 00 54"},
      {"PeltierOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().PeltierOff(); }, "28 FF 28 04 00 00 00 00 00 00 00 53"},
      {"SetAutoStart", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().SetAutoStart(1); }, "28 FF 28 05 01 00 00 00 00 00 00 55"},
      {"accessory StirOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().StirOn(); }, "28 FF 28 07 01 00 00 00 00 00 00 57"},
      {"accessory StirOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().StirOff(); }, "28 FF 28 07 00 00 00 00 00 00 00 56"},
      {"UVLampOn", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().UVLampOn(); }, "28 FF 28 08 01 00 00 00 00 00 00 58"},
      {"UVLampOff", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().UVLampOff(); }, "28 FF 28 08 00 00 00 00 00 00 00 57"},
      {"accessory CheckLink", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().CheckLink(); }, "28 FF 28 1D 00 00 00 00 00 00 00 6C"},
      {"SetFlowRate", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().SetFlowRate(1.0f, 1.0f, 0.0f); }, "28 FF 5A 15 03 E8 27 10 00 00 00 B8"},
      {"SetFlowRate truncated", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().SetFlowRate(0.5799f, 0.57f, 0.43f); }, "28 FF 5A 15 02 43 16 43 10 CC 00 10"},
      {"SendPumpCommand30", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().SendPumpCommand30(0.0f, 0.0f); }, "28 FF 5A 1E 00 00 00 00 00 00 00 9F"},
      {"SendPumpCommand30 fractions", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().SendPumpCommand30(0.25f, 1.0f); }, "28 FF 5A 1E 09 C4 27 10 00 00 00 A3"},
      {"StopPump", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().StopPump(); }, "28 FF 5A 0B 00 00 00 00 00 00 00 8C"},
      {"BeginGradient", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().BeginGradient(5, 0); }, "28 FF 5A 14 01 05 00 00 00 00 00 9B"},
      {"EndGradient", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().EndGradient(5); }, "28 FF 5A 13 05 00 00 00 00 00 00 99"},
      {"StartTwoPumpRun", 1, [](LinkCommands& c, TSAComm32& sa) { (void)c; (void)sa; return c.Accessory().StartTwoPumpRun(); }, "28 FF 32 31 00 00 00 00 00 00 00 8A"},
  };
  // Fractions are cut off after scaling, not rounded, and the rows above hold the senders to that:
  // SetFurnaceHeight(12.34f) sends 123 (00 7B), and SetVolumes sends 0.9999 as 999 (03 E7).
  // SetFlowRate shows the sharpest case: 0.57f lies a little below 0.57, so times 10000 it becomes
  // 5699 (16 43) and not 5700, whereas 0.43f lies a little above and gives 4300 (10 CC). Rounding,
  // or doing the product in float, would change these bytes.
  return cases;
}

}  // namespace

// Frames are checked in two ways. Against a bare pseudo-terminal nothing ever answers, so those
// tests see just what is written and what a sender returns on its own. WriteGradientRow waits for
// a reply between frames, so its full sequence needs the simulator.
class TestCommands : public QObject {
  Q_OBJECT

 private slots:
  // Runs after every data row, also when a failed check has left the test function early, so COM9
  // never stays mapped to a pseudo-terminal that is already closed.
  void cleanup() { SerialPortNames::SetMapping({}); }

  // The column carries an index instead of the SenderCase itself, because QFETCH can only fetch
  // types known to Qt's meta-type system and an int already is one.
  void everySender_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < Cases().size(); ++i) QTest::newRow(Cases()[i].tag) << int(i);
  }
  // Each sender writes exactly its 12 bytes and records what the reply will
  // echo (main unit: the command; accessory: module and command).
  void everySender() {
    // Fetches the position in Cases(), which must be the same table, in the same order, that
    // everySender_data walked.
    QFETCH(int, index);
    const SenderCase& c = Cases()[size_t(index)];
    // A new pair for each row, so bytes left over from one sender cannot be read as the next one's
    // frame. It is declared before the link and therefore outlives it.
    PtyPair pty;
    QVERIFY(pty.Ok());
    // The link is opened by port name, so the name has to lead to this pair's slave side before
    // Open is called.
    SerialPortNames::SetMapping({{QStringLiteral("COM9"), pty.SlavePath()}});
    TVtComm32 link;
    link.SetPortA(QStringLiteral("COM9"));
    QVERIFY(link.Open());
    // An open port alone is not enough for the senders: without this flag they return 4 and write
    // nothing, as refusals checks.
    LinkTestAccess::SetConnected(link, true);
    TSAComm32 accessory(&link);
    Status status;  // the instrument's generation decides the liquid-path marker
    // Set before the sender runs, since the frame is composed during that call. The narrowing is
    // harmless for the table's values 1 to 3.
    status.InstrumentGeneration = static_cast<uint8_t>(c.generation);
    link.SetStatus(&status);

    LinkCommands commands = LinkTestAccess::Commands(link);
    // Nobody answers on the pseudo-terminal, so 0 means that the frame was accepted and written,
    // not that the instrument confirmed it.
    QCOMPARE(c.send(commands, accessory), 0);
    const QByteArray expected = Hex(c.bytes);
    // Guards the table itself: a row with a byte missing or one too many is reported here, before
    // it can look like a fault of the sender.
    QCOMPARE(expected.size(), 12);
    // Read keeps collecting until the line has been quiet for 20 ms, so a second frame or stray
    // bytes after the expected twelve fail the comparison too. Comparing as hex text makes a
    // failure show both frames in readable form.
    QCOMPARE(pty.Read().toHex(' ').toUpper(), expected.toHex(' ').toUpper());
    // The first byte tells the two kinds of frame apart, 01 for the main unit and 28 for the
    // accessory in this table, and with it where the command stands. The casts to uint8_t matter
    // because char may be signed: B1 would otherwise be compared as -79 instead of 177.
    if (uint8_t(expected[0]) == kAccessoryAddress) {
      // In accessory frames byte 2 is shared by several commands: SetValve, PeltierOn and StirOn
      // all have 28 there. Only together with byte 3 is the awaited reply definite; for SetValve
      // the pair is 40 and 3.
      QCOMPARE(LinkTestAccess::Awaited(link).command.load(), int(uint8_t(expected[2])));
      QCOMPARE(LinkTestAccess::Awaited(link).subCommand.load(), int(uint8_t(expected[3])));
    } else {
      // A main-unit reply is matched by the command byte alone, for example 38 (26 hex) after
      // CheckLink, so the sub-command is not looked at here.
      QCOMPARE(LinkTestAccess::Awaited(link).command.load(), int(uint8_t(expected[2])));
    }
    // Locals are destroyed in reverse order, so status goes before the link that was given its
    // address. Closing here ends the use of the port while both still exist.
    link.Close();
  }

  // Not connected: 4 and nothing written; the accessory link without a link
  // object: 1.
  void refusals() {
    // The port is really opened on a working pair, so the refusals below can only come from the
    // missing connected state, not from a port that failed to open.
    PtyPair pty;
    QVERIFY(pty.Ok());
    SerialPortNames::SetMapping({{QStringLiteral("COM9"), pty.SlavePath()}});
    TVtComm32 link;
    link.SetPortA(QStringLiteral("COM9"));
    QVERIFY(link.Open());
    TSAComm32 accessory(&link);
    // The refusal is the same 4 for senders with and without a scaled argument, and for the
    // accessory's single-frame commands reached through LinkCommands.
    QCOMPARE(LinkTestAccess::Commands(link).TakeSample(6), 4);
    QCOMPARE(LinkTestAccess::Commands(link).SetFurnaceHeight(1.0f), 4);
    QCOMPARE(LinkTestAccess::Commands(link).Accessory().SetValve(1, 1), 4);
    // WriteGradientRow reports any failure of the row as 1, so the 4 of the single-frame senders
    // does not show through here.
    QCOMPARE(accessory.WriteGradientRow(0, 60, 1, 1, 0, 0, 1, 0, 0), 1);
    // One read after all the calls is enough: a byte written by any of them would still be waiting
    // in the pseudo-terminal. The 100 ms leave time for it to arrive.
    QVERIFY(pty.Read(100).isEmpty());

    // With no link there is no port to ask, and the row must still end with a plain 1 instead of
    // following the null pointer.
    TSAComm32 orphan(nullptr);
    QCOMPARE(orphan.WriteGradientRow(0, 60, 1, 1, 0, 0, 1, 0, 0), 1);
    link.Close();
  }

  // A row whose first frame gets no reply: only that frame is written, 1.
  void gradientRowStopsAtFirstSilentWait() {
    // The row waits for a reply that never comes. At this scale a second of program time passes in
    // 20 ms, which keeps the test short. It is set before the link exists, so the link lives
    // wholly under the one scale.
    Clock::SetTimeScale(0.02);
    PtyPair pty;
    QVERIFY(pty.Ok());
    SerialPortNames::SetMapping({{QStringLiteral("COM9"), pty.SlavePath()}});
    {
      // The inner block destroys the link and its accessory object before the time scale goes back
      // to 1, so nothing of theirs is still running when the clock changes.
      TVtComm32 link;
      link.SetPortA(QStringLiteral("COM9"));
      QVERIFY(link.Open());
      LinkTestAccess::SetConnected(link, true);
      // The pseudo-terminal stays silent, so only a reply timeout can end the wait inside
      // WriteGradientRow.
      link.StartReplyTimeouts();
      TSAComm32 accessory(&link);
      // The result is 1 although the frame itself went out correctly: a frame without a reply
      // counts as a failed row.
      QCOMPARE(accessory.WriteGradientRow(2, 120, 0.57f, 99.5f, 0, 0, 1.0f, 300, 7), 1);
      // After the module and command bytes 5A 5A come 120 as 00 78, then the two shares times 100:
      // 0.57f gives 56 (00 38), cut off from just under 57, and 99.5f gives 9950 (26 DE). That
      // nothing follows this frame shows that the second one is not sent before the first is
      // answered.
      QCOMPARE(pty.Read().toHex(' ').toUpper(), QByteArray("28 FF 5A 5A 00 78 00 38 26 DE 00 8F"));
      link.Close();
    }
    Clock::SetTimeScale(1.0);
  }

  // Against the simulator: a full row is three frames, each answered; a
  // refused second frame ends the row there.
  void gradientRowAgainstSimulator_data() {
    // An empty rule leaves the simulator answering normally; the other rules name a frame by
    // module and command in decimal, where the frames show hex: 90/91 is 5A 5B, the second frame
    // of a row, and 90/92 is 5A 5C, the third.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("frames");
    QTest::newRow("answered") << QString() << 0 << 3;
    // The second frame is answered, but with status 3 instead of success. The row then stops after
    // two frames, so a reply alone is not enough to go on.
    QTest::newRow("second refused") << QStringLiteral("status 90/91:3") << 1 << 2;
    // All three frames go out here and the result is still 1: the last frame needs its reply as
    // much as the others, and the number of frames written does not tell success from failure.
    QTest::newRow("third silent") << QStringLiteral("silent 90/92") << 1 << 3;
  }
  // Checks the return value and the frames the simulator saw, because the result 1 alone does not
  // say at which frame the row ended.
  void gradientRowAgainstSimulator() {
    QFETCH(QString, rule);
    QFETCH(int, result);
    QFETCH(int, frames);
    // A new fixture for each data row, so a rule set for one row cannot act on the next and the
    // list of received frames belongs to this row alone. The scale of 0.05 shortens the timeout
    // that the silent case has to sit out.
    LinkFixture fx(0.05);
    QVERIFY(fx.Start());
    // The rule has to be in force before the row is started, since the whole exchange takes place
    // inside the one call below.
    if (!rule.isEmpty()) QVERIFY(fx.Sim().Control(rule));
    TSAComm32 accessory(&fx.Link());
    QCOMPARE(accessory.WriteGradientRow(2, 120, 0.57f, 99.5f, 0, 0, 1.0f, 300, 7), result);
    // The nine arguments are spread over the frames. The first has 120, 0.57f and 99.5f; the
    // second has the two zeros and 1.0f times 1000 (03 E8); the third has 300 (01 2C), 7 and,
    // last, the leading argument 2. A row that breaks off early has therefore not yet sent that
    // leading number.
    const QStringList expected = {QStringLiteral("28 FF 5A 5A 00 78 00 38 26 DE 00 8F"),
                                  QStringLiteral("28 FF 5A 5B 00 00 00 00 03 E8 00 C7"),
                                  QStringLiteral("28 FF 5A 5C 01 2C 07 02 00 00 00 13")};
    QStringList received;
    // The simulator's list may lag behind the return of the call, so it is read again on each try
    // until it matches or the time is up. The comparison is with exactly the first `frames`
    // entries: for the refused case the list must be the first two, with no third frame in it.
    QTRY_COMPARE(received = fx.Sim().Received(), expected.mid(0, frames));
  }
};

// No widgets are used, so a QCoreApplication is enough and the tests run without a display. It
// still provides the event loop that QTRY_COMPARE turns while it waits.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_Commands.moc"
