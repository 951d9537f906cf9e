#pragma once
// The speciation accessory's commands.  The accessory (address 40) shares
// the instrument line: its frames are written through the link object and
// its replies come back through the receive thread, matched by module and
// command; callers send them inside the link's Exchange, through the
// instrument's accessory object (Instrument::Accessory).
//
// Accessory frame: 40, 255, module, command, data bytes d0-d6, checksum.
// Data bytes not supplied are 0 (no filler, no time byte).  Modules: 40
// (valves, cooling, stirring, UV lamp, link test), 90 (pump and gradient
// program), 50 (two-pump run).
//
// Every sender returns the link's result code (0 written, 1 write failed or
// no link object, 4 not connected, 5 refused).
#include <cstdint>
#include <initializer_list>

class TVtComm32;

class TSAComm32 {
 public:
  explicit TSAComm32(TVtComm32* port);
  ~TSAComm32() = default;
  TSAComm32(const TSAComm32&) = delete;
  TSAComm32& operator=(const TSAComm32&) = delete;

  TVtComm32* Port() const { return port_; }

  // Writes bytes 0-10 of a frame through the link; 1 without a link object.
  int WriteFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6,
                 uint8_t b7, uint8_t b8, uint8_t b9, uint8_t b10);
  // Builds and writes one frame with the first `len` (at most 7) data bytes.
  int SendCommand(int module, int command, const uint8_t* data, int len);
  int SendCommand(int module, int command, std::initializer_list<uint8_t> data, int len);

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
  // One row of the gradient program: three frames (commands 90, 91, 92),
  // each followed by a 3-s reply wait; 1 at the first send or wait that does
  // not give 0, else 0.
  int WriteGradientRow(int row, int seconds, float a1, float a2, float a3, float a4, float flow,
                       int wordValue, int byteValue);
  int EndGradient(int rows);  // 19

  // Module 50.
  int StartTwoPumpRun();  // 49

 private:
  TVtComm32* port_;
  uint8_t destination_ = 40;
  uint8_t source_ = 255;
};
