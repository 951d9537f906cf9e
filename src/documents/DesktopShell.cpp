#include "DesktopShell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "foundation/Presenter.h"
#include "DocumentLists.h"

namespace {
IShellOperations* g_shellOperations = nullptr;

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Asks the desktop's file manager to show `path` selected; false when there
// is no file manager on the session bus or it refused.
bool ShowItemsOverDBus(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kFileManagerService);
  if (!registered.isValid() || !registered.value()) return false;
  QDBusInterface manager(kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), kFileManagerService,
                         bus);
  manager.setTimeout(5000);
  const QDBusMessage reply = manager.call(QStringLiteral("ShowItems"),
                                          QStringList{QUrl::fromLocalFile(path).toString()}, QString());
  return reply.type() == QDBusMessage::ReplyMessage;
}
}  // namespace

IShellOperations& ShellOperations() {
  static DesktopShell desktop;
  return g_shellOperations ? *g_shellOperations : desktop;
}

void SetShellOperations(IShellOperations* service) { g_shellOperations = service; }

void DesktopShell::Open(const QString& target) {
  // Without the desktop's opener (or when it cannot be started) the user
  // is told, naming what was to be opened.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty() || !QProcess::startDetached(opener, {target}))
    PresentMessage(QStringLiteral("无法打开“%1”：桌面没有打开它的程序（xdg-open）。").arg(target),
                   kApplicationName, MB_OK | MB_ICONWARNING);
}

void DesktopShell::ShowInFolder(const QString& path) {
  if (ShowItemsOverDBus(path)) return;
  Open(QFileInfo(path).absolutePath());
}

bool DesktopShell::MoveToTrash(const QString& path) {
  if (!QFileInfo::exists(path)) return false;
  return QFile::moveToTrash(path);
}
