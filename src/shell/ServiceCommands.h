#pragma once
// The main window's service and launch commands: the about box, the change
// of the serial port, the launcher's user administration, the document
// manager, the printer setup, help, and the service dialogs.
//
// The commands hold no widgets of the main window.  What they need of the
// windows (the timer of the instrument polling, the sample page's save, the
// setup page, the dialogs of the service tools) goes to an IServiceHost
// that the main window provides; every hook has a default that does
// nothing.  Commands guarded against a running measurement do nothing at
// all while `Measuring` is set.  GUI thread only.
#include <QString>
#include <QStringList>
#include <functional>

class Instrument;
class QWidget;

class IServiceHost {
 public:
  virtual ~IServiceHost() = default;
  // The window that owns the dialogs (may be null).
  virtual QWidget* DialogOwner() { return nullptr; }
  // The sample page's Save command: true when the results are in their
  // file (written now or saved before).
  virtual bool SaveResults() { return false; }
  // A new measurement without a question of its own: the analyst answered
  // the port change's.
  virtual void DropResults() {}
  // The main window's instrument polling timer.
  virtual void StopTestTimer() {}
  virtual void StartTestTimer() {}
  // The port selection dialog, shown modally and freed; `beforeConnect`
  // runs once when its OK goes on to connect.  True when the dialog was
  // left with a connection on the chosen port.
  virtual bool ShowPortDialog(const std::function<void()>& /*beforeConnect*/) { return false; }
  // Sets the instrument up again after a port change; the connect dialog is
  // not shown when `showConnectDialog` is false.
  virtual void ConnectAndConfigure(bool /*showConnectDialog*/) {}
  // Marks every setting group of the setup page as changed.
  virtual void MarkAllSetupGroupsChanged() {}
  // Dialogs of the service tools and the setup, each shown modally and
  // freed.
  virtual void ShowInitDialog() {}
  virtual void ShowSelfCheck() {}
  virtual void ShowLogViewer() {}
  virtual void ShowAddLog() {}
  virtual void ShowSamplerDebug() {}
  // The channel-interference tool window that the main window keeps.
  virtual void ShowTestMode() {}
  // The speciation settings dialog that the main window keeps, shown
  // modally.
  virtual void ShowSpeciationSettings() {}
};

// Starts another program without waiting for it: `program` with
// `arguments`, in `workingFolder`.  The result is not judged by the callers.
using ProgramStarter =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)>;

class Measurement;
class Method;
class Session;
class ServiceCommands {
 public:
  ServiceCommands(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                  IServiceHost* host = nullptr);

  // Replaces the way programs are started (tests); an empty function
  // restores the detached start.
  void SetProgramStarter(ProgramStarter starter);

  // Help menu "About(&A)...": a fresh about box, shown and freed.
  void AboutItemClick();
  // "Comm." and "Set communication port(&C)...".
  void CommSetupItemClick();
  // "Administrate(&M)...": the launcher's user administration.
  void ManageItemClick();
  // "Document Management (&D)...": the document manager (also while
  // measuring).
  void RunLumiscribeClick();
  // "Printer setting(&T)...": the printer setup; the choice becomes the
  // application's printer.
  void PrinterSetupItemClick();
  // "Item(&I)...": opens the help file with the desktop's handler.
  void HelpItemClick();
  // "Initialize(&L)...": the initialisation dialog with the keep-alive
  // polls paused.
  void ASCInitItem1Click();
  void StartSelfCheckingS1Click();
  void ViewlogItemClick();
  void AddlogItemClick();
  void ASCDebugClick();
  void menuTestModeClick();
  // Opening the Help menu and the speciation samples item: nothing.
  void HelpMenuClick() {}
  // "Method Setting(&N)" (F10): the speciation settings dialog.
  void SaMethodItemClick();
  void SaSampleItemClick() {}

  // The program, arguments and working folder of the two launches, from
  // the launcher path (exposed for the tests).
  static QString LauncherFolder(const QString& launcherPath);
  static QString DocumentManagerFolder(const QString& launcherPath);
  static QString DocumentManagerProgram(const QString& launcherPath);

 private:
  bool Start(const QString& program, const QStringList& arguments, const QString& folder);

  Instrument& instrument_;
  IServiceHost* host_;
  IServiceHost defaultHost_;
  ProgramStarter starter_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
};

