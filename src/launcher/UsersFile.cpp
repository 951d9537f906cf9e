#include "launcher/UsersFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <QtEndian>

#include "foundation/SafeFile.h"
#include "foundation/TextCodec.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "platform/PrivateFiles.h"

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

std::unique_ptr<QFile> OpenUsersFile(const QString& path, const QByteArray& marker) {
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) return nullptr;
  if (file->read(marker.size()) != marker) return nullptr;
  char checksum = 0;
  if (!file->getChar(&checksum)) return nullptr;
  uint8_t sum = 0;
  while (!file->atEnd()) {
    const QByteArray chunk = file->read(64 * 1024);
    if (chunk.isEmpty()) return nullptr;  // a read error
    sum = uint8_t(sum + ByteSum(chunk));
  }
  if (sum != uint8_t(checksum)) return nullptr;
  if (!file->seek(marker.size() + 1)) return nullptr;
  return file;
}

int ReadUsersFile() {
  if (!PrivateFiles::IsPlainOrMissing(UsersFilePath)) return 1;
  std::unique_ptr<QFile> file = OpenUsersFile(UsersFilePath, QByteArray(kUsersFileMarker));
  if (!file) return 1;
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

bool WriteUsersFile() {
  if (UsersFilePath.isEmpty()) return false;
  return PrivateFiles::Write(UsersFilePath, UsersFileBytes());
}

QString UsersFolder() { return PrivateFiles::NerovaFolder(); }

void LoadUsers(bool workstationMode) {
  const QString folder = UsersFolder();
  if (folder.isEmpty()) {
    // Never read or write users through a link or someone else's folder.
    UsersFilePath.clear();
    ShowWarning(LangText("langa16").replace(QLatin1String("%1"), PrivateFiles::DataHome() + QStringLiteral("/Nerova")));
    return;
  }
  UsersFilePath =
      QDir(folder).filePath(workstationMode ? QStringLiteral("userdata.dat") : QStringLiteral("userdata_sa.dat"));
  const bool damaged = ReadUsersFile() != 0;
  if (!UserTable.empty()) return;

  const QByteArray key = AdminDigestKey(LauncherLocaleId());
  const QByteArray digest = ConfigMgr::Instance().GetString(key, QByteArray()).trimmed().toLower();
  if (!IsDigestText(digest)) {
    ShowWarning(LangText("langa13").replace(QLatin1String("%1"), QString::fromLatin1(key)));
    return;
  }
  // Any file about to be replaced is kept aside: a damaged one, and one
  // that passes its checks but holds no account.
  if (QFile::exists(UsersFilePath) || !PrivateFiles::IsPlainOrMissing(UsersFilePath)) {
    const QString aside = RenameAside(UsersFilePath);
    const char* text = damaged ? "langa12" : "langa14";
    if (aside.isEmpty()) {
      // The file stays where it is; nothing is written over it.
      ShowWarning(LangText(text).replace(QLatin1String("%1"), UsersFilePath));
      return;
    }
    ShowWarning(LangText(text).replace(QLatin1String("%1"), aside));
  }
  USER_INFO admin;
  admin.Name = QByteArrayLiteral("SYSTEM");
  admin.PasswordDigest = digest;
  admin.Rights.fill(0);
  admin.Description = QByteArrayLiteral("system administrator");
  UserTable[admin.Name] = admin;
  WriteUsersFile();
}
