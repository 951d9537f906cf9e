/*
 * Assembles framed files and takes them apart. Writing goes from BeginFile over the body to
 * FinishFile, which has to come last because the checksum covers everything behind it; BuildFile
 * does these steps for a finished body and WriteFile hands the result to SafeFile. ReadFile goes
 * the other way and takes the trailer before the body.
 */
#include "core/FileFrame.h"

#include <QFileInfo>
#include <cstring>

#include "core/ByteStream.h"
#include "foundation/SafeFile.h"
#include "foundation/LogCategories.h"
#include "platform/FileHead.h"

#ifndef QELTO_VERSION_MAJOR
// Without a version from the build the trailer gets 0.0.0, which VersionNumber turns into 0.
#define QELTO_VERSION_MAJOR 0
#define QELTO_VERSION_MINOR 0
#define QELTO_VERSION_PATCH 0
#endif

namespace FileFrame {

int VersionNumber(const Version& v) {
  // Two-digit parts would collide: 1.10.0 would give 200 like 2.0.0, so they count as unversioned.
  // 2.3.1 gives 231.
  if (v.major < 1 || v.major > 9 || v.minor > 9 || v.release > 9) return 0;
  return 100 * v.major + 10 * v.minor + v.release;
}

Version ProgramVersion() {
  return {static_cast<uint16_t>(QELTO_VERSION_MAJOR), static_cast<uint16_t>(QELTO_VERSION_MINOR),
          static_cast<uint16_t>(QELTO_VERSION_PATCH)};
}

namespace {

// Sum of `n` bytes modulo 256 (a wide sum, so the loop vectorises).
uint8_t SumOf(const char* p, qsizetype n) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  // Wrapping at 2^32 does no harm, since that is a multiple of 256.
  uint32_t sum = 0;
  for (qsizetype i = 0; i < n; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum);
}

}  // namespace

uint8_t Checksum(const QByteArray& bytes) { return SumOf(bytes.constData(), bytes.size()); }

int BodyOffset(const char* magic) {
  return static_cast<int>(std::strlen(magic)) + 1 + FILE_HEAD::kSize;
}

// The writer must be empty here: FinishFile finds the checksum byte by its offset from the start
// of the data.
void BeginFile(ByteWriter& w, const char* magic, const FILE_HEAD& head) {
  w.Bytes(magic, static_cast<int>(std::strlen(magic)));
  w.U8(0);  // checksum, filled in by FinishFile
  w.Bytes(head.ToBytes());
}

void FinishFile(ByteWriter& w, const char* magic, const Version& version) {
  // The trailer goes in before the sum is taken, since the checksum covers it too.
  w.U16(version.major);
  w.U16(version.minor);
  w.U16(version.release);
  const int at = static_cast<int>(std::strlen(magic));
  const QByteArray& data = w.Data();
  w.SetU8At(at, SumOf(data.constData() + at + 1, data.size() - at - 1));
}

QByteArray BuildFile(const char* magic, const FILE_HEAD& head, const QByteArray& body,
                     const Version& version) {
  ByteWriter file;
  file.Reserve(BodyOffset(magic) + body.size() + kTrailerSize);
  BeginFile(file, magic, head);
  file.Bytes(body);
  FinishFile(file, magic, version);
  return file.Data();
}

bool WriteBuiltFile(const QString& path, const QByteArray& file, QString* error) {
  if (path.isEmpty()) {
    qCDebug(lcCore) << "write refused: no file name";
    if (error) *error = QStringLiteral("no file name");
    return false;
  }
  return SafeFile::Write(path, file, error);
}

bool WriteFile(const char* magic, const FILE_HEAD& head, const QByteArray& body,
               const Version& version, QString* error) {
  // The target is the path stored in the header itself, so it has to be set before; an empty one
  // is refused.
  return WriteBuiltFile(head.GetFileName(), BuildFile(magic, head, body, version), error);
}

bool ReadFile(const QString& path, const char* magic, Contents* out) {
  char headBytes[FILE_HEAD::kSize];
  FileHeadStreamPtr stream(GetFileHead(path, magic, headBytes, FILE_HEAD::kSize, 0));
  if (!stream) {
    if (lcCore().isDebugEnabled()) {
      if (QFileInfo::exists(path))
        qCDebug(lcCore).noquote().nospace() << "read of " << path
                                            << " refused: cannot be opened or does not begin with \"" << magic << '"';
      else
        qCDebug(lcCore).noquote() << "read of" << path << "refused: no such file";
    }
    return false;
  }

  Contents c;
  c.head.FromBytes(QByteArray(headBytes, FILE_HEAD::kSize));
  c.fileSize = stream->Size();

  // Trailer: the last six bytes; a short read leaves the words at 0.
  uint16_t words[3] = {0, 0, 0};
  const int64_t bodyStart = BodyOffset(magic);
  // A file too short for a trailer still counts as read, with an empty body and version 0.0.0.
  if (c.fileSize >= bodyStart + kTrailerSize) {
    stream->Seek(-kTrailerSize, FileHeadStream::FromEnd);
    unsigned char raw[kTrailerSize] = {};
    if (stream->Read(raw, kTrailerSize) == kTrailerSize) {
      // Low byte first: the bytes 2, 1 give 2 + 256 = 258.
      for (int i = 0; i < 3; ++i)
        words[i] = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
    const int64_t bodySize = c.fileSize - kTrailerSize - bodyStart;
    stream->Seek(bodyStart, FileHeadStream::FromStart);
    c.body.resize(static_cast<qsizetype>(bodySize));
    const int64_t got = stream->Read(c.body.data(), bodySize);
    // After a short read the body is cut to the bytes that were delivered.
    c.body.truncate(static_cast<qsizetype>(got));
  }
  c.version = {words[0], words[1], words[2]};
  c.versionNumber = VersionNumber(c.version);
  *out = std::move(c);
  return true;
}

}  // namespace FileFrame
