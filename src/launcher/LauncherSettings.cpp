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

QString ReadCurrentUser() {
  ConfigMgr& settings = ConfigMgr::Instance();
  if (!settings.Load(LauncherSettingsPath())) return {};
  return TextCodec::FromLocal8(settings.GetString("CurrentUser", QByteArray()));
}

void SaveCurrentUser(const QString& name) {
  ConfigMgr& settings = ConfigMgr::Instance();
  settings.Load(LauncherSettingsPath());
  settings.Set("CurrentUser", TextCodec::ToLocal8(name));
  const QString path = LauncherSettingsPath();
  if (!settings.Save(path)) qWarning().noquote() << "Dorvi: the current user could not be saved to" << path;
}

QByteArray AdminDigestKey(int localeId) {
  return localeId == kChineseLocaleId ? QByteArrayLiteral("AdminDigest.2052") : QByteArrayLiteral("AdminDigest");
}
