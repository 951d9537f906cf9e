#pragma once
// Helpers shared by the speciation dialogs: exchanges on the program's link
// and the window-system colour values of the channel settings.
#include <QColor>
#include <cstdint>
#include <functional>

#include "core/Globals.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TSAComm32.h"
#include "link/TVtComm32.h"

namespace sa {

using Send = std::function<int(LinkCommands&)>;

// Sends with `send` and waits up to `seconds` for the reply; true when the
// instrument confirmed it.
inline bool Exchange(const Send& send, int seconds) { return Comm && Comm->Exchange(send, seconds).Done(); }

// The same, tried a second time `pauseMs` after a failure.
inline bool ExchangeTwice(const Send& send, int seconds, int pauseMs) {
  if (Exchange(send, seconds)) return true;
  Clock::Delay(pauseMs);
  return Exchange(send, seconds);
}

// The accessory on the program's link (null exactly when there is no
// link): its commands go out inside the link's exchanges above.
inline TSAComm32* Accessory() { return AccessoryOf(nullptr); }

// Writes with `send`; no reply is awaited.
inline void SendOnly(const Send& send) {
  if (Comm) Comm->SendOnly(send);
}

// 0x00BBGGRR colour values of the settings and Qt colours.
inline QColor ColorOfSetting(int32_t value) {
  const uint32_t c = static_cast<uint32_t>(value);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline int32_t SettingOfColor(const QColor& color) {
  return static_cast<int32_t>(uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16));
}

}  // namespace sa
