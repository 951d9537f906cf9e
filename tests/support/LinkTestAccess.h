#pragma once
// The link's raw senders and its two-step waits, for the tests of the link
// and of the simulator: a test writes one frame outside an exchange and
// waits for its reply itself, or writes bytes the program never writes.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "link/TVtComm32.h"

struct LinkTestAccess {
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
  static bool Connected(const TVtComm32& link) { return link.connected_.load(); }
  static bool AbortRequested(const TVtComm32& link) { return link.abortRequested_.load(); }
  static void SetAbortRequested(TVtComm32& link, bool v) { link.abortRequested_ = v; }
};
