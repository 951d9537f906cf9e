#include "launcher/UsersFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Clock.h"
#include "foundation/PrivateFiles.h"
#include "foundation/SafeFile.h"
#include "foundation/StationFile.h"
#include "foundation/TextCodec.h"
#include "foundation/TreeFiles.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "launcher/StoredPrints.h"
#include "launcher/UsersFileMarks.h"

UserTableType UserTable;
USER_INFO LoginUser = NoUser();
QString UsersFilePath;

namespace {
constexpr int kHeaderSize = 10;  // marker and checksum

// A lock of the users file is held for a read and a write; one older than
// this whose holder cannot be told (no readable holder, another machine) is
// taken as left behind.  A holder that still runs keeps it whatever its age:
// QLockFile removes a lock file only when it can lock the file itself.
constexpr int kLeftBehindLockMs = 10000;
// The pause between two tries to take a held lock.
constexpr int kLockRetryMs = 20;

// The lock of one change of the users file.  A lock whose holder has ended
// (in any account) is taken over; a held one is waited for at most
// kUsersFileLockWaitMs, with the event loop running but no user input.
class UsersFileLock {
 public:
  explicit UsersFileLock(const QString& usersFile) : path_(UsersFileLockPath(usersFile)), lock_(path_) {
    lock_.setStaleLockTime(kLeftBehindLockMs);
  }
  bool Take(QString* error) {
    const int64_t deadline = Clock::TickCount() + kUsersFileLockWaitMs;
    for (;;) {
      // Made owner-only, never readable by others even for a moment.
      const mode_t umask = ::umask(077);
      const bool taken = lock_.tryLock(0);
      ::umask(umask);
      if (taken) {
        // In a folder the accounts of a group share, any of them can take
        // over a lock left behind.
        struct stat folder {};
        if (::stat(QFile::encodeName(QFileInfo(path_).path()).constData(), &folder) == 0 && (folder.st_mode & S_IWGRP))
          ::chmod(QFile::encodeName(path_).constData(), 0660);
        return true;
      }
      if (lock_.error() != QLockFile::LockFailedError) {
        if (error)
          *error = lock_.error() == QLockFile::PermissionError
                       ? QStringLiteral("its lock file %1 cannot be made: permission denied").arg(path_)
                       : QStringLiteral("its lock file %1 cannot be made").arg(path_);
        return false;
      }
      if (Clock::TickCount() >= deadline) {
        if (error)
          *error = QStringLiteral("another user management is changing it and holds %1; try again").arg(path_);
        return false;
      }
      Clock::PauseWithoutInput(kLockRetryMs);
    }
  }

 private:
  QString path_;
  QLockFile lock_;
};

bool IsDigestText(const QByteArray& digest) {
  if (digest.size() != 32) return false;
  for (char c : digest)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Keeps a users file about to be replaced under a new name beside it; the new name, or
// empty when it could not be renamed.
QString RenameAside(const QString& path) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  QString aside = path + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFile::exists(aside); ++n) aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
  return StationFile::Rename(path, aside, nullptr) ? aside : QString();
}

// The stored prints named by the records of a users file about to be
// replaced, read whatever its checksum says (its records may still name
// prints); none for a file that cannot be read.
QList<QByteArray> PrintReferencesIn(const QString& path) {
  QList<QByteArray> references;
  QByteArray bytes;
  if (!StationFile::Read(path, &bytes, nullptr, -1, true)) return references;
  const qint64 headerAndCount = kHeaderSize + 4;
  for (qint64 at = headerAndCount; at + USER_INFO::kSize <= bytes.size(); at += USER_INFO::kSize) {
    const QByteArray print = USER_INFO::FromBytes(bytes.constData() + at).Template;
    if (StoredPrints::IsReference(print)) references << print;
  }
  return references;
}
}  // namespace

uint8_t ByteSum(const QByteArray& bytes) {
  uint8_t sum = 0;
  for (char c : bytes) sum = uint8_t(sum + uint8_t(c));
  return sum;
}

QByteArray PasswordDigest(const QByteArray& password) {
  return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
}

QByteArray PasswordDigest(const QString& password) { return PasswordDigest(TextCodec::ToLocal8(password)); }

bool DigestsEqual(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::max(a.size(), b.size());
  unsigned diff = unsigned(a.size() ^ b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned x = i < a.size() ? uint8_t(a[i]) : 0u;
    const unsigned y = i < b.size() ? uint8_t(b[i]) : 0u;
    diff |= x ^ y;
  }
  return diff == 0;
}

bool FitsUsersFile(const QString& text) { return TextCodec::FromLocal8(TextCodec::ToLocal8(text)) == text; }

std::unique_ptr<QFile> OpenUsersFile(const QString& path, const QByteArray& marker, QString* unreadable) {
  const auto cannotRead = [unreadable](const QString& reason) -> std::unique_ptr<QFile> {
    if (unreadable) *unreadable = reason.isEmpty() ? QStringLiteral("read error") : reason;
    return nullptr;
  };
  // Opened from the station's root without following a link at any step;
  // a link or anything but a plain file is not read.
  QString why;
  const int fd = StationFile::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, &why).Release();
  if (fd < 0) {
    if (errno == ENOENT) return nullptr;  // missing
    if (errno == ELOOP && why.startsWith(path)) return cannotRead(QStringLiteral("a symbolic link"));
    return cannotRead(why);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return cannotRead(QStringLiteral("not a plain file"));
  }
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return cannotRead(file->errorString());
  }
  // A read that fails is a read error, not a short file.
  const auto readError = [&file] { return file->error() == QFileDevice::ReadError; };
  if (file->read(marker.size()) != marker) return readError() ? cannotRead(file->errorString()) : nullptr;
  char checksum = 0;
  if (!file->getChar(&checksum)) return readError() ? cannotRead(file->errorString()) : nullptr;
  uint8_t sum = 0;
  while (!file->atEnd()) {
    const QByteArray chunk = file->read(64 * 1024);
    if (chunk.isEmpty()) return cannotRead(file->errorString());
    sum = uint8_t(sum + ByteSum(chunk));
  }
  if (readError()) return cannotRead(file->errorString());
  if (sum != uint8_t(checksum)) return nullptr;
  if (!file->seek(marker.size() + 1)) return cannotRead(file->errorString());
  return file;
}

int ReadUsersFile(QString* unreadable) { return ReadUsersFile(UsersFilePath, UserTable, unreadable); }

int ReadUsersFile(const QString& path, UserTableType& table, QString* unreadable) {
  QString reason;
  std::unique_ptr<QFile> file = OpenUsersFile(path, QByteArray(kUsersFileMarker), &reason);
  if (unreadable) *unreadable = reason;
  if (!file) return reason.isEmpty() ? kUsersFileMissingOrDamaged : kUsersFileUnreadable;
  const QByteArray countBytes = file->read(4);
  if (countBytes.size() != 4) return 0;
  const int32_t count = qFromLittleEndian<int32_t>(countBytes.constData());
  for (int32_t i = 0; i < count; ++i) {
    const QByteArray record = file->read(USER_INFO::kSize);
    if (record.size() < USER_INFO::kSize) break;
    USER_INFO user = USER_INFO::FromBytes(record.constData());
    const QByteArray key = user.Name;
    table[key] = std::move(user);
  }
  return 0;
}

QByteArray UsersFileBytes() {
  QByteArray body(4, '\0');
  qToLittleEndian<int32_t>(int32_t(UserTable.size()), body.data());
  for (const auto& [name, user] : UserTable) body += user.ToBytes();
  QByteArray file(kUsersFileMarker);
  file += char(ByteSum(body));
  file += body;
  return file;
}

bool WriteUsersFile(QString* error) {
  if (UsersFilePath.isEmpty()) {
    if (error) *error = QStringLiteral("no users file was read");
    return false;
  }
  return PrivateFiles::Write(UsersFilePath, UsersFileBytes(), error);
}

QString UsersFileLockPath(const QString& usersFile) { return usersFile + QStringLiteral(".lock"); }

UsersChange ChangeUsersFile(const std::function<bool(UserTableType&)>& change, QString* error) {
  if (UsersFilePath.isEmpty()) {
    if (error) *error = QStringLiteral("no users file was read");
    return UsersChange::Failed;
  }
  UsersFileLock lock(UsersFilePath);
  if (!lock.Take(error)) return UsersChange::Failed;
  UserTableType now;
  QString unreadable;
  const int read = ReadUsersFile(UsersFilePath, now, &unreadable);
  if (read != 0) {
    // Never written anew from what this process last saw: the accounts
    // another change wrote would be lost.
    if (error)
      *error = read == kUsersFileUnreadable        ? unreadable
               : !QFileInfo::exists(UsersFilePath) ? QStringLiteral("it no longer exists")
                                                   : QStringLiteral("it fails its checks");
    return UsersChange::Failed;
  }
  UserTableType changed = now;
  if (!change(changed)) {
    UserTable = std::move(now);
    return UsersChange::Refused;
  }
  std::swap(UserTable, changed);
  if (WriteUsersFile(error)) return UsersChange::Written;
  UserTable = std::move(now);
  return UsersChange::Failed;
}

namespace {
// A station's users file that held the users and is now missing, damaged
// or empty is never replaced by the default account (any account of the
// group could otherwise bring it back with the password of the settings):
// a warning names it, and nothing is made, renamed or written.
bool HeldTheUsers() {
  if (!UsersFileExisted(UsersFilePath)) return false;
  struct stat st {};
  const bool missing = ::lstat(QFile::encodeName(UsersFilePath).constData(), &st) != 0 && errno == ENOENT;
  ShowWarning(LangText(missing ? "langa21" : "langa22").replace(QLatin1String("%1"), UsersFilePath));
  UsersFilePath.clear();
  return true;
}
}  // namespace

void LoadUsers(bool workstationMode) {
  const QString folder = UsersFolder();
  if (folder.isEmpty()) {
    // Never read or write users through a link.
    UsersFilePath.clear();
    ShowWarning(LangText("langa16").replace(QLatin1String("%1"), UsersDataFolderName()));
    return;
  }
  UsersFilePath =
      QDir(folder).filePath(workstationMode ? QStringLiteral("userdata.dat") : QStringLiteral("userdata_sa.dat"));
  // A file that exists but cannot be read (no permission, a folder, a
  // link) is no damaged file: it and every account in it stay as they are,
  // and nothing is written.
  const auto unreadable = [](const QString& reason) {
    ShowWarning(LangText("langa17").replace(QLatin1String("%1"), UsersFilePath).replace(QLatin1String("%2"), reason));
    UsersFilePath.clear();
  };
  QString reason;
  if (ReadUsersFile(&reason) == kUsersFileUnreadable) return unreadable(reason);
  if (!UserTable.empty()) return MarkUsersFileExists(UsersFilePath);
  if (HeldTheUsers()) return;

  const QByteArray key = AdminDigestKey(LauncherLocaleId());
  const QByteArray digest = ConfigMgr::Instance().GetString(key, QByteArray()).trimmed().toLower();
  if (!IsDigestText(digest)) {
    ShowWarning(LangText("langa13").replace(QLatin1String("%1"), QString::fromLatin1(key)));
    return;
  }
  // The default account is made as a change of the file: another start
  // may have made it, or another user management written accounts,
  // meanwhile.
  UsersFileLock lock(UsersFilePath);
  QString error;
  if (!lock.Take(&error)) {
    ShowWarning(LangText("langb12").replace(QLatin1String("%1"), UsersFilePath).replace(QLatin1String("%2"), error));
    return;
  }
  UserTable.clear();
  const int read = ReadUsersFile(&reason);
  if (read == kUsersFileUnreadable) return unreadable(reason);
  if (!UserTable.empty()) return MarkUsersFileExists(UsersFilePath);
  if (HeldTheUsers()) return;
  // Any file about to be replaced is kept aside: a damaged one, and one
  // that passes its checks but holds no account.  The prints its records
  // name go aside with it.
  if (QFile::exists(UsersFilePath)) {
    const QList<QByteArray> prints = PrintReferencesIn(UsersFilePath);
    const QString aside = RenameAside(UsersFilePath);
    const char* text = read != 0 ? "langa12" : "langa14";
    if (aside.isEmpty()) {
      // The file stays where it is; nothing is written over it.
      ShowWarning(LangText(text).replace(QLatin1String("%1"), UsersFilePath).replace(QLatin1String("%2"), UsersFilePath));
      return;
    }
    for (const QByteArray& print : prints) StoredPrints::SetAside(print, aside.mid(UsersFilePath.size()));
    ShowWarning(LangText(text).replace(QLatin1String("%1"), aside).replace(QLatin1String("%2"), aside));
  }
  USER_INFO admin;
  admin.Name = QByteArrayLiteral("SYSTEM");
  admin.PasswordDigest = digest;
  admin.Rights.fill(0);
  admin.Description = QByteArrayLiteral("system administrator");
  UserTable[admin.Name] = admin;
  if (WriteUsersFile()) MarkUsersFileExists(UsersFilePath);
}
