#include "launcherui/DorviTestHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <functional>
#include <QTimer>
#include <QTreeWidget>
#include <unistd.h>

// GLib's headers name struct members "signals", a word Qt's headers define.
#pragma push_macro("signals")
#undef signals
#include <glib-object.h>
#pragma pop_macro("signals")

#include "foundation/TestHookPresenter.h"
#include "launcher/FingerprintEngine.h"
#include "launcher/UsersFile.h"
#include "launcherui/DorviEntry.h"
#include "launcherui/ProgramStarter.h"
#include "launcherui/TFingerFrame.h"
#include "launcherui/TLoginFrame.h"
#include "launcherui/TMainFrame.h"
#include "launcherui/TUserManageFrame.h"
#include "widgets/ModalDialogs.h"

namespace {
TestHookPresenter* g_hookLog = nullptr;
QByteArray g_stdinPending;

int CloseAfterMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("DORVI_CLOSE_AFTER_MS", &ok);
  return ok ? ms : -1;
}

void CloseLater(QWidget& window) {
  const int ms = CloseAfterMs();
  if (ms >= 0) QTimer::singleShot(ms, &window, [&window] { window.close(); });
}

// Hands each line of standard input to `takeLines` (through g_stdinPending)
// while `owner` lives; `takeLines` also runs once at the next event pass for
// lines read before.
void FollowStandardInput(QObject& owner, const std::function<void()>& takeLines) {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [notifier, takeLines] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      notifier->setEnabled(false);
      return;
    }
    g_stdinPending.append(buffer, int(n));
    takeLines();
  });
  QTimer::singleShot(0, &owner, takeLines);
}

// Types each line of standard input into the login dialog and presses OK.
void ReadPasswords(TLoginFrame& dialog) {
  const auto takeLines = [&dialog] {
    int eol;
    while ((eol = g_stdinPending.indexOf('\n')) >= 0) {
      const QByteArray line = g_stdinPending.left(eol);
      g_stdinPending.remove(0, eol + 1);
      dialog.edtPassword->setText(QString::fromUtf8(line));
      dialog.btnLogin->click();
      if (dialog.result() == QDialog::Accepted) return;
    }
  };
  FollowStandardInput(dialog, takeLines);
}

// Logs each state libfprint's image readers announce
// ("fpi-image-device-state-changed") as reader-state<TAB><state>: a test that
// drives the virtual image reader from another process presses only while
// the reader waits for a finger ("await-finger-on").  The hook goes in once
// libfprint's image reader type exists (a reader was looked for); it runs
// where GLib's main context is iterated, the main thread.
gboolean OnReaderState(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (g_hookLog && count >= 2 && G_VALUE_HOLDS_ENUM(&values[1])) {
    auto* states = static_cast<GEnumClass*>(g_type_class_ref(G_VALUE_TYPE(&values[1])));
    const GEnumValue* state = g_enum_get_value(states, g_value_get_enum(&values[1]));
    if (state) g_hookLog->AppendLine(QStringLiteral("reader-state\t") + QString::fromLatin1(state->value_nick));
    g_type_class_unref(states);
  }
  return TRUE;  // stays installed
}

void FollowReaderState() {
  static gulong hook = 0;
  if (hook != 0) return;
  const GType readers = g_type_from_name("FpImageDevice");
  if (readers == 0) return;
  g_type_class_ref(readers);  // kept with the hook, for the life of the process
  const guint signal = g_signal_lookup("fpi-image-device-state-changed", readers);
  if (signal != 0) hook = g_signal_add_emission_hook(signal, 0, OnReaderState, nullptr, nullptr);
}

int RunLogin(TLoginFrame& dialog) {
  FollowReaderState();  // the dialog has looked for its reader
  QStringList users;
  for (int i = 0; i < dialog.cbbUser->count(); ++i) users << dialog.cbbUser->itemText(i);
  g_hookLog->AppendLine(QStringLiteral("state\tlogin\tusers=") + users.join(u','));
  const QString user = qEnvironmentVariable("DORVI_LOGIN_USER");
  if (!user.isEmpty()) {
    const int index = dialog.cbbUser->findText(user);
    if (index >= 0) dialog.cbbUser->setCurrentIndex(index);
    ReadPasswords(dialog);
  }
  // After the dialog's own handler: what the press gave, or why the reader
  // went away.
  if (FingerprintEngine* engine = dialog.Engine()) {
    QObject::connect(engine, &FingerprintEngine::OnCapture, &dialog,
                     [&dialog] { g_hookLog->AppendLine(QStringLiteral("state\tfinger\t") + dialog.FPInfo->text()); });
    QObject::connect(engine, &FingerprintEngine::OnReaderLost, &dialog,
                     [&dialog] { g_hookLog->AppendLine(QStringLiteral("state\treader\t") + dialog.FPInfo->text()); });
  }
  CloseLater(dialog);
  return dialog.exec();
}

// The enrolment dialog: each status line is logged; a finished enrolment
// closes it with OK.
int RunEnrolment(TFingerFrame& dialog) {
  // The dialog looks for its reader when it shows.
  FollowReaderState();
  QTimer::singleShot(0, &dialog, FollowReaderState);
  if (FingerprintEngine* engine = dialog.Engine()) {
    const auto logLine = [&dialog] { g_hookLog->AppendLine(QStringLiteral("state\tenrol\t") + dialog.msg->text()); };
    QObject::connect(engine, &FingerprintEngine::OnFeatureInfo, &dialog, logLine);
    QObject::connect(engine, &FingerprintEngine::OnReaderLost, &dialog, logLine);
    QObject::connect(engine, &FingerprintEngine::OnEnroll, &dialog, [&dialog, logLine](bool success) {
      logLine();
      if (success) QTimer::singleShot(0, &dialog, [&dialog] { dialog.btnOK->click(); });
    });
  }
  CloseLater(dialog);
  return dialog.exec();
}

// With DORVI_ENROL_PASSWORD the management dialog enrols the logged-in
// user's finger at once, saves it with that password as the old one and
// closes.
void EnrolAtOnce(TUserManageFrame& manage) {
  const QString password = qEnvironmentVariable("DORVI_ENROL_PASSWORD");
  if (password.isEmpty()) return;
  QTimer::singleShot(0, &manage, [&manage, password] {
    manage.btnFingerClick();  // returns when the enrolment dialog closed
    manage.edtPasswordOld->setText(password);
    manage.btnApply->click();
    g_hookLog->AppendLine(QStringLiteral("state\tenrol-saved\t") + QString::fromLatin1(
                                                                         UserTable[LoginUser.Name].Template.left(7)));
    manage.close();
  });
}

// Each further line of standard input is a command for the user
// management dialog: "add <name> <password>" adds a user as a click on Add,
// the name and the password typed twice and a click on Save do; "close"
// closes the dialog.  Each time the list is filled its names are logged.
void TakeManagementCommands(TUserManageFrame& manage) {
  const auto logList = [&manage] {
    QStringList names;
    for (int i = 0; i < manage.lvUserList->topLevelItemCount(); ++i) names << manage.lvUserList->topLevelItem(i)->text(0);
    g_hookLog->AppendLine(QStringLiteral("state	users	") + names.join(u','));
  };
  QObject::connect(&manage, &TUserManageFrame::ListFilled, &manage, logList);
  logList();
  const auto takeLines = [&manage] {
    int eol;
    while ((eol = g_stdinPending.indexOf('\n')) >= 0) {
      const QStringList words = QString::fromUtf8(g_stdinPending.left(eol)).split(u' ', Qt::SkipEmptyParts);
      g_stdinPending.remove(0, eol + 1);
      if (words.value(0) == QLatin1String("add") && words.size() == 3) {
        manage.btnAdd->click();
        manage.edtUserName->setText(words[1]);
        manage.edtPassword1->setText(words[2]);
        manage.edtPassword2->setText(words[2]);
        manage.cb[0]->setChecked(true);
        manage.btnApply->click();
      } else if (words.value(0) == QLatin1String("close")) {
        manage.close();
        return;
      }
    }
  };
  FollowStandardInput(manage, takeLines);
}

// With DORVI_ADD_USER="<name> <password>" the management dialog adds that
// user with every right it offers, as the buttons do, and logs
// "state\tuser-added\t<the list's names>".
void AddUserAtOnce(TUserManageFrame& manage) {
  const QStringList fields = qEnvironmentVariable("DORVI_ADD_USER").split(u' ', Qt::SkipEmptyParts);
  if (fields.size() != 2) return;
  QTimer::singleShot(0, &manage, [&manage, fields] {
    manage.btnAdd->click();
    manage.edtUserName->setText(fields[0]);
    manage.edtPassword1->setText(fields[1]);
    manage.edtPassword2->setText(fields[1]);
    for (QCheckBox* box : manage.cb)
      if (box && box->isEnabled()) box->setChecked(true);
    manage.btnApply->click();
    QStringList names;
    for (const auto& [name, user] : UserTable) names << user.NameText();
    g_hookLog->AppendLine(QStringLiteral("state\tuser-added\t") + names.join(u','));
  });
}

int RunHooked(QDialog& dialog) {
  if (auto* login = qobject_cast<TLoginFrame*>(&dialog)) return RunLogin(*login);
  if (auto* enrolment = qobject_cast<TFingerFrame*>(&dialog)) return RunEnrolment(*enrolment);
  if (auto* manage = qobject_cast<TUserManageFrame*>(&dialog)) {
    g_hookLog->AppendLine(QStringLiteral("state\tmanagement\tuser=%1\tboxes=%2")
                              .arg(LoginUser.NameText())
                              .arg(manage->FWorkstationRights == 1 ? 9 : 7));
    AddUserAtOnce(*manage);
    TakeManagementCommands(*manage);
    if (qEnvironmentVariableIsEmpty("DORVI_ENROL_PASSWORD"))
      CloseLater(*manage);
    else
      EnrolAtOnce(*manage);
  }
  return dialog.exec();
}

bool LoggedStart(const QString& program, const QStringList& arguments, const QString& folder) {
  qint64 pid = 0;
  const bool started = StartDetachedProgram(program, arguments, folder, &pid);
  QStringList fields{QStringLiteral("start"), QString::number(pid), program, folder};
  fields += arguments;
  g_hookLog->AppendLine(fields.join(u'\t'));
  return started;
}
}  // namespace

void InstallDorviTestHooks(TestHookPresenter* log, DorviHooks& hooks) {
  g_hookLog = log;
  if (!log) return;
  SetModalRunner(RunHooked);
  SetProgramStarter(LoggedStart);
  hooks.LauncherWindowShown = [](TMainFrame& window) {
    g_hookLog->AppendLine(QStringLiteral("state\tlauncher\tuser=") + LoginUser.NameText());
    const int ms = CloseAfterMs();
    if (ms < 0) return;
    const bool logOut = qEnvironmentVariable("DORVI_CLOSE_BY") == QLatin1String("logout");
    QTimer::singleShot(ms, &window, [&window, logOut] {
      if (logOut)
        window.PMenuLogoutClick();
      else
        window.close();
    });
  };
  hooks.ShowRequested = [] { g_hookLog->AppendLine(QStringLiteral("state\tshown")); };
}
