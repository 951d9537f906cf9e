/*
 * Opens a framed file, checks its beginning and wraps it in a stream that reads and seeks over the
 * whole file. GetFileHead does all the checking before a FileHeadStream exists, so the stream's
 * methods use their QFile without testing it.
 */
#include "platform/FileHead.h"

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/StationFile.h"

FileHeadStream::FileHeadStream(std::unique_ptr<QFile> file) : file_(std::move(file)) {}

FileHeadStream::~FileHeadStream() = default;

int64_t FileHeadStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || buffer == nullptr) return 0;
  const qint64 n = file_->read(static_cast<char*>(buffer), count);
  // QFile reports a read error as -1; the caller gets 0, the same as at the end of the file.
  return n < 0 ? 0 : n;
}

int64_t FileHeadStream::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  switch (origin) {
    case FromCurrent: base = file_->pos(); break;
    case FromEnd: base = file_->size(); break;
    default: base = 0; break;
  }
  // In a file of 100 bytes, offset -10 from the end gives 90, while -200 gives -100, which becomes
  // 0.
  int64_t target = base + offset;
  if (target < 0) target = 0;
  file_->seek(target);
  return file_->pos();
}

int64_t FileHeadStream::Position() const { return file_->pos(); }

int64_t FileHeadStream::Size() const { return file_->size(); }

FileHeadStream* GetFileHead(const QString& fileName, const char* magic, void* header,
                            int headerSize, int /*reserved*/) {
  if (magic == nullptr || headerSize < 0 || (headerSize > 0 && header == nullptr)) return nullptr;
  const qint64 magicLength = static_cast<qint64>(std::strlen(magic));
  if (magicLength == 0) return nullptr;

  // In the station opened from its root, never through a link; a pipe
  // planted there must not hang the open.
  StationFile::Descriptor fd = StationFile::Open(fileName, O_RDONLY | O_NONBLOCK, 0, nullptr);
  if (!fd.IsOpen()) return nullptr;
  // Only regular files: a folder or a device is never a framed file.
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_unique<QFile>();
  if (!file->open(fd.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return nullptr;
  // The QFile now closes the handle itself, so the descriptor must let go of it or it would have
  // two owners.
  fd.Release();

  // A magic of 4 characters and a header of 16 bytes need 21 bytes: the checksum is at offset 4
  // and the header starts at 5.
  const qint64 prefix = magicLength + 1 + headerSize;
  if (file->size() < prefix) return nullptr;
  const QByteArray start = file->read(prefix);
  if (start.size() != prefix) return nullptr;
  if (std::memcmp(start.constData(), magic, static_cast<size_t>(magicLength)) != 0) return nullptr;

  // The caller's header is written only after every check has passed; a nullptr return leaves it
  // untouched.
  if (headerSize > 0)
    std::memcpy(header, start.constData() + magicLength + 1, static_cast<size_t>(headerSize));
  // The check consumed the prefix, so the stream is rewound to start at the magic.
  file->seek(0);
  return new FileHeadStream(std::move(file));
}

void ReleaseFileHead(FileHeadStream* stream) { delete stream; }
