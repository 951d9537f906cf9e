#pragma once
// Every message box, question, file dialog and print dialog of the program
// goes through the presenter.  The widget presenter (src/widgets) shows Qt
// dialogs; tests install a ScriptedPresenter that answers from a queue and
// records what was shown.  A program without widgets gets the quiet
// presenter: it logs each box and answers as if the box had been closed.
//
// Message boxes use the classic box-style bits and answer identifiers so the
// message table can state each entry's style as one number:
//   buttons:  MB_OK 0x0, MB_OKCANCEL 0x1, MB_YESNOCANCEL 0x3, MB_YESNO 0x4
//   icons:    MB_ICONSTOP 0x10, MB_ICONQUESTION 0x20, MB_ICONWARNING 0x30,
//             MB_ICONINFORMATION 0x40
//   default:  MB_DEFBUTTON2 0x100, MB_DEFBUTTON3 0x200
//   answers:  IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7
#include <QString>
#include <QStringList>

class QPrinter;

enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONSTOP = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct FileDialogRequest {
  QString caption;
  QString directory;   // starting folder
  QString fileName;    // proposed name (save dialogs)
  QString filter;      // "Method files (*.met)"; several joined by ";;"
  QString defaultSuffix;
  // Save dialogs: the filter shown first, counted from 1 in `filter`.
  int filterIndex = 1;
  // Save dialogs: the default suffix follows the chosen filter (the first
  // pattern's extension), so a name typed without one is completed, and
  // asked about, as the name that will be written.
  bool suffixFollowsFilter = false;
};

class IPresenter {
 public:
  virtual ~IPresenter() = default;
  // Shows a message box; returns IDOK, IDCANCEL, IDYES or IDNO.
  virtual int MessageBox(const QString& text, const QString& caption, unsigned style) = 0;
  // Returns the chosen path, or an empty string when cancelled.
  virtual QString GetOpenFileName(const FileDialogRequest& request) = 0;
  // Save dialogs also give the filter chosen in `chosenFilter` (counted from
  // 1 in the request's `filter`) when it is not null.
  virtual QString GetSaveFileName(const FileDialogRequest& request, int* chosenFilter) = 0;
  // Lets the user choose a printer; false when cancelled.
  virtual bool PrintDialog(QPrinter* printer) = 0;
};

// The presenter in use: the one installed with SetPresenter, else the
// default presenter.
IPresenter& Presenter();
// Installs `presenter` (not owned); nullptr restores the default presenter.
void SetPresenter(IPresenter* presenter);
// Sets the default presenter (not owned): the program installs the widget
// presenter here once its application object exists.  nullptr restores the
// quiet presenter, which shows nothing: a box answers as if closed (Cancel
// where there is one, else No, else OK), file dialogs and print dialogs as
// cancelled.
void SetDefaultPresenter(IPresenter* presenter);

// Shows a box from any thread: on a worker thread the call runs on the GUI
// thread and the worker waits for the answer.
int PresentMessage(const QString& text, const QString& caption, unsigned style);
QString PresentOpenFile(const FileDialogRequest& request);
QString PresentSaveFile(const FileDialogRequest& request, int* chosenFilter = nullptr);
bool PresentPrintDialog(QPrinter* printer);
