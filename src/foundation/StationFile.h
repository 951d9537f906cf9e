#pragma once
// The one way every reader and writer opens a file of the station.
//
// Every account of the station's group can write every file in it, so a
// name in the station may have been replaced by a link to a file of
// another account, or a folder on the way by a link out of the station.  A
// path in the station (a station apart from the tree, see TreeFiles.h) is
// therefore opened from the station's root one name at a time, with
// O_NOFOLLOW at every step: a link anywhere on the way, or at the name
// itself, is refused and named, and nothing is read or written outside the
// station.  A safe write puts its temporary file beside the name and
// renames it over the name, both relative to the folder opened that way.
//
// A path outside the station, and every path of a tree that is its own
// station (an account's own copy), is opened as the system resolves it, as
// before: the account's own links are followed.
//
// A refusal's reason names the path (or the link on the way) and what is
// wrong; a failure of the system gives the system's reason, and the caller
// names the file.  Qt Core and POSIX only; safe from any thread.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace StationFile {

// An open file descriptor, closed when the holder goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// True when `path` lies in a station apart from the tree: it is then
// opened without following any link.
bool InStation(const QString& path);

// Opens the folder `folder`; with `make` the missing folders on the way are
// made (in the station 2770, whatever the umask).  Closed descriptor and
// the reason in `error` on failure.
Descriptor OpenFolder(const QString& folder, bool make, QString* error);

// Makes the folder `folder` when missing (one level: the folder it lies
// in must exist); in the station it is made 2770 whatever the umask, and a
// link at the name or on the way is refused.  True when it is a folder.
bool MakeFolder(const QString& folder, QString* error);

// Opens the file `path` with the open(2) `flags` (O_CREAT makes it with
// `mode`; outside the station narrowed by the umask, in the station given
// `mode` less what is beyond the group's, whatever the umask).  In the
// station the name must be a plain file: a link, a folder, a device or a
// pipe is refused.  Closed descriptor and the reason in `error` on failure,
// errno then the failure's (ENOENT: the file or a folder on the way is
// missing).
Descriptor Open(const QString& path, int flags, mode_t mode, QString* error);

// The whole file `path`; on failure errno as Open leaves it.  A file
// larger than `maxBytes` (when not negative) is refused (EFBIG).  With
// `plainOnly` a link at the name, or anything but a plain file, is refused
// outside the station too (a private file of the account).
bool Read(const QString& path, QByteArray* data, QString* error, qint64 maxBytes = -1, bool plainOnly = false);

// Writes `data` to `path` through a temporary file beside it and a rename,
// so a failure leaves the previous file as it was.  In the station the file
// is 0660, whatever the umask or the mode it had; elsewhere a new file gets
// 0666 narrowed by the umask, a replaced one keeps its mode.
bool Write(const QString& path, const QByteArray& data, QString* error);

// Writes as Write does a file that holds secrets or user data: owner-only
// (0600), or group-only (0660) in a setgid folder such as the station's,
// from the moment it exists; a link at the name is refused wherever it is.
bool WritePrivate(const QString& path, const QByteArray& data, QString* error);

// Appends `data` to `path`, made when missing; the file's size after it
// in `size` when given.
bool Append(const QString& path, const QByteArray& data, QString* error, qint64* size = nullptr);

// Empty when `path` may be opened by a program that takes a path (a
// database library): no link at any step, and the name missing or a plain
// file.  Otherwise the reason, naming the path.
QString Check(const QString& path);

// Check() of a database file and of the journal files a database library
// makes beside it by name ("-journal", "-wal", "-shm").
QString CheckDatabase(const QString& path);

// Renames `from` to `to` (within the station when either is in it); a
// link at `to` is replaced, never written through.
bool Rename(const QString& from, const QString& to, QString* error);

// Removes the file `path` (a link there is removed, never its target).
bool Remove(const QString& path, QString* error);

// Copies the file `from` to `to` through a temporary file beside `to`;
// with `replace` false an existing `to` is kept and the copy refused
// (`existed` then true).  The copy gets `mode` when given, else the rule of
// Write.
bool Copy(const QString& from, const QString& to, bool replace, QString* error, bool* existed = nullptr,
          mode_t mode = 0);

// The mode a new file outside the station gets: 0666 less the process's
// umask (the account's own).
mode_t NewFileMode();

// Tests: copies are published as on a file system that refuses the
// no-replace rename (NFS, eCryptfs).
void SetNoReplaceRenameRefusedForTests(bool refused);

}  // namespace StationFile
