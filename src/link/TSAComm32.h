#pragma once
// The speciation accessory's link (Instrument::Accessory): what takes more
// than one exchange with the accessory.  Its single commands are senders of
// AccessoryCommands, which an exchange hands out (LinkCommands::Accessory).

class TVtComm32;

class TSAComm32 {
 public:
  explicit TSAComm32(TVtComm32* port);
  ~TSAComm32() = default;
  TSAComm32(const TSAComm32&) = delete;
  TSAComm32& operator=(const TSAComm32&) = delete;

  TVtComm32* Port() const { return port_; }

  // One row of the gradient program: three frames (commands 90, 91, 92),
  // each followed by a 3-s reply wait; 1 at the first send or wait that does
  // not give 0, else 0.
  int WriteGradientRow(int row, int seconds, float a1, float a2, float a3, float a4, float flow,
                       int wordValue, int byteValue);

 private:
  TVtComm32* port_;
};
