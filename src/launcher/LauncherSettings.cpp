#include "launcher/LauncherSettings.h"

#include <QDebug>
#include <QDir>

#include "foundation/TextCodec.h"
#include "foundation/TreeFiles.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"

QString VersionText;

QString LauncherSettingsPath() {
  return WritablePath(QDir::currentPath() + u'/' + QLatin1String(kLauncherSettingsFile));
}

bool LoadLauncherSettings() {
  ConfigMgr& settings = ConfigMgr::Instance();
  if (!settings.Load(LauncherSettingsPath())) return false;
  const bool workstation = settings.GetInt("RunAt", 0) != 0;
  // The version describes the delivery: the tree's file says it, so an
  // upgrade shows at once, whatever the station's copy still holds.
  ConfigMgr delivered;
  const bool fromTree = delivered.Load(QDir::currentPath() + u'/' + QLatin1String(kLauncherSettingsFile)) &&
                        delivered.Contains("Version");
  VersionText = TextCodec::FromLocal8((fromTree ? delivered : settings).GetString("Version", "V1.0"));
  return workstation;
}

QString UnreadableLauncherSettings(QString* reason) {
  ConfigMgr probe;
  QString why;
  const QString path = LauncherSettingsPath();
  if (probe.Load(path, &why)) return {};
  if (why.isEmpty()) {
    // Missing: the tree's own may be there but closed to this account.
    const QString tree = QDir::currentPath() + u'/' + QLatin1String(kLauncherSettingsFile);
    if (tree == path || probe.Load(tree, &why) || why.isEmpty()) return {};
    if (reason) *reason = why;
    return tree;
  }
  if (reason) *reason = why;
  return path;
}

QString ReadCurrentUser() {
  ConfigMgr& settings = ConfigMgr::Instance();
  if (!settings.Load(LauncherSettingsPath())) return {};
  return TextCodec::FromLocal8(settings.GetString("CurrentUser", QByteArray()));
}

void SaveCurrentUser(const QString& name) {
  ConfigMgr& settings = ConfigMgr::Instance();
  const QString path = LauncherSettingsPath();
  QString unreadable;
  if (!settings.Load(path, &unreadable) && !unreadable.isEmpty()) {
    qWarning().noquote() << "Dorvi: the current user was not saved:" << path << "cannot be read:" << unreadable;
    return;
  }
  settings.Set("CurrentUser", TextCodec::ToLocal8(name));
  if (!settings.Save(path)) qWarning().noquote() << "Dorvi: the current user could not be saved to" << path;
}

QByteArray AdminDigestKey(int localeId) {
  return localeId == kChineseLocaleId ? QByteArrayLiteral("AdminDigest.2052") : QByteArrayLiteral("AdminDigest");
}
