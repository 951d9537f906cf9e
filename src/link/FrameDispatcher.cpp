/*
 * Routes each received frame by its source byte to the handler registered for it. The constructor
 * fills in the handlers through RegisterReplyParsers; Dispatch then passes the frame to the link,
 * runs the parser, offers a reply to the waiting sender and lastly calls the observers.
 */
#include "link/FrameDispatcher.h"

#include "core/LiveAcquisition.h"
#include "core/Measurement.h"
#include "link/TVtComm32.h"

FrameDispatcher::FrameDispatcher(Method& method, Measurement& measurement, Status& status,
                                 std::atomic<bool>& linkMonitoring) {
  RegisterReplyParsers(*this, method, measurement, measurement.Live().Writer(), status, linkMonitoring);
}

void FrameDispatcher::SetMainReplyHandler(int command, Handler handler) {
  main_[command & 0xFF] = std::move(handler);
}

void FrameDispatcher::SetAccessoryReplyHandler(Handler handler) { accessory_ = std::move(handler); }

void FrameDispatcher::SetStreamHandler(int kind, Handler handler) {
  stream_[kind & 0xFF] = std::move(handler);
}

void FrameDispatcher::AddObserver(Handler observer) { observers_.push_back(std::move(observer)); }

void FrameDispatcher::Dispatch(TVtComm32& link, const LinkFrame& f) const {
  link.SetRxFrame(f);
  switch (f[1]) {
    case kMainUnitAddress: {
      const uint8_t status = f[3];
      // A reply with another status skips its parser but is still offered below, with that status.
      if ((status == 0 || status == StatusNotAvailable) && main_[f[2]]) main_[f[2]](f);
      // Published after the parser ran; only a reply to the last command
      // written ends a wait.
      link.OfferReply(kMainUnitAddress, 0, f[2], status);
      break;
    }
    case kAccessoryAddress: {
      const uint8_t status = f[4];
      if (status == 0 && accessory_) accessory_(f);
      link.OfferReply(kAccessoryAddress, f[2], f[3], status);
      break;
    }
    case kStreamSource:
      if (stream_[f[2]]) stream_[f[2]](f);
      break;
    default:
      break;
  }
  // Runs after the reply was offered, so a woken sender may go on before the observers have seen
  // its frame.
  for (const auto& observer : observers_) observer(f);
}
