/*
 * Carries out the service and launch commands by checking their preconditions and passing the
 * window work to the host. Programs go through Start, which uses the injected starter or a
 * detached process. The launch paths are all derived from the session's launcher path, and an
 * empty one ends in an empty program that Start refuses. The port change is the one command with a
 * longer sequence: question, save, timer stop, dialog, reconnect, timer start.
 */
#include "shell/ServiceCommands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "shell/TLoginForm.h"
#include "widgets/ApplicationPrinter.h"

namespace {

constexpr char kClearResultPrompt[] = "Result will be cleared, save or not?";
constexpr char kPrompt[] = "Information";
constexpr char kHelpFile[] = "QeltoHelp.chm";

bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder) {
  return QProcess::startDetached(program, arguments, folder);
}

// Any nonzero value counts as running. The guarded commands ask once, on entry.
bool MeasurementRuns(const Measurement& measurement) { return measurement.Measuring.load() != 0; }

}  // namespace

// Without a host, host_ points at the object's own defaultHost_, so the commands call it without a
// null check. Only the address is taken here, which is why host_ may be initialised before
// defaultHost_.
ServiceCommands::ServiceCommands(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                                 IServiceHost* host)
    : instrument_(instrument),
      host_(host ? host : &defaultHost_),
      method_(method),
      measurement_(measurement),
      session_(session) {}

void ServiceCommands::SetProgramStarter(ProgramStarter starter) { starter_ = std::move(starter); }

bool ServiceCommands::Start(const QString& program, const QStringList& arguments, const QString& folder) {
  if (program.isEmpty()) return false;
  return starter_ ? starter_(program, arguments, folder) : StartDetached(program, arguments, folder);
}

QString ServiceCommands::LauncherFolder(const QString& launcherPath) {
  if (launcherPath.isEmpty()) return QString();
  return QFileInfo(QDir::fromNativeSeparators(launcherPath)).absolutePath();
}

// For the launcher "/opt/lab/start" the folder is "/opt/lab/Software/Lumiscribe" and the program
// "Lumiscribe" inside it. The empty check matters because a QDir on an empty path means the
// current directory.
QString ServiceCommands::DocumentManagerFolder(const QString& launcherPath) {
  const QString folder = LauncherFolder(launcherPath);
  if (folder.isEmpty()) return QString();
  return QDir(folder).filePath(QStringLiteral("Software/Lumiscribe"));
}

QString ServiceCommands::DocumentManagerProgram(const QString& launcherPath) {
  const QString folder = DocumentManagerFolder(launcherPath);
  if (folder.isEmpty()) return QString();
  return QDir(folder).filePath(QStringLiteral("Lumiscribe"));
}

void ServiceCommands::AboutItemClick() {
  TLoginForm form(instrument_, method_, host_->DialogOwner());
  form.ShowAbout();
}

void ServiceCommands::CommSetupItemClick() {
  if (MeasurementRuns(measurement_)) return;
  const int answer = PresentMessage(QString::fromUtf8(kClearResultPrompt), QString::fromUtf8(kPrompt),
                                    MB_YESNOCANCEL | MB_ICONQUESTION);
  // Cancel changes nothing.
  if (answer != IDYES && answer != IDNO) return;
  // The one question over measured rows: No drops them, Yes saves them
  // first and then drops them.  Rows a save did not write stay (a connect
  // keeps measured rows), so nothing unsaved goes without its answer.  They
  // go only once the port dialog's OK goes on to connect: a cancelled
  // dialog keeps them.
  const bool drop = answer == IDNO || host_->SaveResults();
  // The returns above come before this stop and there is none after it, so the timer is started
  // again whether or not the dialog connected.
  host_->StopTestTimer();
  bool dropAsked = false;
  // The callback refers to the local dropAsked, so the host may call it only until ShowPortDialog
  // returns. The flag keeps a second call from dropping results again.
  const bool connected = host_->ShowPortDialog([this, drop, &dropAsked] {
    if (dropAsked) return;
    dropAsked = true;
    // With drop false, after a Yes whose save failed, the rows stay even though the connect goes
    // on.
    if (drop && measurement_.HoldsResults()) host_->DropResults();
  });
  if (connected) {
    qCDebug(lcShell) << "reconnecting after the port settings";
    host_->ConnectAndConfigure(false);
    host_->MarkAllSetupGroupsChanged();
  }
  host_->StartTestTimer();
}

void ServiceCommands::ManageItemClick() {
  if (MeasurementRuns(measurement_)) return;
  // The program path is converted here because LauncherFolder converts only its own copy.
  Start(QDir::fromNativeSeparators(session_.LauncherPath), {QStringLiteral("-s")},
        LauncherFolder(session_.LauncherPath));
}

void ServiceCommands::RunLumiscribeClick() {
  Start(DocumentManagerProgram(session_.LauncherPath), {}, DocumentManagerFolder(session_.LauncherPath));
}

void ServiceCommands::PrinterSetupItemClick() {
  if (MeasurementRuns(measurement_)) return;
  PresentPrintDialog(&ApplicationPrinter());
}

void ServiceCommands::HelpItemClick() {
  const QString file = QDir(ProgramFolder()).filePath(QString::fromLatin1(kHelpFile));
  // Without the file (or a handler for it) nothing happens.
  if (QFileInfo::exists(file)) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// The pause lasts exactly as long as ShowInitDialog, so the host must not return before the dialog
// is closed; otherwise the polls would resume beside it.
void ServiceCommands::ASCInitItem1Click() {
  if (MeasurementRuns(measurement_)) return;
  measurement_.KeepAlivePaused = 1;
  host_->ShowInitDialog();
  measurement_.KeepAlivePaused = 0;
}

void ServiceCommands::StartSelfCheckingS1Click() { host_->ShowSelfCheck(); }

// The viewing is itself logged, before the viewer opens.
void ServiceCommands::ViewlogItemClick() {
  AddOperationLog(QStringLiteral("View log"));
  host_->ShowLogViewer();
}

void ServiceCommands::AddlogItemClick() { host_->ShowAddLog(); }

void ServiceCommands::ASCDebugClick() { host_->ShowSamplerDebug(); }

void ServiceCommands::menuTestModeClick() { host_->ShowTestMode(); }

void ServiceCommands::SaMethodItemClick() { host_->ShowSpeciationSettings(); }
