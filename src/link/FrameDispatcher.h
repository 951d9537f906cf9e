#pragma once
// Hands every good frame from the instrument to its handler.
//
// Main-unit replies (source 1) and accessory replies (source 40) are first
// matched against the last command sent: a reply that echoes it carries the
// status for the waiting sender.  Replies with status 0 (and, from the main
// unit, 18) go to the parser registered for their command; the matched
// status is published after the parser ran, so a sender that wakes up on it
// finds the reply's data in place.  Unsolicited data (source 170) goes to
// the handler of its kind.  Observers see every frame afterwards.
//
// Runs on the receive thread.  Register handlers before the receive thread
// starts (or while it is stopped).
#include <atomic>
#include <functional>
#include <vector>

#include "core/Status.h"
#include "link/CommandCodes.h"
#include "link/LinkFrame.h"

class LiveWriter;
class Measurement;
class Method;

class TVtComm32;

class FrameDispatcher {
 public:
  using Handler = std::function<void(const LinkFrame&)>;

  // With the reply parsers of the link registered, writing into `status`,
  // `method` (the instrument's numbers), `measurement` (the live points)
  // and `linkMonitoring` (an answered link check).
  FrameDispatcher(Method& method, Measurement& measurement, Status& status, std::atomic<bool>& linkMonitoring);

  // Parser of the main-unit reply to `command` (byte 2 of the reply; status
  // in byte 3, data from byte 4).
  void SetMainReplyHandler(int command, Handler handler);
  void SetMainReplyHandler(MainCommand command, Handler handler) {
    SetMainReplyHandler(int(Code(command)), std::move(handler));
  }
  // Parser of the accessory replies (byte 2 module, byte 3 command echo,
  // byte 4 status, data from byte 5); called for replies with status 0.
  void SetAccessoryReplyHandler(Handler handler);
  // Handler of unsolicited data of `kind` (byte 2).
  void SetStreamHandler(int kind, Handler handler);
  void SetStreamHandler(StreamKind kind, Handler handler) { SetStreamHandler(int(Code(kind)), std::move(handler)); }
  // Called for every good frame after it was handled.
  void AddObserver(Handler observer);

  void Dispatch(TVtComm32& link, const LinkFrame& frame) const;

 private:
  Handler main_[256];
  Handler accessory_;
  Handler stream_[256];
  std::vector<Handler> observers_;
};

// Registers the reply parsers of the link (ReplyParsers.cpp), writing into
// `status`, `method`, `measurement` and `linkMonitoring`, and the live
// points through `writer` (the measurement's).
void RegisterReplyParsers(FrameDispatcher& dispatcher, Method& method, Measurement& measurement, LiveWriter& writer,
                          Status& status, std::atomic<bool>& linkMonitoring);
