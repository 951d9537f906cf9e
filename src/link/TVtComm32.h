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
  // Link check (command 38) with time byte `t`.
  int CheckLink(int t);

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
