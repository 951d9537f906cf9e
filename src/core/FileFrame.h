#pragma once
// The common frame of the program's own files:
//
//   magic text (no terminator) | checksum | FILE_HEAD (419) | body | trailer
//
// The checksum is the sum, modulo 256, of every byte after it; the trailer
// holds the version of the program that wrote the file as three
// little-endian 16-bit words (major, minor, release).
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "foundation/Constants.h"  // MethodFileMagic, DataFileMagic
#include "core/FileHeadRecord.h"

class ByteWriter;

namespace FileFrame {

inline constexpr int kTrailerSize = 6;

struct Version {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t release = 0;
  bool operator==(const Version&) const = default;
};

// 100*major + 10*minor + release when 1 <= major <= 9, minor <= 9 and
// release <= 9; otherwise 0 (unversioned: older than every threshold).
int VersionNumber(const Version& version);
inline bool IsVersioned(const Version& version) { return VersionNumber(version) != 0; }

// The version of the running program, written into every trailer.
Version ProgramVersion();

// Sum of the bytes modulo 256.
uint8_t Checksum(const QByteArray& bytes);

// Offset of the first body byte in a file with this magic.
int BodyOffset(const char* magic);

// The whole file: magic, checksum, header, body, trailer.
QByteArray BuildFile(const char* magic, const FILE_HEAD& head, const QByteArray& body,
                     const Version& version);

// The same built in `w` around a body written straight into it: BeginFile
// writes magic, a checksum placeholder and the header; the caller appends
// the body; FinishFile appends the trailer and fills in the checksum.  A
// large file is then held in memory once.
void BeginFile(ByteWriter& w, const char* magic, const FILE_HEAD& head);
void FinishFile(ByteWriter& w, const char* magic, const Version& version);
// Writes a file built so to `path` as WriteFile does.
bool WriteBuiltFile(const QString& path, const QByteArray& file, QString* error = nullptr);

// Builds the whole file in memory, then writes it to head.FileName through a
// temporary file and a rename: on any failure the previous file is left as
// it was and false is returned (reason in `error`).
bool WriteFile(const char* magic, const FILE_HEAD& head, const QByteArray& body,
               const Version& version, QString* error = nullptr);

struct Contents {
  FILE_HEAD head;       // the file's stored header
  Version version;      // the trailer words
  int versionNumber = 0;
  // The bytes between the header and the trailer (empty when the file is too
  // short to hold a trailer after the header).
  QByteArray body;
  int64_t fileSize = 0;
};

// Opens a framed file through GetFileHead and reads header, trailer and
// body.  False when the file cannot be opened or does not begin with
// `magic` (nothing written to `out`).  The checksum is not checked.
bool ReadFile(const QString& path, const char* magic, Contents* out);

}  // namespace FileFrame
