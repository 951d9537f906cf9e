/*
 * Builds a variant of an installed Chinese font in memory and registers it with Qt.
 * ChineseTextFaceFamily tries the font paths in turn and hands each file to MakeChineseTextFace,
 * which finds the face by its family name, writes new cmap and name tables, carries the other
 * tables over and returns a single-font file. File data is read through Reader. A step that meets
 * data it cannot use returns an empty result, which makes ChineseTextFaceFamily go on to the next
 * path.
 */
#include "widgets/ChineseTextFace.h"

#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcFaces, "qelto.faces", QtWarningMsg)

constexpr char kInstalledFamily[] = "Noto Serif CJK SC";
constexpr char kOwnFamily[] = "Qelto Print CJK SC";
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto-cjk/NotoSerifCJK-Regular.ttc",
    "/usr/share/fonts/noto-cjk/NotoSerifCJK-Regular.ttc",
};

// Code points that look like ideographs and share their glyphs: the CJK
// radicals supplement and the Kangxi radicals.
constexpr uint32_t kDroppedFirst = 0x2E80;
// Both ends belong to the dropped range, so 0x2FE0 is the first code point kept after it.
constexpr uint32_t kDroppedLast = 0x2FDF;

// One entry of a font's table directory. The offset counts from the start of the file, not of the
// face, since faces of a collection can share tables.
struct Table {
  uint32_t tag = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Bounds-checked big-endian reads. A read past the end gives 0, so code that must tell a real zero
// from missing data calls Has first. Only a reference is kept: the byte array must outlive the
// reader.
class Reader {
 public:
  explicit Reader(const QByteArray& data) : data_(data) {}
  bool Has(qint64 offset, qint64 length) const {
    // The sum is 64-bit, so two 32-bit values from the file cannot wrap around and pass.
    return offset >= 0 && length >= 0 && offset + length <= data_.size();
  }
  uint16_t U16(qint64 offset) const {
    return Has(offset, 2) ? qFromBigEndian<uint16_t>(data_.constData() + offset) : 0;
  }
  uint32_t U32(qint64 offset) const {
    return Has(offset, 4) ? qFromBigEndian<uint32_t>(data_.constData() + offset) : 0;
  }
  const QByteArray& Data() const { return data_; }

 private:
  const QByteArray& data_;
};

// The first letter lands in the highest byte: "cmap" becomes 0x636D6170, the number U32 reads from
// the file.
constexpr uint32_t Tag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint32_t(uint8_t(t[3]));
}

// Reads the directory: a 12-byte header with the table count at byte 4, then 16-byte records. One
// record pointing outside the file rejects them all, so callers may use each offset and length as
// it stands.
std::vector<Table> Tables(const Reader& r, uint32_t fontOffset) {
  std::vector<Table> tables;
  const uint16_t count = r.U16(fontOffset + 4);
  if (!r.Has(fontOffset + 12, qint64(count) * 16)) return {};
  for (uint16_t i = 0; i < count; ++i) {
    const qint64 at = fontOffset + 12 + qint64(i) * 16;
    // Bytes 4 to 7 of a record hold its checksum, which is skipped.
    Table t{r.U32(at), r.U32(at + 8), r.U32(at + 12)};
    if (!r.Has(t.offset, t.length)) return {};
    tables.push_back(t);
  }
  return tables;
}

// The result points into `tables` and is valid only while that vector lives unchanged; null when
// the tag is absent.
const Table* Find(const std::vector<Table>& tables, uint32_t tag) {
  for (const Table& t : tables)
    if (t.tag == tag) return &t;
  return nullptr;
}

// The family names (ids 1 and 16) of a name table, Windows Unicode records.
QStringList FamilyNames(const Reader& r, const Table& name) {
  QStringList names;
  const uint16_t count = r.U16(name.offset + 2);
  const uint32_t strings = name.offset + r.U16(name.offset + 4);
  for (uint16_t i = 0; i < count; ++i) {
    const qint64 at = name.offset + 6 + qint64(i) * 12;
    if (!r.Has(at, 12)) break;
    const uint16_t platform = r.U16(at), id = r.U16(at + 6), length = r.U16(at + 8), offset = r.U16(at + 10);
    if (platform != 3 || (id != 1 && id != 16) || !r.Has(strings + offset, length)) continue;
    QString text;
    // Two bytes make one UTF-16 unit; an odd last byte is ignored, so a length of 5 gives two
    // units.
    for (uint16_t k = 0; k + 1 < length; k += 2) text += QChar(r.U16(strings + offset + k));
    names << text;
  }
  return names;
}

void Put16(QByteArray& out, uint16_t v) {
  char b[2];
  qToBigEndian(v, b);
  out.append(b, 2);
}
void Put32(QByteArray& out, uint32_t v) {
  char b[4];
  qToBigEndian(v, b);
  out.append(b, 4);
}

// A character map of one subtable (format 12) holding the groups of the
// font's own Windows UCS-4 subtable, less the dropped code points.
QByteArray NewCmap(const Reader& r, const Table& cmap) {
  const uint16_t count = r.U16(cmap.offset + 2);
  qint64 sub = -1;
  for (uint16_t i = 0; i < count; ++i) {
    const qint64 at = cmap.offset + 4 + qint64(i) * 8;
    // Subtable offsets count from the start of the cmap table. Without such a record `sub` stays
    // -1 and the map is refused.
    if (r.U16(at) == 3 && r.U16(at + 2) == 10) sub = cmap.offset + r.U32(at + 4);
  }
  if (sub < 0 || r.U16(sub) != 12) return {};
  const uint32_t groups = r.U32(sub + 12);
  // Checked before the loop, so a false group count cannot run it past the data.
  if (!r.Has(sub + 16, qint64(groups) * 12)) return {};
  struct Group {
    uint32_t first, last, glyph;
  };
  std::vector<Group> kept;
  for (uint32_t g = 0; g < groups; ++g) {
    const qint64 at = sub + 16 + qint64(g) * 12;
    const Group group{r.U32(at), r.U32(at + 4), r.U32(at + 8)};
    if (group.last < group.first) return {};
    if (group.last < kDroppedFirst || group.first > kDroppedLast) {
      kept.push_back(group);
      continue;
    }
    // A group that straddles the range is split. Glyphs advance with code points, so the upper
    // part skips as many glyphs as code points: 0x2FD0 to 0x2FF0 from glyph 100 leaves 0x2FE0 to
    // 0x2FF0 from glyph 116.
    if (group.first < kDroppedFirst) kept.push_back({group.first, kDroppedFirst - 1, group.glyph});
    if (group.last > kDroppedLast)
      kept.push_back({kDroppedLast + 1, group.last, group.glyph + (kDroppedLast + 1 - group.first)});
  }
  // The same subtable under Windows BMP and Windows UCS-4: without a BMP
  // record a reader may make one up from the glyph names (a CID font has
  // none worth the name) and take that.
  QByteArray out;
  Put16(out, 0);
  Put16(out, 2);
  for (const uint16_t encoding : {uint16_t(1), uint16_t(10)}) {
    Put16(out, 3);
    Put16(out, encoding);
    // Both records point to byte 20, just past the 4-byte header and two 8-byte records.
    Put32(out, 20);
  }
  Put16(out, 12);
  Put16(out, 0);
  Put32(out, uint32_t(16 + kept.size() * 12));
  Put32(out, 0);
  Put32(out, uint32_t(kept.size()));
  for (const Group& g : kept) {
    Put32(out, g.first);
    Put32(out, g.last);
    Put32(out, g.glyph);
  }
  return out;
}

// A name table with the family, style, full and PostScript names.
QByteArray NewName(const QString& family) {
  // A PostScript name may not contain spaces: "Qelto Print CJK SC" gives
  // "QeltoPrintCJKSC-Regular".
  const QString postScript = QString(family).remove(QLatin1Char(' ')) + QStringLiteral("-Regular");
  const std::vector<std::pair<uint16_t, QString>> names{
      {1, family}, {2, QStringLiteral("Regular")}, {3, postScript}, {4, family}, {6, postScript}};
  QByteArray strings;
  QByteArray out;
  Put16(out, 0);
  Put16(out, uint16_t(names.size()));
  Put16(out, uint16_t(6 + names.size() * 12));
  for (const auto& [id, text] : names) {
    QByteArray utf16;
    for (const QChar c : text) Put16(utf16, c.unicode());
    Put16(out, 3);
    Put16(out, 1);
    Put16(out, 0x409);
    Put16(out, id);
    Put16(out, uint16_t(utf16.size()));
    // Taken before the text is appended, so it is where this string starts in the storage.
    Put16(out, uint16_t(strings.size()));
    strings += utf16;
  }
  return out + strings;
}

}  // namespace

QByteArray MakeChineseTextFace(const QByteArray& fontFile, const QString& faceFamily, const QString& newFamily) {
  const Reader r(fontFile);
  std::vector<uint32_t> faces;
  // A collection lists the offsets of its faces from byte 12; any other file is taken as one face
  // at offset 0.
  if (r.U32(0) == Tag("ttcf")) {
    const uint32_t count = r.U32(8);
    if (!r.Has(12, qint64(count) * 4)) return {};
    for (uint32_t i = 0; i < count; ++i) faces.push_back(r.U32(12 + qint64(i) * 4));
  } else {
    faces.push_back(0);
  }
  for (const uint32_t face : faces) {
    const std::vector<Table> tables = Tables(r, face);
    const Table* name = Find(tables, Tag("name"));
    const Table* cmap = Find(tables, Tag("cmap"));
    if (!name || !cmap || !FamilyNames(r, *name).contains(faceFamily)) continue;
    const QByteArray newCmap = NewCmap(r, *cmap);
    if (newCmap.isEmpty()) return {};
    const QByteArray newName = NewName(newFamily);
    std::vector<std::pair<uint32_t, QByteArray>> out;
    for (const Table& t : tables) {
      // A signature covers the original bytes and would not match the changed tables.
      if (t.tag == Tag("DSIG")) continue;
      if (t.tag == Tag("cmap"))
        out.emplace_back(t.tag, newCmap);
      else if (t.tag == Tag("name"))
        out.emplace_back(t.tag, newName);
      else
        out.emplace_back(t.tag, QByteArray::fromRawData(fontFile.constData() + t.offset, qsizetype(t.length)));
    }
    // The directory must be in tag order, because readers may search it by halves.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const uint16_t n = uint16_t(out.size());
    // The header's search fields need the largest power of two not above n: 18 tables give power
    // 16 and log2 4, written as 256, 4 and 32.
    uint16_t power = 1, log2 = 0;
    while (power * 2 <= n) power *= 2, ++log2;
    QByteArray font;
    Put32(font, r.U32(face));  // sfnt version
    Put16(font, n);
    Put16(font, uint16_t(power * 16));
    Put16(font, log2);
    Put16(font, uint16_t(n * 16 - power * 16));
    uint32_t offset = 12 + 16u * n;
    for (const auto& [tag, data] : out) {
      Put32(font, tag);
      Put32(font, 0);  // checksums are not checked by the readers
      Put32(font, offset);
      Put32(font, uint32_t(data.size()));
      // Each table starts on a multiple of 4, so 13 bytes advance the offset by 16 while the
      // recorded length stays 13. The padding written below must match this.
      offset += (uint32_t(data.size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : out) {
      font += data;
      font.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    return font;
  }
  return {};
}

QString ChineseTextFaceFamily() {
  // Worked out once, and an empty result is kept too: a font installed later is not seen until the
  // program restarts.
  static const QString family = [] {
    for (const char* path : kFontFiles) {
      QFile file(QString::fromLatin1(path));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray face = MakeChineseTextFace(file.readAll(), QString::fromLatin1(kInstalledFamily),
                                                  QString::fromLatin1(kOwnFamily));
      if (face.isEmpty()) continue;
      const int id = QFontDatabase::addApplicationFontFromData(face);
      // A failed registration gives id -1, which has no families, so the one test below covers it.
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty()) return families.first();
      qCWarning(lcFaces) << "the Chinese print face could not be registered from" << path;
    }
    return QString();
  }();
  return family;
}
