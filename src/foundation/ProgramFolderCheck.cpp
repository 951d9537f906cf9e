/*
 * Tests whether the user can create files in a folder and, when not, puts a warning naming that
 * folder before the user, at most once per process.
 */
#include "foundation/ProgramFolderCheck.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <unistd.h>

#include "foundation/Constants.h"
#include "foundation/Presenter.h"

QString FolderNotWritableText(const QString& folder) {
  const QString path = QDir::cleanPath(folder.isEmpty() ? ProgramFolder() : folder);
  if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0) return {};
  return QStringLiteral("The program folder %1 is not writable for this user: settings, data files and logs "
                        "cannot be saved there. Install the program with its folder writable by its users "
                        "(for example a folder of their group).")
      .arg(QDir::toNativeSeparators(path));
}

bool WarnWhenProgramFolderNotWritable(const QString& caption, const QString& folder) {
  static std::atomic<bool> warned{false};
  const QString text = FolderNotWritableText(folder);
  // The text is tested first, so a writable folder does not use up the single warning; the
  // exchange lets one of several threads through.
  if (text.isEmpty() || warned.exchange(true)) return false;
  PresentMessage(text, caption, MB_OK | MB_ICONWARNING);
  return true;
}
