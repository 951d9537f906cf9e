#pragma once
// A name-to-id list (industry categories, element categories), ordered by
// the names' code page 936 bytes as the catalogue stores them, so that the
// choice boxes offer the names in that order.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>

class NameIdMap {
 public:
  // A name set twice keeps the id set last.
  void Set(const QString& name, int id);
  std::optional<int> Find(const QString& name) const;
  // The names in ascending order of their code page 936 bytes.
  QStringList Names() const;
  bool IsEmpty() const { return ids_.empty(); }
  int Size() const { return static_cast<int>(ids_.size()); }
  void Clear() { ids_.clear(); }

 private:
  // The bytes order the names; the text itself tells apart names whose
  // characters code page 936 cannot hold.
  std::map<std::pair<QByteArray, QString>, int> ids_;
};

// The integer of a text's leading decimal digits (after blanks and an
// optional sign); 0 when it has none.
int LeadingNumber(const QString& text);
