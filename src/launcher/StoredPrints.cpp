/*
 * Keeps each print in a file of its own and turns the reference held in a user's template field
 * into that file's path. Reading, writing, removing and renaming all go through FilePath, which
 * yields an empty path for anything but a well-formed reference, so Remove and SetAside can be
 * handed any template text.
 */
#include "launcher/StoredPrints.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "foundation/PrivateFiles.h"
#include "foundation/StationFile.h"
#include "launcher/UsersFolder.h"

namespace StoredPrints {
namespace {
constexpr int kIdDigits = 32;
// Less the closing NUL that sizeof counts: 7, so a reference is 7 + 32 = 39 bytes.
int PrefixSize() { return int(sizeof kPrefix) - 1; }
}  // namespace

bool IsReference(const QByteArray& text) {
  if (!text.startsWith(kPrefix) || text.size() != PrefixSize() + kIdDigits) return false;
  for (int i = PrefixSize(); i < text.size(); ++i) {
    const char c = text[i];
    // Uppercase is refused because toHex writes lowercase; with hex digits alone, no path
    // separator can reach the file name.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

QByteArray NewReference() {
  for (;;) {
    QByteArray id(kIdDigits / 2, '\0');
    // Fills 16 bytes as four 32-bit words, so the byte count must stay a multiple of 4.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(id.data()),
                                         reinterpret_cast<quint32*>(id.data() + id.size()));
    const QByteArray reference = QByteArray(kPrefix) + id.toHex();
    const QString path = FilePath(reference);
    // Without a users folder there is nothing to compare with, and the first reference is
    // returned.
    if (path.isEmpty() || !QFileInfo::exists(path)) return reference;
  }
}

QString FilePath(const QByteArray& reference) {
  if (!IsReference(reference)) return {};
  const QString folder = UsersFolder();
  if (folder.isEmpty()) return {};
  return QDir(folder).filePath(QStringLiteral("fprint-%1.print").arg(QString::fromLatin1(reference.mid(PrefixSize()))));
}

bool Write(const QByteArray& reference, const QByteArray& print) {
  const QString path = FilePath(reference);
  return !path.isEmpty() && PrivateFiles::Write(path, print);
}

QByteArray Read(const QByteArray& reference) {
  const QString path = FilePath(reference);
  QByteArray print;
  if (path.isEmpty() || !StationFile::Read(path, &print, nullptr, kMaxPrintBytes, true)) return {};
  return print;
}

// A link at the name is removed or renamed itself, never what it names; a
// link on the way to it refuses both.
void Remove(const QByteArray& templateText) {
  const QString path = FilePath(templateText);
  if (!path.isEmpty()) StationFile::Remove(path, nullptr);
}

void SetAside(const QByteArray& templateText, const QString& suffix) {
  const QString path = FilePath(templateText);
  if (path.isEmpty() || suffix.isEmpty()) return;
  StationFile::Rename(path, path + suffix, nullptr);
}

}  // namespace StoredPrints
