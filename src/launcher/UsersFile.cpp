#include "launcher/UsersFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/PrivateFiles.h"
#include "foundation/SafeFile.h"
#include "foundation/TextCodec.h"
#include "foundation/TreeFiles.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "launcher/StoredPrints.h"

UserTableType UserTable;
USER_INFO LoginUser = NoUser();
QString UsersFilePath;

namespace {
constexpr int kHeaderSize = 10;  // marker and checksum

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
  // The name itself moves (a link is moved, not followed).
  return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0 ? aside : QString();
}

// The stored prints named by the records of a users file about to be
// replaced, read whatever its checksum says (its records may still name
// prints); none for a file that cannot be read.
QList<QByteArray> PrintReferencesIn(const QString& path) {
  QList<QByteArray> references;
  QFile file(path);
  if (!PrivateFiles::IsPlainOrMissing(path) || !file.open(QIODevice::ReadOnly)) return references;
  const qint64 headerAndCount = kHeaderSize + 4;
  const qint64 records = std::max<qint64>(0, (file.size() - headerAndCount) / USER_INFO::kSize);
  if (!file.seek(headerAndCount)) return references;
  for (qint64 i = 0; i < records; ++i) {
    const QByteArray record = file.read(USER_INFO::kSize);
    if (record.size() < USER_INFO::kSize) break;
    const QByteArray print = USER_INFO::FromBytes(record.constData()).Template;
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
  // Opened without following a link; a link or anything but a plain file
  // is not read.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return nullptr;  // missing
    if (errno == ELOOP) return cannotRead(QStringLiteral("a symbolic link"));
    return cannotRead(QString::fromLocal8Bit(std::strerror(errno)));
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

int ReadUsersFile(QString* unreadable) {
  QString reason;
  std::unique_ptr<QFile> file = OpenUsersFile(UsersFilePath, QByteArray(kUsersFileMarker), &reason);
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
    UserTable[key] = std::move(user);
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

QString UsersFolder() { return UsersDataFolder(); }

void LoadUsers(bool workstationMode) {
  const QString folder = UsersFolder();
  if (folder.isEmpty()) {
    // Never read or write users through a link or someone else's folder.
    UsersFilePath.clear();
    ShowWarning(LangText("langa16").replace(QLatin1String("%1"), UsersDataFolderName()));
    return;
  }
  UsersFilePath =
      QDir(folder).filePath(workstationMode ? QStringLiteral("userdata.dat") : QStringLiteral("userdata_sa.dat"));
  const bool link = QFileInfo(UsersFilePath).isSymLink();
  QString reason;
  const int read = ReadUsersFile(&reason);
  if (read == kUsersFileUnreadable && !link) {
    // A file that exists but cannot be read is no damaged file: it and
    // every account in it stay as they are, and nothing is written.
    ShowWarning(LangText("langa17").replace(QLatin1String("%1"), UsersFilePath).replace(QLatin1String("%2"), reason));
    UsersFilePath.clear();
    return;
  }
  if (!UserTable.empty()) return;

  const QByteArray key = AdminDigestKey(LauncherLocaleId());
  const QByteArray digest = ConfigMgr::Instance().GetString(key, QByteArray()).trimmed().toLower();
  if (!IsDigestText(digest)) {
    ShowWarning(LangText("langa13").replace(QLatin1String("%1"), QString::fromLatin1(key)));
    return;
  }
  // Any file about to be replaced is kept aside: a damaged one, one that
  // passes its checks but holds no account, and a link (the link itself
  // moves; what it points to is never read).  The prints its records name
  // go aside with it.
  if (link || QFile::exists(UsersFilePath)) {
    const QList<QByteArray> prints = link ? QList<QByteArray>() : PrintReferencesIn(UsersFilePath);
    const QString aside = RenameAside(UsersFilePath);
    const char* text = link ? "langa18" : read != 0 ? "langa12" : "langa14";
    if (aside.isEmpty()) {
      // The file stays where it is; nothing is written over it.
      ShowWarning(LangText(text).replace(QLatin1String("%1"), UsersFilePath).replace(QLatin1String("%2"), UsersFilePath));
      return;
    }
    for (const QByteArray& print : prints) StoredPrints::SetAside(print, aside.mid(UsersFilePath.size()));
    ShowWarning(LangText(text).replace(QLatin1String("%1"), link ? UsersFilePath : aside).replace(QLatin1String("%2"), aside));
  }
  USER_INFO admin;
  admin.Name = QByteArrayLiteral("SYSTEM");
  admin.PasswordDigest = digest;
  admin.Rights.fill(0);
  admin.Description = QByteArrayLiteral("system administrator");
  UserTable[admin.Name] = admin;
  WriteUsersFile();
}
