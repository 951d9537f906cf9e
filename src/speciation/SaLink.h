#pragma once
// Helpers shared by the speciation dialogs: exchanges on the instrument's
// link and the window-system colour values of the channel settings.  The
// accessory's commands (LinkCommands::Accessory) go out inside these
// exchanges.
#include <QColor>
#include <cstdint>
#include <functional>

#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"

namespace sa {

using Send = std::function<int(LinkCommands&)>;

// Sends with `send` on the link of `instrument` and waits up to `seconds`
// for the reply; true when the instrument confirmed it.
inline bool Exchange(Instrument& instrument, const Send& send, int seconds) {
  return instrument.Link().Exchange(send, seconds).Done();
}

// The same, tried a second time `pauseMs` after a failure.
inline bool ExchangeTwice(Instrument& instrument, const Send& send, int seconds, int pauseMs) {
  if (Exchange(instrument, send, seconds)) return true;
  Clock::Delay(pauseMs);
  return Exchange(instrument, send, seconds);
}

// Writes with `send` on the link of `instrument`; no reply is awaited.
inline void SendOnly(Instrument& instrument, const Send& send) { instrument.Link().SendOnly(send); }

// 0x00BBGGRR colour values of the settings and Qt colours.
inline QColor ColorOfSetting(int32_t value) {
  const uint32_t c = static_cast<uint32_t>(value);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline int32_t SettingOfColor(const QColor& color) {
  return static_cast<int32_t>(uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16));
}

}  // namespace sa
