#pragma once
// The serial port under the instrument link.
//
// A raw termios port (8 data bits, no parity, one stop bit by default) with
// the small set of operations the link uses.  The line settings are kept and
// applied when the port is opened.  Any thread may write; one thread (the
// receive thread) reads.  Opening and closing exclude reads and writes, so a
// reader never touches a descriptor that was closed under it.
//
// Port names are the logical names "COM1" ... "COM256"; SerialPortNames.h
// turns them into device paths.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>

class TvwComm32 {
 public:
  // Parity codes of SetParity.
  enum { NoParity = 0, OddParity = 1, EvenParity = 2 };
  // Stop-bit codes of SetStopBits.
  enum { OneStopBit = 0, OneAndHalfStopBits = 1, TwoStopBits = 2 };

  TvwComm32();
  virtual ~TvwComm32();
  TvwComm32(const TvwComm32&) = delete;
  TvwComm32& operator=(const TvwComm32&) = delete;

  // Line settings; they take effect at the next Open.
  void SetBaudRate(int baud);
  void SetByteSize(int bits);
  void SetStopBits(int code);
  void SetParity(int code);
  int BaudRate() const { return baud_; }
  int ByteSize() const { return byteSize_; }
  int StopBits() const { return stopBits_; }
  int Parity() const { return parity_; }

  // Logical port name ("COM1").  The device path is looked up at Open.
  void SetPortA(const QString& name);
  QString PortA() const;
  // The device path the port was last opened on (empty when never opened).
  QString DevicePath() const;

  // true opens the port (when it is not open yet), false closes it.
  void SetActive(bool active);
  bool Active() const { return fd_.load() >= 0; }

  // Opens the named port with the line settings; true when it is open.
  bool Open();
  // Arms reception after Open (reading needs nothing more here).
  void SetWaitComm();
  void Close();

  // Writes `n` bytes whole; non-zero when all were written.  Safe from any
  // thread; concurrent writes never interleave.
  int WriteBuffer(const void* buffer, int n);
  // With bit 0 of `mask`: the number of received bytes waiting (0 when none
  // or when the port is closed).
  int CheckCommEvent(int mask);
  // Reads at most `n` waiting bytes without blocking; the number read, 0 or
  // less when none.
  int ReadBuffer(void* buffer, int n);

  // Waits at most `realMs` wall-clock milliseconds for received bytes; true
  // when some are waiting.  Returns false at once when the port is closed,
  // and early when WakeInputWait is called.
  bool WaitForInput(int realMs);
  // Sleeps at most `realMs` wall-clock milliseconds without looking at the
  // port (the reader has nothing to do while the link is down); returns
  // early when WakeInputWait is called or bytes are written.
  void WaitForWake(int realMs);
  // Ends a running WaitForInput or WaitForWake at once (or the next one,
  // when none is running).  Safe from any thread.
  void WakeInputWait();
  // The reader's rest between reads: sleeps at most `realMs` wall-clock
  // milliseconds without looking at the port, the received bytes waiting
  // there meanwhile.  `mayRest` is asked once the reader counts as resting:
  // a thread that makes it false and then calls WakeReaderIfResting (a
  // write does so itself) either is seen by it or ends the rest at once.
  // Ends early like WaitForWake.  True when it rested (`mayRest` said yes);
  // without a wake-up counter (see wakeFd_) it never rests.
  bool Rest(int realMs, const std::function<bool()>& mayRest);
  // Ends the reader's rest (or idle wait) when it is in one.  Safe from any
  // thread.
  void WakeReaderIfResting();

 private:
  struct ExclusiveUse;
  bool ApplyLineSettings(int fd) const;

  std::atomic<int> baud_{38400};
  std::atomic<int> byteSize_{8};
  std::atomic<int> stopBits_{OneStopBit};
  std::atomic<int> parity_{NoParity};

  mutable std::mutex nameMutex_;
  QString portName_;
  QString devicePath_;

  // Shared for reads and writes, exclusive for open and close.
  mutable std::shared_mutex fdMutex_;
  std::mutex writeMutex_;
  std::atomic<int> fd_{-1};
  // Wakes the reader's waits (an eventfd; -1 when none could be made: the
  // waits then simply run to their time limit).
  int wakeFd_ = -1;
  // Open and Close waiting for the reader to leave its wait.
  std::atomic<int> exclusiveWaiting_{0};
  // The reader sleeps in WaitForWake or Rest: a write wakes it.
  std::atomic<bool> readerIdle_{false};
};
