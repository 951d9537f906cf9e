#include "launcher/LauncherSettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "foundation/Registry.h"
#include "foundation/TextCodec.h"
#include "foundation/TreeFiles.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"

QString VersionText;

QString LauncherSettingsPath() {
  return WritablePath(QDir::currentPath() + u'/' + QLatin1String(kLauncherSettingsFile));
}

namespace {
// Reads the settings at `path`.  The station's copy holds the
// administrator's digests and is shared by the station's group: one that
// is a link or open to others is neither read nor written (the reason in
// `unreadable`).
bool LoadSettings(ConfigMgr& settings, const QString& path, QString* unreadable = nullptr) {
  if (!StationIsTree()) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISLNK(st.st_mode) || (st.st_mode & S_IRWXO))) {
      settings.Clear();
      if (unreadable)
        *unreadable = S_ISLNK(st.st_mode) ? QStringLiteral("a symbolic link, which is never followed")
                                          : QStringLiteral("it is open to others; make it the group's: chmod 660 %1")
                                                .arg(path);
      return false;
    }
  }
  return settings.Load(path, unreadable);
}
}  // namespace

bool LoadLauncherSettings() {
  ConfigMgr& settings = ConfigMgr::Instance();
  if (!LoadSettings(settings, LauncherSettingsPath())) return false;
  // The mode and the version describe the delivery: the tree's file says
  // them, so an upgrade shows at once, whatever the station's copy still
  // holds, and a station copy the administrator made by hand keeps the
  // delivered mode.
  ConfigMgr delivered;
  const bool fromTree = delivered.Load(QDir::currentPath() + u'/' + QLatin1String(kLauncherSettingsFile));
  const ConfigMgr& mode = fromTree && delivered.Contains("RunAt") ? delivered : settings;
  const bool workstation = mode.GetInt("RunAt", 0) != 0;
  const ConfigMgr& version = fromTree && delivered.Contains("Version") ? delivered : settings;
  VersionText = TextCodec::FromLocal8(version.GetString("Version", "V1.0"));
  return workstation;
}

QString UnreadableLauncherSettings(QString* reason) {
  ConfigMgr probe;
  QString why;
  const QString path = LauncherSettingsPath();
  if (LoadSettings(probe, path, &why)) return {};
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

namespace {
// With a station, the user who last started the workstation is the
// account's own: the station's "Dorvi.dat" is every account's, and one
// account's login must not choose whom another account's "-s" manages.
constexpr char kCurrentUserKey[] = "HKEY_CURRENT_USER/Software/Nerova/Dorvi";
constexpr char kCurrentUserName[] = "CurrentUser";
}  // namespace

QString ReadCurrentUser() {
  if (!StationIsTree()) {
    if (!Registry::IsPrivate()) return {};
    return Registry::Value(QString::fromLatin1(kCurrentUserKey), QString::fromLatin1(kCurrentUserName));
  }
  ConfigMgr& settings = ConfigMgr::Instance();
  if (!LoadSettings(settings, LauncherSettingsPath())) return {};
  return TextCodec::FromLocal8(settings.GetString("CurrentUser", QByteArray()));
}

void SaveCurrentUser(const QString& name) {
  const auto notSaved = [](const QString& path, const QString& reason) {
    qWarning().noquote() << "Dorvi: the current user could not be saved to" << path << ":" << reason;
    ShowWarning(LangText("langa24").replace(QLatin1String("%1"), path).replace(QLatin1String("%2"), reason));
  };
  if (!StationIsTree()) {
    if (!Registry::IsPrivate())
      return notSaved(Registry::FilePath(), QStringLiteral("a link, or another owner's file"));
    if (!Registry::SetValue(QString::fromLatin1(kCurrentUserKey), QString::fromLatin1(kCurrentUserName), name))
      notSaved(Registry::FilePath(), QStringLiteral("it cannot be written"));
    return;
  }
  ConfigMgr& settings = ConfigMgr::Instance();
  const QString path = LauncherSettingsPath();
  QString unreadable;
  if (!LoadSettings(settings, path, &unreadable) && !unreadable.isEmpty()) return notSaved(path, unreadable);
  settings.Set("CurrentUser", TextCodec::ToLocal8(name));
  QString error;
  if (!settings.Save(path, &error)) notSaved(path, error);
}

QByteArray AdminDigestKey(int localeId) {
  return localeId == kChineseLocaleId ? QByteArrayLiteral("AdminDigest.2052") : QByteArrayLiteral("AdminDigest");
}
