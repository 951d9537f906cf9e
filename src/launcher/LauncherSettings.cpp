#include "launcher/LauncherSettings.h"

#include "foundation/TextCodec.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"

QString VersionText;

bool LoadLauncherSettings() {
  ConfigMgr& settings = ConfigMgr::Instance();
  if (!settings.Load(QString::fromLatin1(kLauncherSettingsFile))) return false;
  const bool workstation = settings.GetInt("RunAt", 0) != 0;
  VersionText = TextCodec::FromLocal8(settings.GetString("Version", "V1.0"));
  return workstation;
}

QString ReadCurrentUser() {
  ConfigMgr& settings = ConfigMgr::Instance();
  if (!settings.Load(QString::fromLatin1(kLauncherSettingsFile))) return {};
  return TextCodec::FromLocal8(settings.GetString("CurrentUser", QByteArray()));
}

void SaveCurrentUser(const QString& name) {
  ConfigMgr& settings = ConfigMgr::Instance();
  settings.Load(QString::fromLatin1(kLauncherSettingsFile));
  settings.Set("CurrentUser", TextCodec::ToLocal8(name));
  settings.Save(QString::fromLatin1(kLauncherSettingsFile));
}

QByteArray AdminDigestKey(int localeId) {
  return localeId == kChineseLocaleId ? QByteArrayLiteral("AdminDigest.2052") : QByteArrayLiteral("AdminDigest");
}
