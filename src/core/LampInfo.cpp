/*
 * Moves the lamp texts between QString and fixed-width fields, converting in a local buffer so
 * that the lock covers only the byte copy.
 */
#include "core/LampInfo.h"

#include <cstring>

#include "foundation/TextCodec.h"

namespace {

void WriteText(std::mutex& lock, char* field, const QString& text) {
  char buffer[LAMP_INFO::kTextWidth];
  TextCodec::WriteField(buffer, LAMP_INFO::kTextWidth, text);
  std::lock_guard guard(lock);
  std::memcpy(field, buffer, sizeof buffer);
}

// The copy under the lock cannot mix two writes of one text. Number and date are read by separate
// calls, so a pair may come from different updates.
QString ReadText(std::mutex& lock, const char* field) {
  char buffer[LAMP_INFO::kTextWidth];
  {
    std::lock_guard guard(lock);
    std::memcpy(buffer, field, sizeof buffer);
  }
  return TextCodec::ReadField(buffer, LAMP_INFO::kTextWidth);
}

}  // namespace

void LAMP_INFO::SetLampNo(const QString& text) { WriteText(lock_, LampNo, text); }
QString LAMP_INFO::GetLampNo() const { return ReadText(lock_, LampNo); }
void LAMP_INFO::SetProductionDate(const QString& text) { WriteText(lock_, ProductionDate, text); }
QString LAMP_INFO::GetProductionDate() const { return ReadText(lock_, ProductionDate); }

QString GetCharArray(const char* chars, int width) {
  if (!chars || width <= 0) return QString();
  return TextCodec::ReadField(chars, width);
}

QString GetLampDate(const LAMP_INFO& info) { return info.GetProductionDate(); }
