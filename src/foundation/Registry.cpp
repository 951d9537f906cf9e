#include "foundation/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/PrivateFiles.h"

namespace Registry {
namespace {
// Group names of QSettings may not hold "\" or "/" themselves; the key path
// maps onto nested groups.
QString ValuePath(const QString& key, const QString& name) { return key + QLatin1Char('/') + name; }

// While it lives, files are made owner-only whatever the process's umask:
// the settings writer makes a temporary file and a lock file beside the
// registry.  Writes happen on the thread that runs the program's windows.
class OwnerOnlyUmask {
 public:
  OwnerOnlyUmask() : old_(::umask(077)) {}
  ~OwnerOnlyUmask() { ::umask(old_); }
  OwnerOnlyUmask(const OwnerOnlyUmask&) = delete;
  OwnerOnlyUmask& operator=(const OwnerOnlyUmask&) = delete;

 private:
  mode_t old_;
};

// The file when it may be read: in the owner-only folder and no link.
QString ReadablePath() {
  if (PrivateFiles::NerovaFolder().isEmpty()) return {};
  const QString path = FilePath();
  return PrivateFiles::IsPlainOrMissing(path) ? path : QString();
}

// The file made owner-only before anything is written into it (the
// settings writer keeps the mode of an existing file); empty when it may
// not be written.
QString WritablePath() {
  if (PrivateFiles::NerovaFolder().isEmpty()) return {};
  const QString path = FilePath();
  return PrivateFiles::EnsureOwnerOnly(path) ? path : QString();
}
}  // namespace

QString FilePath() { return PrivateFiles::DataHome() + QStringLiteral("/Nerova/registry.ini"); }

bool IsPrivate() {
  if (PrivateFiles::NerovaFolder().isEmpty()) return false;
  struct stat st {};
  if (::lstat(QFile::encodeName(FilePath()).constData(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool KeyExists(const QString& key) {
  const QString path = ReadablePath();
  if (path.isEmpty()) return false;
  QSettings ini(path, QSettings::IniFormat);
  ini.beginGroup(key);
  return !ini.childKeys().isEmpty() || !ini.childGroups().isEmpty();
}

QString Value(const QString& key, const QString& name) {
  const QString path = ReadablePath();
  if (path.isEmpty()) return {};
  QSettings ini(path, QSettings::IniFormat);
  return ini.value(ValuePath(key, name)).toString();
}

bool SetValue(const QString& key, const QString& name, const QString& value) {
  const OwnerOnlyUmask ownerOnly;
  const QString path = WritablePath();
  if (path.isEmpty()) return false;
  QSettings ini(path, QSettings::IniFormat);
  ini.setValue(ValuePath(key, name), value);
  ini.sync();
  return ini.status() == QSettings::NoError;
}

bool RemoveKey(const QString& key) {
  if (!QFile::exists(FilePath())) return true;
  const OwnerOnlyUmask ownerOnly;
  const QString path = WritablePath();
  if (path.isEmpty()) return false;
  QSettings ini(path, QSettings::IniFormat);
  ini.remove(key);
  ini.sync();
  return ini.status() == QSettings::NoError;
}

}  // namespace Registry

bool IsFingerprintControlRegistered() { return Registry::KeyExists(QString::fromLatin1(kFingerprintClassKey)); }

bool IsFingerprintDriverInstalled() { return Registry::KeyExists(QString::fromLatin1(kFingerprintDriverKey)); }
