/*
 * Holds a sectioned text as one decoded string plus small line records that refer into it, so
 * untouched lines go back out with their text as read. Parse fills the records; lookups go through
 * a section index and then a key index of that section, both built on first use. Writes copy a
 * section's line records once and keep new text apart in owned_, and ToBytes joins everything
 * again. The indexes hold views and positions, so whatever moves a line or a section must update
 * or drop them. Even const lookups fill these caches, so threads sharing an object need a lock.
 */
#include "foundation/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "foundation/SafeFile.h"
#include "foundation/TextCodec.h"
#include "foundation/LogCategories.h"

namespace {

bool IsBlank(QStringView line) { return line.trimmed().isEmpty(); }

// Larger texts are refused rather than read: a line's length must fit 32 bits.
constexpr qsizetype kMaxTextSize = qsizetype{1} << 30;

// A file saved as UTF-8 by an editor may start with a byte-order mark.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A value must stay on its line: line breaks inside it would start new keys.
QString OneLine(QString text) {
  // A CRLF inside a value becomes two blanks, since each character is replaced by itself.
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

std::optional<int> IniFile::ParseInteger(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // A bare "0x" is too short for this branch and fails in the decimal loop at the "x"; so does a
  // signed "-0x10".
  if (t.size() > 2 && t.at(0) == QLatin1Char('0') &&
      (t.at(1) == QLatin1Char('x') || t.at(1) == QLatin1Char('X'))) {
    const QString digits = t.mid(2);
    // The shift below would push a ninth digit's worth of high bits out unnoticed.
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
    // The bits are taken as they are: "0xFFFFFFFF" gives -1 and "0x7FFFFFFF" gives 2147483647.
    return static_cast<int>(static_cast<int32_t>(v));
  }
  qsizetype i = 0;
  bool negative = false;
  if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) {
    negative = t.at(0) == QLatin1Char('-');
    i = 1;
  }
  // A sign alone is no number.
  if (i >= t.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    v = v * 10 + (c.unicode() - '0');
    // Tested after each digit, so v cannot overflow however long the text is. 2147483648 itself
    // may pass, because with a minus it is the smallest int; without one the range check after the
    // loop refuses it.
    if (v > int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<double> IniFile::ParseFloat(const QString& text) {
  QByteArray t = text.trimmed().toLatin1();
  // std::from_chars takes a leading "-" but no "+".
  if (t.startsWith('+')) t.remove(0, 1);
  if (t.isEmpty()) return std::nullopt;
  double v = 0;
  const char* begin = t.constData();
  const char* end = begin + t.size();
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  // The whole text must be used up: "1.5 mg" stops at the blank and "1,5" at the comma, and both
  // are refused. std::from_chars ignores the locale.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // "nan", "inf" and overflowing texts are no usable setting.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

QString IniFile::FormatFloat(double value) {
  char buffer[64];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return QStringLiteral("0");
  return QString::fromLatin1(buffer, ptr - buffer);
}

// ---------------------------------------------------------------------------
// File

void IniFile::Clear() {
  // All of these go together: line records and indexes refer to text_ and owned_ and mean nothing
  // without them.
  lines_.clear();
  preamble_ = 0;
  sections_.clear();
  sectionIndex_.clear();
  sectionsIndexed_ = false;
  owned_.clear();
  text_.clear();
}

bool IniFile::Load(const QString& path, QString* error) {
  // Cleared before reading, so a failed load leaves the object empty instead of holding the
  // previous file's content.
  Clear();
  if (!QFileInfo::exists(path)) {
    qCDebug(lcCore).noquote() << "no file" << path << "(read as empty)";
    return true;
  }
  QByteArray bytes;
  if (!SafeFile::Read(path, &bytes, error)) return false;
  // Parse has the same limit but drops the text silently; testing here gives the caller a reason.
  if (bytes.size() > kMaxTextSize) {
    qCDebug(lcCore).noquote().nospace() << "read of " << path << " refused: too large (" << bytes.size()
                                        << " bytes)";
    if (error) *error = QStringLiteral("The file is too large");
    return false;
  }
  Parse(bytes);
  return true;
}

namespace {

// Views into the text being walked, valid only as long as it is. The untrimmed line is what gets
// stored; the trimmed one only serves to tell what kind of line it is.
struct TextLine {
  QStringView line;  // without its line end
  QStringView trimmed;
  bool isHeader = false;
  QStringView section;  // the name of a section header
};

// Calls fn(TextLine) for each line of `text`.
template <typename Fn>
void ForEachLine(const QString& text, Fn fn) {
  const qsizetype size = text.size();
  // A final line end opens no further line: "a\nb\n" and "a\nb" both give two lines, and an empty
  // text gives none.
  for (qsizetype start = 0; start < size;) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = size;
    TextLine l;
    l.line = QStringView(text).mid(start, end - start);
    start = end + 1;
    if (l.line.endsWith(QLatin1Char('\r'))) l.line.chop(1);
    l.trimmed = l.line.trimmed();
    if (l.trimmed.startsWith(QLatin1Char('['))) {
      // "[ Main ]" is a header named "Main". Without a closing bracket the line is treated like
      // any other line.
      const qsizetype close = l.trimmed.indexOf(QLatin1Char(']'));
      l.isHeader = close > 0;
      if (l.isHeader) l.section = l.trimmed.mid(1, close - 1).trimmed();
    }
    fn(l);
  }
}

// A part of a text that outlives the string made of it, as a string that
// points into it.
QString PointingInto(QStringView part) {
  // QString::fromRawData copies nothing, so the characters must stay in place as long as the
  // string or a shared copy of it is used. Text handed to callers is therefore copied with
  // toString().
  return part.isEmpty() ? QString() : QString::fromRawData(part.data(), part.size());
}

}  // namespace

void IniFile::Parse(const QByteArray& raw) {
  Clear();
  if (raw.size() > kMaxTextSize) return;
  text_ = TextCodec::FromLocal8(raw.startsWith(kByteOrderMark) ? raw.mid(3) : raw);

  // Lines first, with where each section starts; then the sections, each
  // list allocated once at its size.
  struct Header {
    // Header lines are not stored in lines_; `first` is the index of the line that follows the
    // header.
    QStringView name;
    size_t first;
  };
  std::vector<Header> headers;
  lines_.reserve(static_cast<size_t>(text_.count(QLatin1Char('\n'))) + 1);
  const QChar* begin = text_.constData();
  ForEachLine(text_, [&](const TextLine& l) {
    if (l.isHeader) {
      headers.push_back({l.section, lines_.size()});
      return;
    }
    Line& line = lines_.emplace_back();
    // Kept as an offset, which is never negative here; negative values are reserved for lines in
    // owned_.
    line.at = l.line.data() - begin;
    line.length = static_cast<qint32>(l.line.size());
    // The first "=" splits, so a value may contain more of them. "Port = COM2" gets eq 5: key
    // "Port " and value " COM2", blanks included. A line starting with "=" has no key and stays
    // raw, as do comments, even indented ones.
    const qsizetype eq = l.line.indexOf(QLatin1Char('='));
    if (eq > 0 && !l.trimmed.startsWith(QLatin1Char(';')) && !l.trimmed.startsWith(QLatin1Char('#')))
      line.eq = static_cast<qint32>(eq);
  });
  preamble_ = headers.empty() ? lines_.size() : headers.front().first;
  sections_.reserve(headers.size());
  // A section runs up to the next header. For the lines "; note", "[A]", "x=1", "y=2", "[B]",
  // "z=3", lines_ holds four entries, preamble_ is 1, A has first 1 and count 2, and B has first 3
  // and count 1.
  for (size_t i = 0; i < headers.size(); ++i) {
    Section& section = AddSection(PointingInto(headers[i].name));
    section.first = headers[i].first;
    section.count = (i + 1 < headers.size() ? headers[i + 1].first : lines_.size()) - section.first;
    // AddSection marks its section as copied; left so, LinesOf would return the empty `own`
    // instead of the lines read.
    section.copied = false;
  }
}

std::span<const IniFile::Line> IniFile::LinesOf(const Section& s) const {
  if (s.copied) return s.own;
  return std::span<const Line>(lines_).subspan(s.first, s.count);
}

std::vector<IniFile::Line>& IniFile::Change(Section& s) {
  // Only the first change copies. The lines keep their positions within the section, so an index
  // built before stays right, and lines_ itself is left alone because other sections are spans of
  // it.
  if (!s.copied) {
    const auto lines = LinesOf(s);
    s.own.assign(lines.begin(), lines.end());
    s.copied = true;
  }
  return s.own;
}

QStringView IniFile::Key(const Line& l) const {
  // -1 is slot 0, -2 is slot 1, and so on.
  if (l.at < 0) return owned_[static_cast<size_t>(-1 - l.at)].key;
  return l.eq < 0 ? QStringView() : QStringView(text_).mid(l.at, l.eq);
}

QStringView IniFile::ValueOf(const Line& l) const {
  if (l.at < 0) return owned_[static_cast<size_t>(-1 - l.at)].value;
  // A raw line counts as all value, so comments and blank lines are written back whole.
  if (l.eq < 0) return QStringView(text_).mid(l.at, l.length);
  return QStringView(text_).mid(l.at + l.eq + 1, l.length - l.eq - 1);
}

IniFile::Line IniFile::AddOwned(QString key, QString value) {
  // Growing owned_ may move its elements, but a QString's characters live on the heap and stay
  // put, so views of stored keys remain valid. Slots are not removed singly, as that would shift
  // the numbers held by other lines.
  owned_.push_back({std::move(key), std::move(value)});
  Line line;
  line.at = -static_cast<qsizetype>(owned_.size());
  return line;
}

QByteArray IniFile::ToBytes() const {
  QString out;
  out.reserve(text_.size() + 64);
  const QString crlf = QStringLiteral("\r\n");
  auto emitLines = [&](std::span<const Line> lines) {
    // Trailing blank lines are dropped; sections get one blank line between them.
    size_t end = lines.size();
    while (end > 0 && !IsEntry(lines[end - 1]) && IsBlank(ValueOf(lines[end - 1]))) --end;
    for (size_t i = 0; i < end; ++i) {
      const Line& l = lines[i];
      if (IsEntry(l)) {
        out += Key(l);
        out += QLatin1Char('=');
      }
      out += ValueOf(l);
      out += crlf;
    }
  };
  // Lines before the first header belong to no section: lookups and writes do not reach them, they
  // are only written out again.
  emitLines(std::span<const Line>(lines_).first(preamble_));
  // With nothing in front, the first header gets no blank line before it.
  bool first = out.isEmpty();
  for (const Section& s : sections_) {
    if (!first) out += crlf;
    first = false;
    out += QLatin1Char('[');
    out += s.name;
    out += QLatin1Char(']');
    out += crlf;
    emitLines(LinesOf(s));
  }
  QByteArray bytes = TextCodec::ToLocal8(out);
  // A reader takes these first bytes for a byte-order mark and drops them:
  // text that starts with them gets one more in front, so it reads back whole.
  if (bytes.startsWith(kByteOrderMark)) bytes.prepend(kByteOrderMark);
  return bytes;
}

bool IniFile::Save(const QString& path, QString* error) const { return SafeFile::Write(path, ToBytes(), error); }

// ---------------------------------------------------------------------------
// Lookup

IniFile::Section& IniFile::AddSection(const QString& name) {
  Section& s = sections_.emplace_back();
  s.name = name;
  s.copied = true;  // a section the program adds has no lines read
  // An index not built yet will pick the section up later. For a repeated name the entry of the
  // first section stays.
  if (sectionsIndexed_ && !sectionIndex_.contains(name)) sectionIndex_.insert(name, sections_.size() - 1);
  return s;
}

const IniFile::Section* IniFile::FindSection(const QString& section) const {
  // Names are compared exactly and the first of several equal sections wins; later ones are still
  // saved, but lookups pass them by. Whoever removes a section must reset the flag, since the
  // index holds positions.
  if (!sectionsIndexed_) {
    sectionIndex_.clear();
    sectionIndex_.reserve(static_cast<qsizetype>(sections_.size()));
    for (size_t i = 0; i < sections_.size(); ++i)
      if (!sectionIndex_.contains(sections_[i].name)) sectionIndex_.insert(sections_[i].name, i);
    sectionsIndexed_ = true;
  }
  const auto it = sectionIndex_.constFind(section);
  return it == sectionIndex_.constEnd() ? nullptr : &sections_[*it];
}

IniFile::Section* IniFile::FindSection(const QString& section) {
  // The cast is sound because this overload is called only on a non-const object.
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(section));
}

// A key as written by hand: blanks around "=" ("Port = COM2") are not part
// of the name.  The exact name is looked for first, so a key whose blank is
// part of its name ("ScanTime ") is still told apart from one without it.
void IniFile::Index(const Section& s) const {
  if (s.indexed) return;
  s.exact.clear();
  s.loose.clear();
  const auto lines = LinesOf(s);
  // Positions count raw lines too, so they fit LinesOf directly. "Port = COM2" is entered as "Port
  // " in `exact` and as "Port" in `loose`; of equal keys the first is kept.
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (!IsEntry(l)) continue;
    const QStringView key = Key(l);
    if (!s.exact.contains(key)) s.exact.insert(key, i);
    const QStringView trimmed = key.trimmed();
    if (trimmed.size() < key.size() && !s.loose.contains(trimmed)) s.loose.insert(trimmed, i);
  }
  s.indexed = true;
}

const IniFile::Line* IniFile::FindEntry(const QString& section, const QString& key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  Index(*s);
  // The pointer returned is good only until the section's lines change.
  if (const auto it = s->exact.constFind(key); it != s->exact.constEnd()) return &LinesOf(*s)[*it];
  if (const auto it = s->loose.constFind(key); it != s->loose.constEnd()) return &LinesOf(*s)[*it];
  return nullptr;
}

bool IniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  return FindEntry(section, key) != nullptr;
}

QStringList IniFile::Sections() const {
  QStringList names;
  QSet<QStringView> seen;
  for (const Section& s : sections_)
    if (!seen.contains(s.name)) {
      seen.insert(s.name);
      // The name may point into text_, so the caller gets a copy of the characters.
      names << QStringView(s.name).toString();
    }
  return names;
}

QStringList IniFile::Keys(const QString& section) const {
  QStringList keys;
  QSet<QStringView> seen;
  if (const Section* s = FindSection(section))
    for (const Line& l : LinesOf(*s))
      if (IsEntry(l) && !seen.contains(Key(l))) {
        seen.insert(Key(l));
        keys << Key(l).toString();
      }
  return keys;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
  // A key found by its exact name keeps its value's blanks, a loose match loses them: for "Port =
  // COM2", "Port " gives " COM2" while "Port" gives "COM2".
  if (const Line* l = FindEntry(section, key))
    return Key(*l) == key ? ValueOf(*l).toString() : ValueOf(*l).trimmed().toString();
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Typed reads

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const auto v = Value(section, key);
  // A key that is present with nothing after "=" gives an empty string, not `def`.
  return v ? *v : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const auto v = Value(section, key);
  if (!v) return def;
  return ParseInteger(*v).value_or(def);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  const auto v = Value(section, key);
  if (!v) return def;
  const auto i = ParseInteger(*v);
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
  // Indexed before the edit; each path below then keeps the index true without a rebuild.
  Index(*s);
  if (const auto it = s->exact.constFind(key); it != s->exact.constEnd()) {
    Line& l = Change(*s)[*it];
    // An owned line only swaps its value, as the index holds a view of its key. A line as read
    // moves to a new slot whose key still points into text_.
    if (l.at < 0) owned_[static_cast<size_t>(-1 - l.at)].value = OneLine(value);
    else l = AddOwned(PointingInto(Key(l)), OneLine(value));
    return;
  }
  // A hand-written "Key = value" is rewritten in the program's own form; its
  // old name stays where the index points to.
  if (const auto it = s->loose.constFind(key); it != s->loose.constEnd()) {
    Line& l = Change(*s)[*it];
    l = AddOwned(OneLine(key), OneLine(value));
    if (!s->exact.contains(Key(l))) s->exact.insert(Key(l), *it);
    return;
  }
  // A new key goes after the last non-blank line of its section (after
  // every entry, so the index stays true).
  std::vector<Line>& lines = Change(*s);
  // With the lines "x=1", "y=2" and a blank one, pos is 2: the new key lands before the blank line
  // and no indexed entry moves.
  size_t pos = lines.size();
  while (pos > 0 && !IsEntry(lines[pos - 1]) && IsBlank(ValueOf(lines[pos - 1]))) --pos;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), AddOwned(OneLine(key), OneLine(value)));
  // The index needs a view of the stored key; the caller's `key` may be gone after this call.
  const QStringView stored = Key(lines[pos]);
  if (!s->exact.contains(stored)) s->exact.insert(stored, pos);
  const QStringView trimmed = stored.trimmed();
  if (trimmed.size() < stored.size() && !s->loose.contains(trimmed)) s->loose.insert(trimmed, pos);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
  // An infinite or NaN value becomes text that ParseFloat refuses, so ReadFloat then answers its
  // default.
  WriteString(section, key, FormatFloat(value));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
  Section* s = FindSection(section);
  if (!s) return;
  // Removes each entry of exactly this name in the section; taking only the first would bring a
  // later duplicate to light.
  std::erase_if(Change(*s), [&](const Line& l) { return IsEntry(l) && Key(l) == key; });
  // The lines behind a removed one have moved up, so the stored positions no longer hold.
  s->indexed = false;
}

void IniFile::EraseSection(const QString& section) {
  // Sections that repeat the name go too, or the next one would be found in its place. The lines
  // read stay in lines_, so the spans of the other sections still fit.
  std::erase_if(sections_, [&](const Section& s) { return s.name == section; });
  sectionsIndexed_ = false;
}
