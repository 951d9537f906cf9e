#pragma once
// A small reader and writer of sectioned "key=value" text files.
//
// Unlike QSettings it keeps the file as the user and earlier versions wrote
// it: sections, keys, comments and unknown entries stay where they are and in
// their order, key names are compared exactly (a trailing blank is part of
// the key; only when no key matches exactly, blanks a hand-edited file put
// around "=" are left out), values are stored as plain text without escaping
// or quoting.
// Writing a key updates it in place; a new key goes to the end of its section
// and a new section to the end of the file.
//
// Files are read with LF or CRLF line ends and written with CRLF.  The 8-bit
// text is code page 936.  Numbers always use "." as decimal separator.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

class IniFile {
 public:
  IniFile() = default;

  // Reads `path`.  A missing file is no error: the object is then empty.
  // Returns false (reason in `error`) when an existing file cannot be read.
  bool Load(const QString& path, QString* error = nullptr);
  // Replaces the content by the parsed `bytes` (a text too large to hold
  // leaves the object empty).
  void Parse(const QByteArray& bytes);

  // The whole file as written: CRLF line ends, one blank line between sections.
  QByteArray ToBytes() const;
  // Writes the file through a temporary file and a rename; on failure the
  // previous file is left as it was and false is returned (reason in `error`).
  bool Save(const QString& path, QString* error = nullptr) const;

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;

  // The stored text of a key, or nothing when the section or key is missing.
  std::optional<QString> Value(const QString& section, const QString& key) const;

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal or "0x" hexadecimal; anything else gives `def`.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // Any integer other than 0 is true; a text that is no integer gives `def`.
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  double ReadFloat(const QString& section, const QString& key, double def) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void WriteFloat(const QString& section, const QString& key, double value);

  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);

  // Conversions used by the readers and writers above.
  // Integer text: optional sign and decimal digits fitting 32 bits, or "0x"
  // followed by 1..8 hexadecimal digits (taken as a 32-bit pattern).
  static std::optional<int> ParseInteger(const QString& text);
  // A finite decimal number ("nan" and "inf" are refused).
  static std::optional<double> ParseFloat(const QString& text);
  // The shortest decimal text that reads back as exactly `value` (0.8 -> "0.8").
  static QString FormatFloat(double value);

 private:
  // A file of many lines costs no allocation per line: a line read from the
  // file is a span of text_, the text read, which is never changed until the
  // next read.  A line the program writes has its own key and value in
  // owned_; an owned key is never changed in place (a new one takes a new
  // slot), so the views the key indexes hold stay valid.  What leaves the
  // object is always a copy.
  struct Line {
    qsizetype at = 0;   // >= 0: where the line starts in text_; < 0: owned_[-1 - at]
    qint32 length = 0;  // read lines: the line's length without its line end
    qint32 eq = -1;     // read lines: where '=' of an entry is; -1: a raw line kept as it was
  };
  struct Owned {
    QString key;  // may point into text_
    QString value;
  };
  // A section's lines are its span of lines_ as read, until the program
  // changes them: then they are copied to `own`.
  struct Section {
    QString name;  // may point into text_
    size_t first = 0;
    size_t count = 0;
    bool copied = false;
    std::vector<Line> own;
    // Where each key is first found, so a lookup does not walk the section:
    // by exact name, and by the name without the blanks a hand-edited file
    // put around it.  Built on first use; entries are only ever added after
    // the last entry, so an added key never moves an indexed one.
    mutable QHash<QStringView, size_t> exact;
    mutable QHash<QStringView, size_t> loose;
    mutable bool indexed = false;
  };

  bool IsEntry(const Line& l) const { return l.at < 0 || l.eq >= 0; }
  QStringView Key(const Line& l) const;
  QStringView ValueOf(const Line& l) const;  // for raw lines: the whole line
  Line AddOwned(QString key, QString value);
  void Index(const Section& s) const;
  std::span<const Line> LinesOf(const Section& s) const;
  std::vector<Line>& Change(Section& s);
  void Clear();

  const Line* FindEntry(const QString& section, const QString& key) const;
  Section* FindSection(const QString& section);
  const Section* FindSection(const QString& section) const;

  Section& AddSection(const QString& name);

  QString text_;
  std::vector<Owned> owned_;
  std::vector<Line> lines_;     // every line read
  size_t preamble_ = 0;         // how many of them come before the first section header
  std::vector<Section> sections_;
  // The first section of each name (built on first use).
  mutable QHash<QString, size_t> sectionIndex_;
  mutable bool sectionsIndexed_ = false;
};
