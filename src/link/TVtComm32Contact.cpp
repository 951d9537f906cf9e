// The contact handshake of the link object.
#include "foundation/Clock.h"
#include "foundation/LogCategories.h"
#include "link/TVtComm32.h"

int TVtComm32::Contact() {
  const uint32_t count = ++connectCount_;
  qCDebug(lcLink).noquote() << "contact handshake on" << PortA() << "(connect" << count << ")";
  lineFailed_ = false;
  {
    // A new connection: nothing the instrument owed before is still to come.
    std::lock_guard lock(waitMutex_);
    late_.Clear();
  }
  connected_ = true;
  awaitingFirstFrame_ = 1;
  const int64_t t0 = Clock::TickCount();
  for (;;) {
    if (LinkCommands(*this).CheckLink(2) == LinkDone && WaitEvent(2) == LinkDone) break;
    if (static_cast<uint64_t>(Clock::TickCount() - t0) > contactTime_.load()) break;
    // Any good frame from the instrument counts as contact.
    Clock::Delay(5);
    if (awaitingFirstFrame_ != 1) break;
  }
  if (awaitingFirstFrame_ != 0) {
    connected_ = false;
    qCDebug(lcLink) << "no contact with the instrument";
    return 1;
  }
  return 0;
}
