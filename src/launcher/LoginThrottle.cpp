#include "launcher/LoginThrottle.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <algorithm>
#include <cerrno>

#include "foundation/PrivateFiles.h"
#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"

namespace {
// Far more than the users of one file ever make.
constexpr qint64 kMaxStoreBytes = 1024 * 1024;

QString LauncherStore() {
  const QString folder = UsersDataFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("logins.dat"));
}
}  // namespace

LoginThrottle::LoginThrottle()
    : LoginThrottle([] { return QDateTime::currentMSecsSinceEpoch(); }, LauncherStore) {}

LoginThrottle::LoginThrottle(std::function<qint64()> nowMs, std::function<QString()> storePath)
    : now_(std::move(nowMs)), store_(std::move(storePath)) {}

LoginThrottle& LoginThrottle::Instance() {
  static LoginThrottle throttle;
  return throttle;
}

// One line per user: the name's bytes in hex, the failures, the time from
// which the next try is allowed (ms).
void LoginThrottle::Load() {
  const QString path = store_ ? store_() : QString();
  if (path.isEmpty()) return;
  // Read from the station's root without following a link; a link, a
  // file that cannot be read or one far too large is not taken.
  QByteArray bytes;
  if (!StationFile::Read(path, &bytes, nullptr, kMaxStoreBytes, true)) {
    if (errno == ENOENT && !unsaved_) records_.clear();
    return;
  }
  QHash<QByteArray, Record> records;
  for (const QByteArray& line : bytes.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');  // an empty name is an empty field
    if (fields.size() != 3) continue;
    bool countOk = false;
    bool timeOk = false;
    Record r;
    r.failures = fields[1].toInt(&countOk);
    r.allowedAt = fields[2].toLongLong(&timeOk);
    if (countOk && timeOk && r.failures > 0) records.insert(QByteArray::fromHex(fields[0]), r);
  }
  if (!unsaved_) {
    records_ = records;
    return;
  }
  // Counts the file could not take are kept; another launcher's stored
  // counts are added to them, the higher of each.
  for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
    Record& r = records_[it.key()];
    r.failures = std::max(r.failures, it->failures);
    r.allowedAt = std::max(r.allowedAt, it->allowedAt);
  }
}

void LoginThrottle::Save() {
  const QString path = store_ ? store_() : QString();
  if (path.isEmpty()) return;
  QByteArray text;
  for (auto it = records_.constBegin(); it != records_.constEnd(); ++it)
    text += it.key().toHex() + ' ' + QByteArray::number(it->failures) + ' ' + QByteArray::number(it->allowedAt) + '\n';
  QString error;
  if (PrivateFiles::Write(path, text, &error)) {
    unsaved_ = false;
    storeProblem_.clear();
    return;
  }
  if (!unsaved_) {
    storeProblem_ = path;
    storeReason_ = error;
  }
  unsaved_ = true;
}

QString LoginThrottle::TakeStoreProblem(QString* reason) {
  if (reason) *reason = storeReason_;
  QString problem;
  std::swap(problem, storeProblem_);
  return problem;
}

qint64 LoginThrottle::WaitMs(const QByteArray& user) {
  Load();
  const auto found = records_.constFind(user);
  if (found == records_.constEnd()) return 0;
  return std::clamp<qint64>(found->allowedAt - now_(), 0, kLongestWaitMs);
}

void LoginThrottle::Failed(const QByteArray& user) {
  Load();
  Record& r = records_[user];
  ++r.failures;
  if (r.failures >= kFreeTries) {
    const int doublings = std::min(r.failures - kFreeTries, 16);
    r.allowedAt = now_() + std::min(kLongestWaitMs, kFirstWaitMs << doublings);
  }
  Save();
}

void LoginThrottle::Succeeded(const QByteArray& user) {
  Load();
  if (records_.remove(user) != 0) Save();
}
