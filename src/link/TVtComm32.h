#pragma once
// The link object: builds and writes frames to the instrument, keeps the
// last frame for re-sending and waits for the instrument's reply.
//
// There is one link object in the program (`Comm`).  Senders return a
// result code at once; the caller then waits with WaitReply or
// WaitReplyRetry.  The receive thread (TCommThread) reads the replies and
// stores their status with SetReplyStatus.
//
// Result codes:
//   0  frame written; reply with status 0; or the wait was ended by Abort
//   1  the port refused the write; no reply after all tries
//   4  not connected: nothing was written or waited for
//   5  the pre-send check refused the frame
//  -1  no reply within a single-try wait
//   other: the instrument's status byte (1 busy, 18 item not available,
//          255 the auto sampler must be initialised, ...)
//
// Threads: any thread may send and wait.  One exchange (write to the end of
// its wait) runs at a time; see ExchangeGate.  A wait on the GUI thread
// keeps the event loop running, so handlers may run inside it.  Threads of
// this object (the reply-timeout thread) are joined by the destructor; the
// receive thread must have been stopped before the object is destroyed.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "link/ExchangeGate.h"
#include "link/LinkFrame.h"
#include "platform/TvwComm32.h"

enum LinkResult : int {
  LinkDone = 0,
  LinkFailed = 1,
  LinkNotConnected = 4,
  LinkRefused = 5,
  LinkNoReply = -1,
};

enum InstrumentStatusCode : int {
  StatusBusy = 1,
  StatusNotAvailable = 18,
  StatusSamplerNeedsInit = 255,
};

class TVtComm32 : public TvwComm32 {
 public:
  explicit TVtComm32(void* owner = nullptr);
  ~TVtComm32() override;

  // ---- Published state ----
  std::atomic<bool> Connected{false};
  std::atomic<bool> AbortRequested{false};
  std::atomic<bool> ProcMsgInWait{false};  // kept for the start-up; waits always pump events
  std::atomic<uint32_t> ContactTime{0};    // ms the contact handshake tries
  std::atomic<uint8_t> AwaitingFirstFrame{0};
  std::atomic<int32_t> LastCommand{0};
  std::atomic<int32_t> LastSubCommand{0};
  std::atomic<int32_t> ReplyStatus{-1};
  uint8_t RemoteAddress() const { return kMainUnitAddress; }
  uint8_t LocalAddress() const { return kWorkstationAddress; }
  // True while a reply wait runs.
  bool Busy() const { return busy_.load() > 0; }

  // Pre-send check; empty in this program.  Returning false refuses the frame.
  std::function<bool(TVtComm32&)> BeforeSend;

  // ---- Frames ----
  // Writes a frame from its bytes 0 to 10 (the checksum is added).
  int WriteFrame(const std::array<uint8_t, 11>& bytes);
  int WriteFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                 uint8_t b6, uint8_t b7, uint8_t b8, uint8_t b9, uint8_t b10);
  // Writes a frame and, once the link is this thread's, records what its
  // reply will echo (main unit: the command; accessory: the module and the
  // command).  The accessory link writes through this.
  int WriteExchangeFrame(const std::array<uint8_t, 11>& bytes, int lastCommand, int lastSubCommand);
  // Main-unit frame: `len` data bytes (at most 8) from `data`, the others 0;
  // data byte 7 is 0xFF unless len is 8.
  int SendCommand(int command, const uint8_t* data, int len);
  int SendCommand(int command, std::initializer_list<uint8_t> data, int len);
  // Writes the last frame again.
  int Resend();
  // Copy of the last frame written.
  LinkFrame TxFrame() const;

  // ---- Waits ----
  // One reply wait of at most `seconds`; the reply status, -1 without reply,
  // 0 when ended by Abort.
  int WaitEvent(int seconds);
  int WaitReply(int seconds) { return WaitReplyRetry(seconds, 1); }
  // Waits with re-sends: busy (1) re-sends without counting, no reply
  // re-sends and counts; 1 after `tries` counted tries.
  int WaitReplyRetry(int seconds, int tries);
  // Ends the running wait (it returns 0).
  void Abort();
  // The stop command followed by Abort; the result of the send.
  int StopAll();

  // Contact handshake: link checks until the instrument answers or
  // ContactTime ms have passed; any good frame counts.  0 when it answered,
  // 1 when not (Connected is then false).
  int Contact();

  // Starts the reply-timeout thread (once; later calls do nothing).
  void StartTimeoutThread();
  bool TimeoutThreadRunning() const { return timeoutThread_.joinable(); }

  // ---- Receive side (called by the receive thread) ----
  void SetReplyStatus(int status);
  void SetRxFrame(const LinkFrame& frame);
  LinkFrame RxFrame() const;

  // ---- Exchange ownership ----
  // Keeps the link for the calling thread across several exchanges.
  class ExchangeHold {
   public:
    explicit ExchangeHold(TVtComm32& link) : link_(link) { link_.gate_.Hold(); }
    ~ExchangeHold() { link_.gate_.Unhold(); }
    ExchangeHold(const ExchangeHold&) = delete;
    ExchangeHold& operator=(const ExchangeHold&) = delete;

   private:
    TVtComm32& link_;
  };

  // ---- Senders (one per instrument command) ----
  // Arguments are sent as their low byte ("byte") or as 16 bits high byte
  // first; fractional values are scaled and truncated toward zero.  `t` is
  // the time byte: the seconds the instrument may take.  Senders marked G
  // put the generation-3 marker 0x55 into data byte 5.
  // Link, identity and state queries.
  int CheckLink(int t);                // 38
  int ReadSerialNumber(int t);         // 39
  int ReadVersion(int t);              // 40
  int ReadAnalogVoltages(int t);       // 35
  int ReadDigitalVoltages(int t);      // 36
  int TestDacAdc(int t);               // 37
  int ReadTemperatureHumidity(int t);  // 41
  int ReadHeaterState(int t);          // 45
  int ReadInjectorLevels(int t);       // 82
  int ReadStirrerState(int t);         // 147
  int CheckFlowPath(int t);            // 148
  int ReadFurnaceHeight(int t);        // 149
  int ReadBottlePressure(int t);       // 150
  int ReadLiquidLevels(int t);         // 151
  // Lamps and optical path.
  int SetLampCurrents(int a1, int a2, int b1, int b2, int c1, int c2);  // 2, mA
  int LampsOn();                                                      // 19
  int LampsOff();
  int ReadLampInfo(int channel, int item);                            // 34
  int WriteLampInfo(int channel, int item, int p1, int p2, int p3);   // 8
  int MoveReferenceLightMotor(int channel, int direction, int steps, int t);  // 177
  int SelectSampleLight();                                            // 178
  int SelectReferenceLight();
  int InitOpticalPath(int t);                                         // 179
  // Atomizer, gas and high voltage.
  int SetGasFlows(int carrier, int shield);                            // 1, mL/min
  int SetFurnaceAndHighVoltage(int brightness, int temperature, int voltage);  // 3
  int SetBrightness(int brightness, int b, int c);                     // 23
  int WriteGasCalibration(int gas, int zero, int terminal);            // 12
  int IgniteOn();                                                      // 17
  int IgniteOff();
  int HeaterOn();                                                      // 18
  int HeaterOff();
  int SetFurnaceHeight(float height);                                  // 104, mm
  int AdjustFurnaceHeight(int t);                                      // 124
  int SetFurnaceZeroOffset(int offset, int b);                         // 105
  // Auto sampler and injector.
  int InitAutoSampler(int t);                                          // 65
  int ResetNeedle();                                                   // 83
  int SetVialPosition(int a, int position, int c, int d);              // 49
  int MoveNeedleToCarrier(int position, int t);                        // 66
  int MoveNeedle(int area, int position, int mode1, int mode2, int t); // 68
  int JogAutoSampler(int axis, int direction, int steps, int t);       // 69
  int ResetInjector(int a, int b, int c, int t);                       // 70
  int SetSamplerOffset(int a, int b, int c, int d, int e, int f);      // 51
  int OpenInjectorValve(int a, int b, double x, double y);             // 50
  // Liquid path.
  int SetMotorSpeed(int motor, int speed, int direction);              // 97
  int SetVolumes(int mode, double first, double second, double third); // 99, mL
  int SetValveTimes(int valve, int phase, double start, double stop);  // 102
  int SetWashVolume(int volume);                                       // 103, 100 uL
  int SetSamplingMode(int a, int b, int c);                            // 106
  int StirOn();                                                        // 113
  int StirOff();
  int CoolingOn();                                                     // 114
  int CoolingOff();
  int PowerOnWash(int t);                                              // 115 G
  int TakeFirstCarrier(int t);                                         // 116 G
  int TakeSample(int t);                                               // 117 G
  int TakeSecondCarrier(int t);                                        // 118 G
  int PushSample(int t);                                               // 119 G
  int MeasurementWash(int t);                                          // 120 G
  int PowerOffWash(int t);                                             // 121 G
  int InitMotor(int mechanism, int t);                                 // 122
  int FlowExhaust(int a, int t);                                       // 123 G
  int AdjustMotorSteps(int motor, int direction, int steps, int t);    // 125
  int SwitchValve(int valve, int state);                               // 127
  int FirstFlowTestWash(int t);                                        // 130
  int SecondFlowTestWash(int t);                                       // 131
  // Stop of the flow circuit board only (command 0); StopAll above stops all.
  int HaltFlowCircuit();

 private:
  int WaitEventLocked(int seconds);
  bool WaitEnded(int64_t ownDeadline, uint64_t generation) const;
  void TimeoutThreadProc();

  ExchangeGate gate_;
  std::atomic<int> busy_{0};

  mutable std::mutex txMutex_;
  LinkFrame txFrame_{};
  mutable std::mutex rxMutex_;
  LinkFrame rxFrame_{};

  // The running wait and the reply-timeout thread share these.
  mutable std::mutex waitMutex_;
  std::condition_variable waitChanged_;
  bool replyEventExists_ = false;    // a wait runs (the event exists)
  bool replyEventSignalled_ = false;
  uint64_t waitGeneration_ = 0;
  int64_t waitArmedTick_ = 0;
  std::atomic<bool> ReplyWaitArmed{false};
  std::atomic<int32_t> ReplyWaitSeconds{0};
  std::atomic<bool> ReplyTimeoutStop{false};
  std::thread timeoutThread_;
};
