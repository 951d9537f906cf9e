#include "link/TVtComm32.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <climits>

#include "core/Clock.h"

namespace {

constexpr int kKeep = INT_MIN;  // WriteExchangeFrame: leave the value as it is

bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

std::chrono::milliseconds RealMs(int64_t programMs) {
  return std::chrono::milliseconds(std::max<int64_t>(1, Clock::ToRealMs(programMs)));
}

}  // namespace

TVtComm32::TVtComm32(void* /*owner*/) {}

TVtComm32::~TVtComm32() {
  ReplyTimeoutStop = true;
  {
    std::lock_guard lock(waitMutex_);
  }
  waitChanged_.notify_all();
  if (timeoutThread_.joinable()) timeoutThread_.join();
  Connected = false;
  Close();
}

// ---- Frames ----

int TVtComm32::WriteFrame(const std::array<uint8_t, 11>& bytes) {
  return WriteExchangeFrame(bytes, kKeep, kKeep);
}

int TVtComm32::WriteFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                          uint8_t b6, uint8_t b7, uint8_t b8, uint8_t b9, uint8_t b10) {
  return WriteFrame(std::array<uint8_t, 11>{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10});
}

int TVtComm32::WriteExchangeFrame(const std::array<uint8_t, 11>& bytes, int lastCommand,
                                  int lastSubCommand) {
  if (!Connected) return LinkNotConnected;
  if (BeforeSend && !BeforeSend(*this)) return LinkRefused;
  gate_.Claim();
  if (!Connected) {
    gate_.ReleaseIfIdle();
    return LinkNotConnected;
  }
  if (lastCommand != kKeep) LastCommand = lastCommand;
  if (lastSubCommand != kKeep) LastSubCommand = lastSubCommand;
  LinkFrame frame{};
  std::copy(bytes.begin(), bytes.end(), frame.begin());
  frame[11] = FrameChecksum(frame.data());
  {
    std::lock_guard lock(txMutex_);
    txFrame_ = frame;
  }
  AbortRequested = false;
  ReplyStatus = -1;
  if (!WriteBuffer(frame.data(), 12)) {
    gate_.ReleaseIfIdle();
    return LinkFailed;
  }
  return LinkDone;
}

int TVtComm32::SendCommand(int command, const uint8_t* data, int len) {
  std::array<uint8_t, 11> bytes{};
  bytes[0] = RemoteAddress();
  bytes[1] = LocalAddress();
  bytes[2] = static_cast<uint8_t>(command & 0xFF);
  if (len >= 0 && data) std::copy(data, data + std::min(len, 8), bytes.begin() + 3);
  if (len != 8) bytes[10] = 0xFF;
  return WriteExchangeFrame(bytes, command, kKeep);
}

int TVtComm32::SendCommand(int command, std::initializer_list<uint8_t> data, int len) {
  // Bytes the caller did not supply are 0.
  std::array<uint8_t, 8> buffer{};
  std::copy_n(data.begin(), std::min<size_t>(data.size(), buffer.size()), buffer.begin());
  return SendCommand(command, buffer.data(), len);
}

int TVtComm32::Resend() {
  gate_.Claim();
  LinkFrame frame;
  {
    std::lock_guard lock(txMutex_);
    frame = txFrame_;
  }
  AbortRequested = false;
  ReplyStatus = -1;
  if (!WriteBuffer(frame.data(), 12)) {
    gate_.ReleaseIfIdle();
    return LinkFailed;
  }
  return LinkDone;
}

LinkFrame TVtComm32::TxFrame() const {
  std::lock_guard lock(txMutex_);
  return txFrame_;
}

// ---- Waits ----

bool TVtComm32::WaitEnded(int64_t ownDeadline, uint64_t generation) const {
  if (AbortRequested || ReplyStatus.load() >= 0) return true;
  if (replyEventSignalled_ && waitGeneration_ == generation) return true;
  return Clock::TickCount() >= ownDeadline;
}

int TVtComm32::WaitEventLocked(int seconds) {
  ++busy_;
  uint64_t generation;
  const int64_t start = Clock::TickCount();
  {
    std::lock_guard lock(waitMutex_);
    ReplyWaitArmed = false;
    ReplyWaitSeconds = seconds;
    replyEventExists_ = true;
    replyEventSignalled_ = false;
    generation = ++waitGeneration_;
    waitArmedTick_ = start;
    ReplyWaitArmed = true;
  }
  waitChanged_.notify_all();

  // Without the reply-timeout thread the wait ends after its own count of
  // 200-ms slices.
  const int64_t slices = (seconds > 0 ? static_cast<int64_t>(seconds) * 1000 / 200 : 0) + 1;
  const int64_t ownDeadline = start + slices * 200;
  const bool gui = OnGuiThread();
  for (;;) {
    {
      std::unique_lock lock(waitMutex_);
      if (WaitEnded(ownDeadline, generation)) break;
      if (gui) {
        waitChanged_.wait_for(lock, std::chrono::milliseconds(2));
      } else {
        const int64_t left = std::min<int64_t>(ownDeadline - Clock::TickCount(), 200);
        waitChanged_.wait_for(lock, RealMs(left));
      }
      if (WaitEnded(ownDeadline, generation)) break;
    }
    if (gui) QCoreApplication::processEvents();
  }

  {
    std::lock_guard lock(waitMutex_);
    if (waitGeneration_ == generation) {
      ReplyWaitArmed = false;
      replyEventExists_ = false;
      replyEventSignalled_ = false;
    }
  }
  waitChanged_.notify_all();
  --busy_;
  return AbortRequested ? LinkDone : ReplyStatus.load();
}

int TVtComm32::WaitEvent(int seconds) {
  gate_.BeginWait();
  const int result = WaitEventLocked(seconds);
  gate_.EndWait();
  return result;
}

int TVtComm32::WaitReplyRetry(int seconds, int tries) {
  if (!Connected) return LinkNotConnected;
  gate_.BeginWait();
  int result;
  int counted = 0;
  for (;;) {
    if (counted >= tries) {
      result = LinkFailed;
      break;
    }
    const int s = WaitEventLocked(seconds);
    if (tries <= 1) {
      result = s;
      break;
    }
    if (s != StatusBusy && s != LinkNoReply) {
      result = s;
      break;
    }
    Clock::Delay(100);
    // A stop asked for during the pause ends the exchange like one asked
    // for during the wait (the re-send would clear it).
    if (AbortRequested) {
      result = LinkDone;
      break;
    }
    Resend();
    if (s == LinkNoReply) ++counted;
  }
  gate_.EndWait();
  return result;
}

void TVtComm32::Abort() {
  AbortRequested = true;
  {
    std::lock_guard lock(waitMutex_);
    if (replyEventExists_) {
      ReplyWaitArmed = false;
      replyEventSignalled_ = true;
    }
  }
  waitChanged_.notify_all();
  gate_.ReleaseIfIdle();
}

int TVtComm32::StopAll() {
  // An exchange of another thread is ended first so the stop goes out now.
  if (gate_.OwnedByOtherThread()) Abort();
  const int result = SendCommand(0, {0, 1, 1, 1}, 4);
  Abort();
  return result;
}

// ---- Reply-timeout thread ----

void TVtComm32::StartTimeoutThread() {
  if (timeoutThread_.joinable()) return;
  {
    std::lock_guard lock(waitMutex_);
    ReplyWaitSeconds = 0;
    ReplyTimeoutStop = false;
    ReplyWaitArmed = false;
  }
  timeoutThread_ = std::thread([this] { TimeoutThreadProc(); });
}

void TVtComm32::TimeoutThreadProc() {
  // Arming a wait, its end, a reply status and the stop all notify
  // waitChanged_: the thread sleeps until one of them or the deadline.  The
  // limits only bound how long a change nobody announces goes unnoticed.
  constexpr auto kIdleLimit = std::chrono::milliseconds(1000);
  constexpr auto kArmedLimit = std::chrono::milliseconds(20);
  std::unique_lock lock(waitMutex_);
  while (!ReplyTimeoutStop) {
    if (!ReplyWaitArmed) {
      waitChanged_.wait_for(lock, kIdleLimit);
      continue;
    }
    const uint64_t generation = waitGeneration_;
    const int64_t deadline = waitArmedTick_ + static_cast<int64_t>(ReplyWaitSeconds.load()) * 1000;
    for (;;) {
      if (ReplyTimeoutStop || !ReplyWaitArmed || waitGeneration_ != generation || ReplyStatus.load() >= 0) break;
      const int64_t left = deadline - Clock::TickCount();
      if (left <= 0) break;
      waitChanged_.wait_for(lock, std::min<std::chrono::milliseconds>(RealMs(left), kArmedLimit));
    }
    if (ReplyTimeoutStop) break;
    if (waitGeneration_ == generation && replyEventExists_) {
      ReplyWaitArmed = false;
      replyEventSignalled_ = true;
      waitChanged_.notify_all();
    }
  }
}

// ---- Receive side ----

void TVtComm32::SetReplyStatus(int status) {
  ReplyStatus = status;
  {
    std::lock_guard lock(waitMutex_);
  }
  waitChanged_.notify_all();
}

void TVtComm32::SetRxFrame(const LinkFrame& frame) {
  std::lock_guard lock(rxMutex_);
  rxFrame_ = frame;
}

LinkFrame TVtComm32::RxFrame() const {
  std::lock_guard lock(rxMutex_);
  return rxFrame_;
}
