#pragma once
// The software reader: a folder in which every grey image file that appears
// (PGM or PNG) is one press of a finger, taken once.  While an engine uses
// the folder it holds the folder's lock file, so a second engine is told
// the reader is busy.  An image larger than a reader makes (more than
// kMaxSide pixels a side or kMaxBytes bytes) is refused before it is
// decoded and not looked at again until it changes.
#include <QFileSystemWatcher>
#include <QImage>
#include <QLockFile>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class SoftwareReader : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxSide = 1024;
  static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

  SoftwareReader();
  // 0 watching; 1 the folder is missing; 2 another engine holds the lock.
  int Open(const QString& folder);
  void Close();
  bool IsOpen() const { return lock_ != nullptr; }
  // Called for each new press.
  std::function<void(const QImage&)> OnPress;

 private:
  void Scan();

  std::unique_ptr<QLockFile> lock_;
  QFileSystemWatcher watcher_;
  QTimer retry_;
  QString folder_;
  QSet<QString> taken_;
  struct Stamp {
    qint64 bytes = 0;
    qint64 modified = 0;
    bool operator==(const Stamp&) const = default;
  };
  QHash<QString, Stamp> refused_;
  struct Attempts {
    Stamp stamp;
    int count = 0;
  };
  QHash<QString, Attempts> unreadable_;
  static constexpr int kReadAttempts = 25;  // 5 s of retries
  static constexpr int kAllocationLimitMb = 8;
};
