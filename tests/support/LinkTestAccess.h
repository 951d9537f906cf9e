#pragma once
// The link's raw senders, its two-step waits and its reply bookkeeping, for
// the tests: a test writes one frame outside an exchange and waits for its
// reply itself, writes bytes the program never writes, looks at what the
// link awaits, or refuses chosen commands.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"

struct LinkTestAccess {
  // The Status as the receive thread writes it: a test stands for a reply.
  static ::Status& WritableStatus(Instrument& instrument) { return instrument.WritableStatus(); }
  // The read-back values plain: what a frame wrote, or set to stand for one
  // (a value stood for this way is fresh only with a frame counted too,
  // Status::ReadbackFramesReceived).
  static std::atomic<uint16_t>& LampCurrentReadback(::Status& s, int i) { return s.Readbacks.lampCurrent_[i]; }
  static std::atomic<uint16_t>& HighVoltageReadback(::Status& s) { return s.Readbacks.highVoltage_; }
  static std::atomic<uint16_t>& AtomizerTemperature(::Status& s) { return s.Readbacks.atomizerTemperature_; }
  static std::atomic<uint16_t>& GasFlowReadback(::Status& s, int i) { return s.Readbacks.gasFlow_[i]; }
  static uint16_t LampCurrentReadback(const ::Status& s, int i) { return s.Readbacks.lampCurrent_[i].load(); }
  static uint16_t HighVoltageReadback(const ::Status& s) { return s.Readbacks.highVoltage_.load(); }
  static uint16_t AtomizerTemperature(const ::Status& s) { return s.Readbacks.atomizerTemperature_.load(); }
  static uint16_t GasFlowReadback(const ::Status& s, int i) { return s.Readbacks.gasFlow_[i].load(); }
  static LinkCommands Commands(TVtComm32& link) { return LinkCommands(link); }
  static int WaitEvent(TVtComm32& link, int seconds) { return link.WaitEvent(seconds); }
  static int WaitReply(TVtComm32& link, int seconds) { return link.WaitReply(seconds); }
  static int WaitReplyRetry(TVtComm32& link, int seconds, int tries) { return link.WaitReplyRetry(seconds, tries); }
  static int SendCommand(TVtComm32& link, int command, std::initializer_list<uint8_t> data, int len) {
    return link.SendCommand(command, data, len);
  }
  static int SendCommand(LinkCommands& commands, int command, std::initializer_list<uint8_t> data, int len) {
    return commands.link_.SendCommand(command, data, len);
  }
  static int SendCommand(TVtComm32& link, int command, const uint8_t* data, int len) {
    return link.SendCommand(command, data, len);
  }
  static int AccessorySend(TVtComm32& link, int module, int command, std::initializer_list<uint8_t> data, int len) {
    return AccessoryCommands(link).SendCommand(module, command, data, len);
  }
  static int WriteFrame(TVtComm32& link, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                        uint8_t b6, uint8_t b7, uint8_t b8, uint8_t b9, uint8_t b10) {
    return link.WriteFrame(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10);
  }
  static int WriteFrame(TVtComm32& link, const std::array<uint8_t, 11>& bytes) { return link.WriteFrame(bytes); }
  static int Resend(TVtComm32& link) { return link.Resend(); }
  // The line marked up or down as the connect routines and the watchdog do.
  static void SetConnected(TVtComm32& link, bool up) { link.connected_ = up; }
  // Replies still owed to exchanges that have ended.
  static int RepliesOwed(TVtComm32& link) {
    std::lock_guard lock(link.waitMutex_);
    return link.late_.Owed(Clock::TickCount(), std::chrono::steady_clock::now());
  }
  static bool Connected(const TVtComm32& link) { return link.connected_.load(); }
  static bool AbortRequested(const TVtComm32& link) { return link.abortRequested_.load(); }
  static void SetAbortRequested(TVtComm32& link, bool v) { link.abortRequested_ = v; }
  // What the reply to the last frame written must echo (address, command,
  // subCommand) and its status once it came: read to see what a sender
  // recorded, set to stand for a frame written.
  static auto& Awaited(TVtComm32& link) { return link.awaited_; }
  // The contact handshake's wait for a first good frame (1 waiting).
  static auto& AwaitingFirstFrame(TVtComm32& link) { return link.awaitingFirstFrame_; }
  // Refuses the frames whose command byte `check` says false to, as if
  // they could not be sent (an empty check lets every frame go).
  static void BeforeSend(TVtComm32& link, std::function<bool(int command)> check) {
    link.beforeSend_ = std::move(check);
  }
  // The running reply wait counts as begun `ms` of program time earlier
  // (a long wait without waiting it out; its end stays where it was).
  static void BackdateWait(TVtComm32& link, int64_t ms) { link.waitSinceTick_ -= ms; }
  // The receive thread's flags: the loop ended, and the watchdog watching
  // the line (read to see its state, set to stand for an answered check).
  static const std::atomic<bool>& ExecuteDone(const TCommThread& thread) { return thread.executeDone_; }
  static std::atomic<bool>& LinkMonitoring(TCommThread& thread) { return thread.linkMonitoring_; }
};
