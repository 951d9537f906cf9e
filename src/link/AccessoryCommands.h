#pragma once
// The speciation accessory's commands, a sender each.  The accessory
// (address 40) shares the instrument line: its frames go out through the
// link, inside an exchange, and its replies come back through the receive
// thread, matched by module and command.  Only an exchange hands the
// senders out (LinkCommands::Accessory):
//
//   link.Exchange([](LinkCommands& c) { return c.Accessory().PeltierOn(); }, {.seconds = 3});
//
// Accessory frame: 40, 255, module, command, data bytes d0-d6, checksum.
// Data bytes not supplied are 0 (no filler, no time byte).  Modules: 40
// (valves, cooling, stirring, UV lamp, link test), 90 (pump and gradient
// program), 50 (two-pump run).
//
// Every sender returns the link's result code (0 written, 1 write failed,
// 4 not connected, 5 refused).
#include <cstdint>
#include <initializer_list>

class TVtComm32;

class AccessoryCommands {
 public:
  // Module 40.
  int SetValve(int valve, int state);  // 3
  int PeltierOn();                     // 4
  int PeltierOff();
  int SetAutoStart(int value);  // 5
  int StirOn();                 // 7
  int StirOff();
  int UVLampOn();  // 8
  int UVLampOff();
  int CheckLink();  // 29

  // Module 90: pump and gradient program.
  // Flow in mL/min (x 1000), fractions x 100 x 100.
  int SetFlowRate(float flow, float fractionA, float fractionB);  // 21
  int SendPumpCommand30(float a, float b);                        // 30, x 100 x 100
  int StopPump();                                                 // 11
  int BeginGradient(int rows, int b);                             // 20
  int EndGradient(int rows);                                      // 19

  // Module 50.
  int StartTwoPumpRun();  // 49

 private:
  friend class LinkCommands;
  friend class TSAComm32;  // the gradient rows
  friend struct LinkTestAccess;
  explicit AccessoryCommands(TVtComm32& link) : link_(link) {}
  // Builds and writes one frame with the first `len` (at most 7) data bytes.
  int SendCommand(int module, int command, const uint8_t* data, int len);
  int SendCommand(int module, int command, std::initializer_list<uint8_t> data, int len);

  TVtComm32& link_;
};
