#include "NameIdMap.h"

#include "foundation/TextCodec.h"

void NameIdMap::Set(const QString& name, int id) { ids_[{TextCodec::ToLocal8(name), name}] = id; }

std::optional<int> NameIdMap::Find(const QString& name) const {
  const auto it = ids_.find({TextCodec::ToLocal8(name), name});
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

QStringList NameIdMap::Names() const {
  QStringList names;
  for (const auto& entry : ids_) names << entry.first.second;
  return names;
}

int LeadingNumber(const QString& text) {
  int i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    if (value > 2147483647LL) { value = 2147483647LL; break; }
  }
  return static_cast<int>(negative ? -value : value);
}
