#include "shell/WorkstationEntry.h"

#include <QApplication>
#include <QIcon>
#include <QDebug>
#include <QScreen>
#include <cstdio>
#include <exception>
#include <memory>

#include "foundation/ApplicationTitle.h"
#include "foundation/Constants.h"
#include "core/EmergencyFileWriter.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "foundation/SharedWorkers.h"
#include "foundation/StationLock.h"
#include "foundation/TreeFiles.h"
#include "link/Instrument.h"
#include "platform/LabDatabaseClient.h"
#include "shell/FileCommands.h"
#include "shell/HtmlHelp.h"
#include "shell/MainForm.h"
#include "foundation/RunLog.h"
#include "stationwidgets/EscWatcher.h"
#include "widgets/WidgetPresenter.h"

namespace {

constexpr int kExitRefused = -1;
constexpr int kExitStartFailed = 1;
constexpr char kHelpFileName[] = "QeltoHelp.chm";
// Beside the settings in the station: held while this workstation runs.
constexpr char kInstrumentLockName[] = "Qelto.lock";

// Ends the link's threads and closes the port without saving anything: the
// refusals and a failed start leave before the normal shutdown.
void StopLinkOnly(const WorkstationLinkHooks& link) {
  auto quietly = [](const std::function<void()>& step) {
    if (!step) return;
    try {
      step();
    } catch (...) {
    }
  };
  quietly(link.StopThreads);
  quietly(link.FreeAccessoryLink);
  quietly(link.CloseAndFreeLink);
}

}  // namespace

CommandLineResult ApplyCommandLine(Method& method, Session& session, const QStringList& arguments) {
  if (arguments.size() != 3 && arguments.size() != 4) return CommandLineResult::WrongArgumentCount;
  session.CurrentUserInfo.SetName(arguments[0]);
  method.SystemParams.LastUser = session.CurrentUserInfo.GetName();
  const QString& rights = arguments[1];
  for (qsizetype i = 0; i < rights.size() && i < 32; ++i)
    session.CurrentUserInfo.SetRight(static_cast<int32_t>(i), rights[i] == u'0');
  session.LauncherPath = arguments[2];
  if (!session.CurrentUserInfo.HasRight(0)) return CommandLineResult::NoRunRight;
  if (arguments.size() == 4) session.DebugMode = arguments[3].toLower() == QLatin1String("-d");
  return CommandLineResult::Accepted;
}

int RunWorkstation(Instrument& instrument, Method& method, Measurement& measurement, Session& session, int& argc,
                   char** argv, const WorkstationHooks& hooks) {
  SetApplicationTitle(QString::fromLatin1(_AppTitle));
  // The application object (a tool or test that has one already keeps it).
  std::unique_ptr<QApplication> ownApplication;
  if (!QCoreApplication::instance()) ownApplication = std::make_unique<QApplication>(argc, argv);
  if (ownApplication) EndSharedWorkersWithApplication();
  InstallWidgetPresenter();
  InstallAbortKeyFilter();
  // Standard actions (new, open, save, print) take the desktop's icon theme;
  // without a desktop the freedesktop theme the setup installs, and without
  // that our own pictures.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  // An X display without a desktop names the bare base theme, which holds
  // only programs' own pictures (its index alone costs more to read than all
  // the pictures of the start): the setup's theme is looked in first, and
  // inherits the base, so every picture found is the one found before.
  if (QIcon::themeName() == QLatin1String("hicolor")) QIcon::setThemeName(QStringLiteral("Adwaita"));
  // Nothing is written before the station is known to take it; then the
  // instrument is claimed for this workstation alone, from any account.
  const QString stationProblem = OpenStation();
  if (!stationProblem.isEmpty()) {
    PresentMessage(stationProblem, ApplicationTitle(), MB_OK | MB_ICONSTOP);
    return kExitStartFailed;
  }
  StationLock instrumentClaim;
  if (!instrumentClaim.Claim(WritablePath(ProgramFolder() + QLatin1String(kInstrumentLockName), TreeCopy::Fresh))) {
    std::fprintf(stderr, "Qelto: not started: %s\n", qPrintable(instrumentClaim.Refusal()));
    PresentMessage(instrumentClaim.Refusal(), ApplicationTitle(), MB_OK | MB_ICONSTOP);
    return kExitRefused;
  }
  bool started = false;
  // The laboratory database's client, for the report page and the barcode
  // window: made after the application object and gone before it.
  LabDatabaseClient labDatabase;
  std::unique_ptr<TMainForm> mainWindow;
  try {
    InitHtmlHelp(ProgramFolder() + QLatin1String(kHelpFileName));

    started = true;
    QStringList settingsNotes;
    StartWorkstation(method, measurement, session, hooks.Link, &settingsNotes);
    labDatabase.Configure(method.LabDatabase);

    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    switch (ApplyCommandLine(method, session, arguments)) {
      case CommandLineResult::WrongArgumentCount:
        StopLinkOnly(hooks.Link);
        FreeHtmlHelp();
        return kExitRefused;
      case CommandLineResult::NoRunRight:
        ShowMessageByCode(26);
        StopLinkOnly(hooks.Link);
        FreeHtmlHelp();
        return kExitRefused;
      case CommandLineResult::Accepted:
        break;
    }
    SetApplicationTitle(QString::fromLatin1(_AppTitle));
    mainWindow = std::make_unique<TMainForm>(instrument, method, measurement, session, labDatabase, settingsNotes);
    // Maximised; without a window manager that honours it, the window
    // takes the screen's free area itself.
    if (const QScreen* screen = mainWindow->screen()) mainWindow->setGeometry(screen->availableGeometry());
    // From here on every stored reading and change of the results is
    // copied to the emergency file.
    EmergencyFileWriter& emergency = mainWindow->SampleEmergencyFile();
    emergency.Log = [](const QString& line) { RunLogText(line); };
    emergency.Start(EmergencyFileName());
    mainWindow->showMaximized();
    if (hooks.MainWindowShown) hooks.MainWindowShown(*mainWindow);
    QApplication::exec();
    emergency.Stop();

    FreeHtmlHelp();
    EndWorkstation(method, measurement, session, hooks.Link);
    mainWindow.reset();
    return 0;
  } catch (const std::exception& e) {
    const QString text = QString::fromLocal8Bit(e.what());
    qCritical().noquote() << "Qelto:" << text;
    PresentMessage(text, ApplicationTitle(), MB_OK | MB_ICONSTOP);
  } catch (...) {
    PresentMessage(QStringLiteral("An unexpected error ended the start-up."), ApplicationTitle(),
                   MB_OK | MB_ICONSTOP);
  }
  mainWindow.reset();
  if (started) StopLinkOnly(hooks.Link);
  FreeHtmlHelp();
  return kExitStartFailed;
}
