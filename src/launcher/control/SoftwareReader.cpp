#include "SoftwareReader.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "foundation/LockHolder.h"

SoftwareReader::SoftwareReader() {
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Scan(); });
  // A file still being written changes no folder entry when it is done:
  // it is looked at again shortly.
  retry_.setSingleShot(true);
  retry_.setInterval(200);
  connect(&retry_, &QTimer::timeout, this, [this] { Scan(); });
}

int SoftwareReader::Open(const QString& folder) {
  Close();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 1;
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral(".reader.lock")));
  // Busy only while a live process of this user holds the lock; a lock
  // left behind (empty, garbled, another machine's, an ended process's) is
  // taken over.
  if (!LockHolder::TakeOver(*lock)) return 2;
  lock_ = std::move(lock);
  folder_ = folder;
  // Images already lying there were pressed before: they are not new.
  taken_.clear();
  for (const QFileInfo& f : QDir(folder_).entryInfoList(QDir::Files)) taken_.insert(f.fileName());
  watcher_.addPath(folder_);
  return 0;
}

void SoftwareReader::Close() {
  retry_.stop();
  if (!folder_.isEmpty()) watcher_.removePath(folder_);
  folder_.clear();
  lock_.reset();
}

void SoftwareReader::Scan() {
  if (!lock_) return;
  const QStringList names = QDir(folder_).entryList({QStringLiteral("*.pgm"), QStringLiteral("*.png")}, QDir::Files,
                                                    QDir::Name);
  for (const QString& name : names) {
    if (taken_.contains(name)) continue;
    const QString path = QDir(folder_).filePath(name);
    const QFileInfo info(path);
    const Stamp stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
    const auto refused = refused_.constFind(name);
    if (refused != refused_.constEnd() && *refused == stamp) continue;  // refused and unchanged
    // Larger than any reader's image: refused before it is decoded.
    QImageReader reader(path);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize size = reader.size();
    if (stamp.bytes > kMaxBytes || (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))) {
      refused_.insert(name, stamp);
      continue;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
      // Still being written: looked at again.  A file that stays the same
      // and still cannot be read is refused until it changes.
      Attempts& a = unreadable_[name];
      if (!(a.stamp == stamp)) a = {stamp, 0};
      if (++a.count >= kReadAttempts) {
        refused_.insert(name, stamp);
        unreadable_.remove(name);
      } else {
        retry_.start();
      }
      continue;
    }
    unreadable_.remove(name);
    refused_.remove(name);
    taken_.insert(name);
    if (OnPress) OnPress(image.convertToFormat(QImage::Format_Grayscale8));
  }
}
