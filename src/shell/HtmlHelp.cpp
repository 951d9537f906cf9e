/*
 * Keeps one help state for the whole process: the default file and a function that starts the
 * viewer. InitHtmlHelp fills both; before it, and after FreeHtmlHelp, ShowHtmlHelp finds no viewer
 * and returns 0.
 */
#include "shell/HtmlHelp.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct HelpState {
  QString defaultFile;
  HtmlHelp::Viewer viewer;        // the loaded viewer, empty when none
  bool overridden = false;
  HtmlHelp::Viewer testViewer;
};

HelpState& State() {
  static HelpState state;
  return state;
}

HtmlHelp::Viewer FindDesktopViewer() {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return {};
  // The desktop opener is given just the file, so the context number is dropped here.
  return [opener](const QString& file, int) {
    // The file name goes as one argument: no shell sees it.
    return QProcess::startDetached(opener, {file});
  };
}

}  // namespace

namespace HtmlHelp {
void SetViewerForTesting(Viewer viewer) {
  // Takes effect at the next InitHtmlHelp; a viewer already chosen stays in use until then.
  State().overridden = true;
  State().testViewer = std::move(viewer);
}
QString DefaultFile() { return State().defaultFile; }
}  // namespace HtmlHelp

int InitHtmlHelp(const QString& defaultFile) {
  auto& s = State();
  s.defaultFile = defaultFile;
  s.viewer = s.overridden ? s.testViewer : FindDesktopViewer();
  return s.viewer ? 1 : 0;
}

int ShowHtmlHelp(QWidget*, int command, int data, const QString& file) {
  auto& s = State();
  if (!s.viewer) return 0;
  const QString target = file.isEmpty() ? s.defaultFile : file;
  if (target.isEmpty()) return 0;
  return s.viewer(target, command == HH_HELP_CONTEXT ? data : 0) ? 1 : 0;
}

void FreeHtmlHelp() { State().viewer = {}; }
