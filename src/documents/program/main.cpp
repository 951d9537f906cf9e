// Lumiscribe, the document manager.  One instance at a time: a second
// start ends at once, showing nothing, with the reason on its standard
// error.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QTimer>
#include <QStringList>
#include <QTreeWidget>
#include <cstdio>

#include "documents/MenuLook.h"
#include "foundation/PrivateFiles.h"
#include "foundation/StationFile.h"
#include "foundation/TestHookPresenter.h"
#include "foundation/Presenter.h"
#include "foundation/SharedWorkers.h"
#include "documents/CChildAddDlg.h"
#include "documents/CChildViewDlg.h"
#include "documents/CComboBoxXP.h"
#include "documents/ClumiscribeDlg.h"
#include "documents/DocumentFolders.h"
#include "documents/DocumentLists.h"
#include "foundation/LockHolder.h"
#include "foundation/TreeFiles.h"
#include "widgets/WidgetPresenter.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumiscribe"));
  EndSharedWorkersWithApplication();

  std::unique_ptr<TestHookPresenter> hooks(TestHookPresenter::FromEnvironment());
  if (hooks)
    SetPresenter(hooks.get());
  else
    InstallWidgetPresenter();

  // Nothing is written before the station is known to take it.
  const QString stationProblem = OpenStation();
  if (!stationProblem.isEmpty()) {
    PresentMessage(stationProblem, kApplicationName, MB_OK | MB_ICONSTOP);
    SetPresenter(nullptr);
    return 0;
  }

  // The single-instance lock lives in the user's runtime folder (or the
  // user's private data folder), never a shared one; it is held for the
  // life of the process.  A lock that no running Lumiscribe of this user
  // holds (empty, garbled, another machine's, an ended process's) is taken
  // over.
  const QString folder = PrivateFiles::RuntimeFolder();
  const QString lockPath = folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Lumiscribe"));
  QLockFile instance(lockPath);
  if (lockPath.isEmpty() || !LockHolder::TakeOver(instance, QStringLiteral("Lumiscribe"))) {
    const bool held = !lockPath.isEmpty() && instance.error() == QLockFile::LockFailedError;
    const QString why = held ? QStringLiteral("another Lumiscribe of this user holds %1").arg(lockPath)
                             : QStringLiteral("the lock %1 cannot be made (XDG_RUNTIME_DIR, %2/Nerova)")
                                   .arg(lockPath.isEmpty() ? QStringLiteral("Lumiscribe") : lockPath,
                                        PrivateFiles::DataHome());
    std::fprintf(stderr, "Lumiscribe: not started: %s\n", qPrintable(why));
    if (!held) PresentMessage(why, kApplicationName, MB_OK | MB_ICONSTOP);
    SetPresenter(nullptr);
    return 0;
  }

  // The program never makes its database: without it nothing can be
  // listed or stored, which the user learns at once, with the file's name.
  const QString database = DatabaseFileName();
  const QString refused = StationFile::CheckDatabase(database);
  if (!refused.isEmpty())
    PresentMessage(QStringLiteral("The document database %1 is refused: %2.").arg(database, refused), kApplicationName,
                   MB_OK | MB_ICONSTOP);
  else if (!QFileInfo(database).isFile())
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
    // Test hook (with the presenter log): the add page adds this file under
    // the first category and element, logs "state\tadded\t<the result's
    // last line>" and closes the window.
    const QString addFile = qEnvironmentVariable("LUMISCRIBE_ADD_FILE");
    if (hooks && !addFile.isEmpty())
      QTimer::singleShot(0, &dialog, [&dialog, &hooks, addFile] {
        CChildAddDlg& add = *dialog.AddPage();
        add.CategoryBox()->setCurrentIndex(1);
        add.ElementBox()->setCurrentIndex(1);
        add.KeywordsEdit()->setText(QStringLiteral("hook"));
        add.PathEdit()->setText(addFile);
        add.OnAdd();
        hooks->AppendLine(QStringLiteral("state\tadded\t") + add.ResultLabel()->text().section(u'\n', -1).trimmed());
        dialog.close();
      });
    // Test hook (with the presenter log): the search page searches every
    // category and element for these keywords, logs "state\tfound\t<the
    // listed file names joined by commas>" and closes the window.
    const QString find = qEnvironmentVariable("LUMISCRIBE_FIND");
    if (hooks && !find.isEmpty())
      QTimer::singleShot(0, &dialog, [&dialog, &hooks, find] {
        CChildViewDlg& search = *dialog.SearchPage();
        search.OnReset();
        search.KeywordsEdit()->setText(find);
        search.OnSearch();
        QStringList names;
        for (int i = 0; i < search.List()->topLevelItemCount(); ++i)
          names << search.List()->topLevelItem(i)->text(CChildViewDlg::kFileName);
        hooks->AppendLine(QStringLiteral("state\tfound\t") + names.join(u','));
        dialog.close();
      });
    dialog.show();
    dialog.exec();
  }
  MenuLook::RemoveMenuHook();
  SetPresenter(nullptr);
  return code;
}
