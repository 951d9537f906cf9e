/*
 * Reads, edits and writes INI text while keeping comments, blank lines and the order of entries.
 * Parse splits the text into a preamble and sections of lines; lookups go through indexes built on
 * first use, and ToBytes and Save turn the lines back into a file. Typed reads and writes all pass
 * through Value and WriteString. Positions in the indexes must match the line and section vectors,
 * so code that removes or moves elements has to mark the index stale. Where names repeat, lookups
 * see the first one.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "core/SafeFile.h"
#include "core/TextCodec.h"

namespace {

bool IsBlank(const QString& line) { return line.trimmed().isEmpty(); }

// A value must stay on its line: line breaks inside it would start new keys.
QString OneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

std::optional<int> IniFile::ParseInteger(const QString& text) {
  // Accepts the whole trimmed text or nothing: "12 mm" gives nullopt, not 12.
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // A bare "0x" is too short for this branch and is refused below at the "x".
  if (t.size() > 2 && t.at(0) == QLatin1Char('0') &&
      (t.at(1) == QLatin1Char('x') || t.at(1) == QLatin1Char('X'))) {
    const QString digits = t.mid(2);
    // Eight hex digits fill the 32 bits exactly; a ninth would shift the first one out.
    if (digits.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (QChar c : digits) {
      int d;
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d = c.unicode() - '0';
      else if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) d = c.unicode() - 'a' + 10;
      else if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) d = c.unicode() - 'A' + 10;
      else return std::nullopt;
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    // The bits are taken as a signed number, so "0xFFFFFFFF" gives -1.
    return static_cast<int>(static_cast<int32_t>(v));
  }
  qsizetype i = 0;
  bool negative = false;
  if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) {
    negative = t.at(0) == QLatin1Char('-');
    i = 1;
  }
  if (i >= t.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    v = v * 10 + (c.unicode() - '0');
    // Testing after each digit keeps v far from int64 overflow however long the text is. 2^31
    // itself must pass here so that "-2147483648" is accepted; without the sign the range check
    // below refuses it.
    if (v > int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// Uses from_chars, so the decimal separator is "." whatever the locale. from_chars takes no
// leading "+", hence the removal. The number must reach the end of the text: "2.5x" or "2,5" gives
// nullopt.
std::optional<double> IniFile::ParseFloat(const QString& text) {
  QByteArray t = text.trimmed().toLatin1();
  if (t.startsWith('+')) t.remove(0, 1);
  if (t.isEmpty()) return std::nullopt;
  double v = 0;
  const char* begin = t.constData();
  const char* end = begin + t.size();
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // "nan", "inf" and overflowing texts are no usable setting.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// to_chars writes the shortest text that reads back as the same double, so 0.1 becomes "0.1"; 64
// bytes hold any such text.
QString IniFile::FormatFloat(double value) {
  char buffer[64];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return QStringLiteral("0");
  return QString::fromLatin1(buffer, ptr - buffer);
}

// ---------------------------------------------------------------------------
// File

bool IniFile::Load(const QString& path, QString* error) {
  // The old content goes first, so a failed read leaves the object empty. A missing file counts as
  // success, and every read then gives its default.
  preamble_.clear();
  sections_.clear();
  sectionsIndexed_ = false;
  if (!QFileInfo::exists(path)) return true;
  QByteArray bytes;
  if (!SafeFile::Read(path, &bytes, error)) return false;
  Parse(bytes);
  return true;
}

void IniFile::Parse(const QByteArray& raw) {
  preamble_.clear();
  sections_.clear();
  sectionsIndexed_ = false;
  QByteArray bytes = raw;
  // A byte order mark left in place would stand before the first "[" and hide that section header.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QString text = TextCodec::FromLocal8(bytes);

  // Lines are taken as views of the text; only what is kept is copied.
  std::vector<Line>* target = &preamble_;
  const qsizetype size = text.size();
  for (qsizetype start = 0; start < size;) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = size;
    QStringView line = QStringView(text).mid(start, end - start);
    start = end + 1;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QStringView trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
      // A "[" line without "]" falls through and is kept as an ordinary line. Text after the "]"
      // is dropped. A repeated header starts a second section of the same name, which is written
      // back but not seen by lookups.
      const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
      if (close > 0) {
        target = &AddSection(trimmed.mid(1, close - 1).trimmed().toString()).lines;
        continue;
      }
    }
    Line& entry = target->emplace_back();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line starting with "=" has no key and stays plain text, as do ";" and "#" lines. Blanks
    // are kept on both sides: "Port = COM2" gives the key "Port " and the value " COM2", so an
    // untouched line is written back unchanged.
    if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
      entry.isEntry = true;
      entry.key = line.left(eq).toString();
      entry.value = line.mid(eq + 1).toString();
    } else if (!line.isEmpty()) {
      entry.value = line.toString();
    }
  }
}

QByteArray IniFile::ToBytes() const {
  QString out;
  const QString crlf = QStringLiteral("\r\n");
  auto emitLines = [&](const std::vector<Line>& lines) {
    // Trailing blank lines are dropped; sections get one blank line between them.
    size_t end = lines.size();
    while (end > 0 && !lines[end - 1].isEntry && IsBlank(lines[end - 1].value)) --end;
    for (size_t i = 0; i < end; ++i) {
      const Line& l = lines[i];
      out += l.isEntry ? l.key + QLatin1Char('=') + l.value : l.value;
      out += crlf;
    }
  };
  emitLines(preamble_);
  // With no preamble the first section starts at the top of the file, without a blank line before
  // it.
  bool first = out.isEmpty();
  for (const Section& s : sections_) {
    if (!first) out += crlf;
    first = false;
    out += QLatin1Char('[') + s.name + QLatin1Char(']') + crlf;
    emitLines(s.lines);
  }
  return TextCodec::ToLocal8(out);
}

bool IniFile::Save(const QString& path, QString* error) const {
  // Unbuffered, so that a short write (full disk, size limit) shows in the
  // count written: a buffered QSaveFile reports the whole block as written
  // and commits a cut file when its final flush falls short.
  const QByteArray bytes = ToBytes();
  // The new bytes replace the file at path only in commit(), so each failure return leaves the
  // previous file in place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    if (error) {
      *error = file.error() != QFileDevice::NoError
                   ? file.errorString()
                   : QStringLiteral("The file could not be written completely (disk full?)");
    }
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Lookup

IniFile::Section& IniFile::AddSection(const QString& name) {
  sections_.push_back({name, {}});
  // An index already built is extended rather than rebuilt; a name it knows keeps pointing to the
  // first section. The returned reference holds only until sections_ changes again.
  if (sectionsIndexed_ && !sectionIndex_.contains(name)) sectionIndex_.insert(name, sections_.size() - 1);
  return sections_.back();
}

// Builds the name index when it is stale, even though the method is const. Reads therefore modify
// the object, and threads sharing one IniFile need a lock for reading too.
const IniFile::Section* IniFile::FindSection(const QString& section) const {
  if (!sectionsIndexed_) {
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
      if (!sectionIndex_.contains(sections_[i].name)) sectionIndex_.insert(sections_[i].name, i);
    sectionsIndexed_ = true;
  }
  const auto it = sectionIndex_.constFind(section);
  return it == sectionIndex_.constEnd() ? nullptr : &sections_[*it];
}

IniFile::Section* IniFile::FindSection(const QString& section) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(section));
}

// A key as written by hand: blanks around "=" ("Port = COM2") are not part
// of the name.  The exact name is looked for first, so a key whose blank is
// part of its name ("ScanTime ") is still told apart from one without it.
void IniFile::Section::Index() const {
  if (indexed) return;
  exact.clear();
  loose.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (!l.isEntry) continue;
    // The first of several equal keys wins. The loose map takes only keys with outer blanks, under
    // their trimmed name: "Port " is found there as "Port".
    if (!exact.contains(l.key)) exact.insert(l.key, i);
    const QString trimmed = l.key.trimmed();
    if (trimmed.size() < l.key.size() && !loose.contains(trimmed)) loose.insert(trimmed, i);
  }
  indexed = true;
}

const IniFile::Line* IniFile::FindEntry(const QString& section, const QString& key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  s->Index();
  // An exact key wins even when a loosely matching one stands earlier in the section.
  if (const auto it = s->exact.constFind(key); it != s->exact.constEnd()) return &s->lines[*it];
  if (const auto it = s->loose.constFind(key); it != s->loose.constEnd()) return &s->lines[*it];
  return nullptr;
}

bool IniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  return FindEntry(section, key) != nullptr;
}

QStringList IniFile::Sections() const {
  QStringList names;
  QSet<QString> seen;
  for (const Section& s : sections_)
    if (!seen.contains(s.name)) {
      seen.insert(s.name);
      names << s.name;
    }
  return names;
}

// Lists the keys of the first section of that name as they are stored, outer blanks included, so
// each can be passed back to Value.
QStringList IniFile::Keys(const QString& section) const {
  QStringList keys;
  QSet<QString> seen;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.isEntry && !seen.contains(l.key)) {
        seen.insert(l.key);
        keys << l.key;
      }
  return keys;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
  // An exact match returns the value untouched, leading blanks included. A loose match is a
  // hand-written line, so the blanks after "=" are trimmed as well: " COM2" becomes "COM2".
  if (const Line* l = FindEntry(section, key)) return l->key == key ? l->value : l->value.trimmed();
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Typed reads

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const auto v = Value(section, key);
  return v ? *v : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const auto v = Value(section, key);
  if (!v) return def;
  // A value that is present but no valid integer gives def, just like a missing key.
  return ParseInteger(*v).value_or(def);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  const auto v = Value(section, key);
  if (!v) return def;
  const auto i = ParseInteger(*v);
  // Any non-zero integer is true; words such as "true" do not parse and give def.
  return i ? *i != 0 : def;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const {
  const auto v = Value(section, key);
  if (!v) return def;
  return ParseFloat(*v).value_or(def);
}

// ---------------------------------------------------------------------------
// Writes

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  Section* s = FindSection(section);
  if (!s) s = &AddSection(section);
  s->Index();
  if (const auto it = s->exact.constFind(key); it != s->exact.constEnd()) {
    // Only the value changes, so the line keeps its place and the index stays valid.
    s->lines[*it].value = OneLine(value);
    return;
  }
  // A hand-written "Key = value" is rewritten in the program's own form.
  if (const auto it = s->loose.constFind(key); it != s->loose.constEnd()) {
    Line& l = s->lines[*it];
    l.key = OneLine(key);
    l.value = OneLine(value);
    // The loose map still holds this line, but the exact map is asked first and now answers for
    // the new spelling.
    if (!s->exact.contains(l.key)) s->exact.insert(l.key, *it);
    return;
  }
  // A new key goes after the last non-blank line of its section (after
  // every entry, so the index stays true).
  size_t pos = s->lines.size();
  while (pos > 0 && !s->lines[pos - 1].isEntry && IsBlank(s->lines[pos - 1].value)) --pos;
  Line entry;
  entry.isEntry = true;
  entry.key = OneLine(key);
  entry.value = OneLine(value);
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
  // OneLine may have changed the key, so the stored form is indexed, by the same rules as in
  // Index().
  const QString& stored = s->lines[pos].key;
  if (!s->exact.contains(stored)) s->exact.insert(stored, pos);
  const QString trimmed = stored.trimmed();
  if (trimmed.size() < stored.size() && !s->loose.contains(trimmed)) s->loose.insert(trimmed, pos);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A NaN or infinity is written as text that ParseFloat refuses, so reading it back gives the
// default.
void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
  WriteString(section, key, FormatFloat(value));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
  Section* s = FindSection(section);
  if (!s) return;
  // Removes every duplicate, or the next one would become visible. Only the exact spelling goes:
  // deleting "Port" leaves a "Port " line, which lookups then find.
  std::erase_if(s->lines, [&](const Line& l) { return l.isEntry && l.key == key; });
  // Later lines have moved up, so the stored positions are no longer true.
  s->indexed = false;
}

void IniFile::EraseSection(const QString& section) {
  // All sections of the name go, or a second one would take the first one's place in lookups.
  std::erase_if(sections_, [&](const Section& s) { return s.name == section; });
  sectionsIndexed_ = false;
}
