#include "shell/ServiceCommands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

#include "core/Globals.h"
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

bool MeasurementRuns() { return Measuring.load() != 0; }

}  // namespace

ServiceCommands::ServiceCommands(Instrument& instrument, IServiceHost* host)
    : instrument_(instrument), host_(host ? host : &defaultHost_) {}

void ServiceCommands::SetProgramStarter(ProgramStarter starter) { starter_ = std::move(starter); }

bool ServiceCommands::Start(const QString& program, const QStringList& arguments, const QString& folder) {
  if (program.isEmpty()) return false;
  return starter_ ? starter_(program, arguments, folder) : StartDetached(program, arguments, folder);
}

QString ServiceCommands::LauncherFolder(const QString& launcherPath) {
  if (launcherPath.isEmpty()) return QString();
  return QFileInfo(QDir::fromNativeSeparators(launcherPath)).absolutePath();
}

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
  TLoginForm form(instrument_, host_->DialogOwner());
  form.ShowAbout();
}

void ServiceCommands::CommSetupItemClick() {
  if (MeasurementRuns()) return;
  const int answer = PresentMessage(QString::fromUtf8(kClearResultPrompt), QString::fromUtf8(kPrompt),
                                    MB_YESNO | MB_ICONQUESTION);
  if (answer == IDYES) host_->SaveResults();
  host_->StopTestTimer();
  host_->ShowPortDialog();
  qCDebug(lcShell) << "reconnecting after the port settings";
  host_->ConnectAndConfigure(false);
  host_->MarkAllSetupGroupsChanged();
  host_->StartTestTimer();
}

void ServiceCommands::ManageItemClick() {
  if (MeasurementRuns()) return;
  Start(QDir::fromNativeSeparators(LauncherPath), {QStringLiteral("-s")}, LauncherFolder(LauncherPath));
}

void ServiceCommands::RunLumiscribeClick() {
  Start(DocumentManagerProgram(LauncherPath), {}, DocumentManagerFolder(LauncherPath));
}

void ServiceCommands::PrinterSetupItemClick() {
  if (MeasurementRuns()) return;
  PresentPrintDialog(&ApplicationPrinter());
}

void ServiceCommands::HelpItemClick() {
  const QString file = QDir(ProgramFolder()).filePath(QString::fromLatin1(kHelpFile));
  // Without the file (or a handler for it) nothing happens.
  if (QFileInfo::exists(file)) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void ServiceCommands::ASCInitItem1Click() {
  if (MeasurementRuns()) return;
  KeepAlivePaused = 1;
  host_->ShowInitDialog();
  KeepAlivePaused = 0;
}

void ServiceCommands::StartSelfCheckingS1Click() { host_->ShowSelfCheck(); }

void ServiceCommands::ViewlogItemClick() {
  AddOperationLog(QStringLiteral("View log"));
  host_->ShowLogViewer();
}

void ServiceCommands::AddlogItemClick() { host_->ShowAddLog(); }

void ServiceCommands::ASCDebugClick() { host_->ShowSamplerDebug(); }

void ServiceCommands::menuTestModeClick() { host_->ShowTestMode(); }

void ServiceCommands::SaMethodItemClick() { host_->ShowSpeciationSettings(); }
