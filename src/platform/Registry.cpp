/*
 * Stores text values under key paths in one per-user INI file. Each read or write builds its own
 * QSettings on that file, so nothing is kept here between calls. The two checks at the end ask
 * whether a fixed key holds anything.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Registry {
namespace {
// Group names of QSettings may not hold "\" or "/" themselves; the key path
// maps onto nested groups.
QString ValuePath(const QString& key, const QString& name) { return key + QLatin1Char('/') + name; }
}  // namespace

QString FilePath() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(base).filePath(QStringLiteral("Nerova/registry.ini"));
}

bool KeyExists(const QString& key) {
  QSettings ini(FilePath(), QSettings::IniFormat);
  ini.beginGroup(key);
  // A key exists only through its contents: one direct value or one subgroup is enough.
  return !ini.childKeys().isEmpty() || !ini.childGroups().isEmpty();
}

QString Value(const QString& key, const QString& name) {
  QSettings ini(FilePath(), QSettings::IniFormat);
  return ini.value(ValuePath(key, name)).toString();
}

bool SetValue(const QString& key, const QString& name, const QString& value) {
  QDir().mkpath(QFileInfo(FilePath()).path());
  QSettings ini(FilePath(), QSettings::IniFormat);
  ini.setValue(ValuePath(key, name), value);
  // Writes the change out now, so that status() can report a failed write.
  ini.sync();
  return ini.status() == QSettings::NoError;
}

bool RemoveKey(const QString& key) {
  // With no file there is nothing to remove, which counts as success.
  if (!QFile::exists(FilePath())) return true;
  QSettings ini(FilePath(), QSettings::IniFormat);
  ini.remove(key);
  ini.sync();
  return ini.status() == QSettings::NoError;
}

}  // namespace Registry

bool IsFingerprintControlRegistered() { return Registry::KeyExists(QString::fromLatin1(kFingerprintClassKey)); }

bool IsFingerprintDriverInstalled() { return Registry::KeyExists(QString::fromLatin1(kFingerprintDriverKey)); }
