#pragma once
// Dorvi's small text files: one "key = value" entry per line.
//
// The grammar is the launcher's own (not an ini file): a line that is empty,
// starts with "#" or holds no "=" is skipped; the key runs from the first
// blank-free character to the next blank (only the space character is a
// blank); the value runs from the first non-blank after the first "=" to the
// end of the line, trailing blanks included; a line with nothing after "="
// is skipped; a later key replaces an earlier one.  Lines end in LF or CR LF
// (the CR is never part of the value); a line longer than 2046 bytes is
// skipped.  Keys and values are 8-bit text, compared byte by byte.
#include <QByteArray>
#include <QString>
#include <map>

class ConfigMgr {
 public:
  // The longest line taken, without its line end.
  static constexpr int kMaxLine = 2046;

  // The settings table of "Dorvi.dat" (created empty on first use).
  static ConfigMgr& Instance();

  // Empties the table and reads `fileName`; false (table empty) when the
  // file cannot be opened.  When it exists but cannot be read `unreadable`
  // gets the reason; it stays empty for a missing file.
  bool Load(const QString& fileName, QString* unreadable = nullptr);
  // Writes every entry as "key = value" in ascending key order, through a
  // temporary file; false when the file cannot be written (the reason in
  // `error`).
  bool Save(const QString& fileName, QString* error = nullptr) const;
  // Empties the table and reads the entries of `bytes`.
  void Parse(const QByteArray& bytes);
  // The file text Save writes.
  QByteArray Serialize() const;

  QByteArray GetString(const QByteArray& key, const QByteArray& defaultValue) const;
  // The decimal number at the start of the value (after white space, with
  // an optional sign; 0 when the value does not begin with one), or
  // `defaultValue` when the key is absent.
  int GetInt(const QByteArray& key, int defaultValue) const;
  void Set(const QByteArray& key, const QByteArray& value);
  bool Contains(const QByteArray& key) const { return table_.count(key) != 0; }

  const std::map<QByteArray, QByteArray>& Entries() const { return table_; }
  void Clear() { table_.clear(); }

 private:
  void ParseLine(const QByteArray& line);

  std::map<QByteArray, QByteArray> table_;
};
