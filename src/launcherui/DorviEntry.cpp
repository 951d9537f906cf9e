#include "launcherui/DorviEntry.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <exception>

#include "foundation/Presenter.h"
#include "foundation/Registry.h"
#include "foundation/TextCodec.h"
#include "foundation/TreeFiles.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "launcher/UsersFile.h"
#include "launcherui/ControlInstallerRun.h"
#include "launcherui/ProgramStarter.h"
#include "launcherui/SingleInstance.h"
#include "launcherui/TLoadingFrame.h"
#include "launcherui/TLoginFrame.h"
#include "launcherui/TMainFrame.h"
#include "launcherui/TUserManageFrame.h"
#include "widgets/ModalDialogs.h"

namespace {
const QString kTitle = QStringLiteral("Dorvi");

class LaunchError : public std::exception {
 public:
  explicit LaunchError(QString text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return "launch error"; }
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

void ShowError(const QString& text) { PresentMessage(text, kTitle, MB_OK | MB_ICONSTOP); }

// True when the account's registration names this tree's fingerprint
// control: one the account registered from another tree (an older install,
// a copy) is never loaded by this launcher.
bool RegisteredHere() {
  if (!IsFingerprintControlRegistered()) return false;
  const QString path = Registry::Value(QString::fromLatin1(kFingerprintClassKey), QStringLiteral("Path"));
  return QDir::cleanPath(path) == QDir::cleanPath(QDir(LauncherFolder()).filePath(QStringLiteral("libFpControl.so")));
}

// The "-s" start: the user named in the settings logs in again, then
// manages the users with his or her rights.  Before any login has named a
// user (a fresh station: the administrator's first steps) the
// administrator "SYSTEM" logs in.
int ManageUsers(bool workstationMode) {
  LoadUsers(workstationMode);
  QByteArray name = TextCodec::ToLocal8(ReadCurrentUser());
  if (name.isEmpty()) name = QByteArrayLiteral("SYSTEM");
  if (UserTable.count(name) != 0) {
    if (ShowLoginDialogFor(workstationMode, VersionText, name) != 1) return kDorviManagementEnd;
  } else {
    LoginUser = NoUser();
  }
  TUserManageFrame dialog(nullptr, 1);
  ShowModal(dialog);
  return kDorviManagementEnd;
}

void StartWorkstation(bool debug) {
  const auto found = UserTable.find(LoginUser.Name);
  if (found == UserTable.end() || found->second.RightCount != USER_INFO::kRightCount) return;
  const USER_INFO& user = found->second;
  const QString folder = QDir(LauncherFolder()).filePath(QStringLiteral("Software/Qelto"));
  StartProgram(folder + QStringLiteral("/Qelto"),
               WorkstationArguments(user.NameText(), user.Rights.data(), USER_INFO::kRightCount,
                                    QCoreApplication::applicationFilePath(), debug),
               folder);
}

int RunLauncherWindow(SingleInstance& instance, const DorviHooks& hooks) {
  TMainFrame window(&instance);
  QObject::connect(&window, &TMainFrame::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&instance, &SingleInstance::ShowRequested, &window, [&window, &hooks] {
    window.ShowRequested();
    if (hooks.ShowRequested) hooks.ShowRequested();
  });
  window.show();
  instance.Listen();
  if (hooks.LauncherWindowShown) hooks.LauncherWindowShown(window);
  QApplication::exec();
  return 0;
}

int Launch(const QStringList& arguments, const DorviHooks& hooks) {
  // Nothing is written before the station is known to take it.
  const QString stationProblem = OpenStation();
  if (!stationProblem.isEmpty()) throw LaunchError(stationProblem);
  if (!LoadLanguage(LauncherLocaleId())) throw LaunchError(QStringLiteral("Language file not exist!"));
  const bool workstationMode = LoadLauncherSettings();
  QGuiApplication::setApplicationDisplayName(kTitle);
  const QString first = arguments.value(0).toLower();
  // Settings that cannot be read leave the mode, and with it the users
  // file, unknown: nothing is guessed.
  QString reason;
  const QString unreadable = workstationMode ? QString() : UnreadableLauncherSettings(&reason);
  if (!unreadable.isEmpty()) {
    ShowWarning(LangText("langa20").replace(QLatin1String("%1"), unreadable).replace(QLatin1String("%2"), reason));
    return first == QLatin1String("-s") ? kDorviManagementEnd : 0;
  }
  if (first == QLatin1String("-s")) return ManageUsers(workstationMode);
  const bool debug = first == QLatin1String("-d");
  // A registry that is not private is never written: the login dialog
  // warns and works by password.
  if (Registry::IsPrivate() && !RegisteredHere()) RunControlInstaller(QStringLiteral("-i"));

  SingleInstance instance;
  if (!instance.Claim()) {
    // A second start beside a live launcher ends showing nothing, as it
    // always did; the reason still goes to the standard error.  A claim
    // that cannot be made at all is shown.
    std::fprintf(stderr, "Dorvi: not started: %s\n", qPrintable(instance.Refusal()));
    if (!instance.HeldByAnother()) {
      ShowError(instance.Refusal());
      return kDorviAlreadyRunning;
    }
    if (workstationMode) return kDorviAlreadyRunning;
    SingleInstance::AskToShow();
    return 0;
  }
  CreateSplash(workstationMode);
  if (ShowLoginDialog(workstationMode, VersionText) != 1) {
    CloseSplash();
    return 0;
  }
  if (workstationMode) {
    StartWorkstation(debug);
    SaveCurrentUser(LoginUser.NameText());
    CloseSplash();
    return kDorviLoggedIn;
  }
  return RunLauncherWindow(instance, hooks);
}
}  // namespace

QStringList WorkstationArguments(const QString& userName, const unsigned char* rights, int rightCount,
                                 const QString& launcherPath, bool debug) {
  QString digits;
  for (int i = 0; i < rightCount; ++i) digits += rights[i] == 0 ? u'0' : u'1';
  QStringList arguments{userName, digits, launcherPath};
  if (debug) arguments << QStringLiteral("-d");
  return arguments;
}

int RunDorvi(const QStringList& arguments, const DorviHooks& hooks) {
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    return Launch(arguments, hooks);
  } catch (const LaunchError& error) {
    ShowError(error.Text());
  } catch (const std::exception& error) {
    ShowError(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowError(QString());
  }
  CloseSplash();
  return 0;
}
