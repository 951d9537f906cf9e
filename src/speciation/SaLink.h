#pragma once
// Helpers shared by the speciation dialogs: the window-system colour values
// of the channel settings.  The dialogs talk to the accessory through the
// instrument's link (TVtComm32::Exchange with LinkCommands::Accessory).
#include <QColor>
#include <cstdint>
#include <functional>

#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"

namespace sa {

// 0x00BBGGRR colour values of the settings and Qt colours.
inline QColor ColorOfSetting(int32_t value) {
  const uint32_t c = static_cast<uint32_t>(value);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline int32_t SettingOfColor(const QColor& color) {
  return static_cast<int32_t>(uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16));
}

}  // namespace sa
