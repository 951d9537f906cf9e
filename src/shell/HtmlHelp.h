#pragma once
// Help binding.  The help file lies outside the program; it is shown with the
// desktop's handler for its type.  When no handler exists every help request
// silently does nothing.
#include <QString>
#include <functional>

class QWidget;

enum { HH_HELP_CONTEXT = 15 };

// Remembers `defaultFile` and looks for a viewer.  1 when one was found, else 0.
int InitHtmlHelp(const QString& defaultFile);
// Shows help: `command` 15 opens the topic with context number `data`.  An
// empty `file` stands for the default help file.  Returns non-zero when the
// viewer was started, 0 when help is absent or the start failed.
int ShowHtmlHelp(QWidget* window, int command, int data, const QString& file);
// Forgets the viewer.
void FreeHtmlHelp();

namespace HtmlHelp {
// The program that opens help files: takes the file and the context number.
using Viewer = std::function<bool(const QString& file, int context)>;
// Replaces the viewer lookup (tests); an empty function means "no viewer".
void SetViewerForTesting(Viewer viewer);
QString DefaultFile();
}  // namespace HtmlHelp
