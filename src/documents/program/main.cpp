// Lumiscribe, the document manager.  One instance at a time: a second
// start ends at once, silently.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include "foundation/ProgramFolderCheck.h"
#include "foundation/TestHookPresenter.h"
#include "foundation/Presenter.h"
#include "documents/ClumiscribeDlg.h"
#include "documents/DocumentFolders.h"
#include "documents/DocumentLists.h"
#include "documents/MenuLook.h"
#include "widgets/WidgetPresenter.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumiscribe"));

  // The single-instance lock lives in the user's runtime folder; it is held
  // for the life of the process (a crashed holder's lock counts as stale).
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  QLockFile instance(QDir(runtime).filePath(QStringLiteral("Lumiscribe")));
  instance.setStaleLockTime(0);
  if (!instance.tryLock(0)) return 0;

  std::unique_ptr<TestHookPresenter> hooks(TestHookPresenter::FromEnvironment());
  if (hooks)
    SetPresenter(hooks.get());
  else
    InstallWidgetPresenter();

  // The database and its backups live beside the program.
  WarnWhenProgramFolderNotWritable(QStringLiteral("Lumiscribe"));

  // The program never makes its database: without it nothing can be
  // listed or stored, which the user learns at once, with the file's name.
  const QString database = DatabaseFileName();
  if (!QFileInfo(database).isFile())
    PresentMessage(QStringLiteral("找不到文档数据库“%1”，文档无法列出、添加或修改。").arg(QDir::toNativeSeparators(database)),
                   kApplicationName, MB_OK | MB_ICONSTOP);
  MenuLook::InstallMenuHook();
  int code = 0;
  {
    ClumiscribeDlg dialog;
    // Test hook: close the window after this many milliseconds.
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("QELTO_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0) QTimer::singleShot(quitAfter, &dialog, &QDialog::close);
    dialog.show();
    dialog.exec();
  }
  MenuLook::RemoveMenuHook();
  SetPresenter(nullptr);
  return code;
}
