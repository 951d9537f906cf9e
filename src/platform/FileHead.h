#pragma once
// Opening of the program's framed files (method, data, emergency and curve
// files).  A framed file begins with a magic text (no terminator), one
// checksum byte and a fixed-size header record; GetFileHead checks the magic,
// copies the header out and hands back a readable stream over the whole file.
#include <QString>
#include <cstdint>
#include <memory>

class QFile;

// A read-only stream over a whole framed file.  Positions are those of the
// file itself (the magic is at position 0).
class FileHeadStream {
 public:
  enum Origin { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

  explicit FileHeadStream(std::unique_ptr<QFile> file);
  ~FileHeadStream();
  FileHeadStream(const FileHeadStream&) = delete;
  FileHeadStream& operator=(const FileHeadStream&) = delete;

  // Reads up to `count` bytes; returns how many were read (0 at the end,
  // never an error for a short read).
  int64_t Read(void* buffer, int64_t count);
  // Positions the stream; a position before the start is taken as 0.
  // Returns the new position.
  int64_t Seek(int64_t offset, int origin);
  int64_t Position() const;
  int64_t Size() const;

 private:
  std::unique_ptr<QFile> file_;
};

// Opens `fileName` and checks that it begins with `magic` (its length, no
// terminator), followed by the checksum byte and `headerSize` header bytes,
// which are copied into `header`.  Returns a stream over the whole file, or
// nullptr when the file cannot be opened, is too short, or does not begin
// with the magic.  `reserved` is always 0.  The checksum byte is not checked.
FileHeadStream* GetFileHead(const QString& fileName, const char* magic, void* header,
                            int headerSize, int reserved);

// Closes and frees a stream returned by GetFileHead (nullptr is ignored).
void ReleaseFileHead(FileHeadStream* stream);

// Owns a stream from GetFileHead and releases it exactly once.
struct FileHeadStreamDeleter {
  void operator()(FileHeadStream* s) const { ReleaseFileHead(s); }
};
using FileHeadStreamPtr = std::unique_ptr<FileHeadStream, FileHeadStreamDeleter>;
