/*
 * Runs the login dialog, in which a password or a fingerprint press leads to the same TryLogin.
 * ShowLoginDialogOf builds the dialog, Prepare loads UserTable and fills the name list, and
 * LimitToUser can cut that list to one name. Both ways of logging in obey the waits LoginThrottle
 * keeps for a name, and both end in the check of right 0, so a matching finger alone is not
 * enough. Success copies the user into LoginUser and accepts the dialog. The fingerprint engine
 * may be absent, and passwords then work without it.
 */
#include "launcherui/TLoginFrame.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <exception>

#include "foundation/Registry.h"
#include "foundation/TextCodec.h"
#include "launcher/UsersFile.h"
#include "launcherui/ControlInstallerRun.h"
#include "launcher/FingerprintEngine.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LoginThrottle.h"
#include "launcherui/LauncherBackground.h"
#include "launcherui/TLoadingFrame.h"
#include "foundation/PrivateFiles.h"
#include "widgets/ModalDialogs.h"

QString BuildLabel(const QString& programFile) {
  // The label comes from the file's modification time: a program last changed in March 2024 shows
  // "(Build : 2403B )". A file that does not exist has no valid time and gives an empty label.
  const QDateTime modified = QFileInfo(programFile).lastModified();
  if (!modified.isValid()) return QString();
  return QStringLiteral("(Build : ") + modified.toString(QStringLiteral("yyMM")) + QStringLiteral("B )");
}

TLoginFrame::TLoginFrame(QWidget* parent, EngineNeed need) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  // The control's record is not read through a link or another user's
  // file: the dialog then works by password alone.
  const bool registryPrivate = Registry::IsPrivate();
  if (registryPrivate) {
    try {
      engine_ = FingerprintEngine::Create();
    } catch (const std::exception&) {
      // With Required the exception reaches ShowLoginDialogOf, which runs the control installer
      // and tries again with Optional. In that second run engine_ may stay null, so code that uses
      // it has to test for that.
      if (need == EngineNeed::Required) throw;
    }
  }
  setFixedSize(382, 252);
  CentreOnScreen(*this);

  rzfrmshpBg = new QLabel(this);
  rzfrmshpBg->setGeometry(rect());
  rzfrmshpBg->setPixmap(LauncherBackground(size(), LauncherLocaleId()));
  const QString light = QStringLiteral("color: white;");
  ProductName = new QLabel(this);
  ProductName->setGeometry(14, 10, 338, 26);
  ProductName->setStyleSheet(light + QStringLiteral(" font-weight: bold; font-size: 12px;"));
  ProgramBuild = new QLabel(this);
  ProgramBuild->setGeometry(14, 36, 200, 18);
  ProgramBuild->setStyleSheet(light);
  btnQuit = new QToolButton(this);
  btnQuit->setGeometry(356, 6, 20, 20);
  btnQuit->setText(QStringLiteral("x"));
  btnQuit->setAutoRaise(true);

  RzLabel1 = new QLabel(this);
  RzLabel1->setGeometry(24, 80, 80, 22);
  cbbUser = new QComboBox(this);
  cbbUser->setEditable(false);
  cbbUser->setGeometry(104, 80, 150, 24);
  RzLabel2 = new QLabel(this);
  RzLabel2->setGeometry(24, 118, 80, 22);
  edtPassword = new QLineEdit(this);
  edtPassword->setGeometry(104, 118, 150, 24);
  edtPassword->setEchoMode(QLineEdit::Password);
  // The password shows as '#' in place of each character.
  edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
  FPInfo = new QLabel(this);
  FPInfo->setGeometry(24, 156, 340, 40);
  FPInfo->setWordWrap(true);

  bgImage = new QLabel(this);
  bgImage->setGeometry(274, 66, 85, 85);
  bgImage->setFrameStyle(QFrame::Box | QFrame::Plain);
  QPixmap blank(85, 85);
  blank.fill(Qt::white);
  bgImage->setPixmap(blank);
  // imgFP lies over the inside of bgImage and hides the captured picture until FingerTouching
  // removes it. lbMark is created later still, so the red mark stays on top of both.
  imgFP = new QLabel(this);
  imgFP->setGeometry(275, 67, 83, 83);
  imgFP->setAlignment(Qt::AlignCenter);
  imgFP->setText(QStringLiteral("\u2637"));
  imgFP->setStyleSheet(QStringLiteral("background: #eef3f8; color: #7090b0; font-size: 40px;"));
  lbMark = new QLabel(QStringLiteral(" X"), this);
  lbMark->setGeometry(336, 128, 30, 26);
  lbMark->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 20px;"));
  lbMark->setVisible(false);

  btnLogin = new QPushButton(this);
  btnLogin->setGeometry(170, 212, 90, 28);
  btnLogin->setDefault(true);
  btnClose = new QPushButton(this);
  btnClose->setGeometry(270, 212, 90, 28);

  waitTimer_ = new QTimer(this);
  waitTimer_->setInterval(250);
  connect(waitTimer_, &QTimer::timeout, this, &TLoginFrame::ShowWait);
  connect(btnLogin, &QPushButton::clicked, this, [this] { TryLogin(false); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnQuit, &QToolButton::clicked, this, &QDialog::reject);
  if (engine_) {
    connect(engine_.get(), &FingerprintEngine::OnFingerTouching, this, &TLoginFrame::FingerTouching);
    connect(engine_.get(), &FingerprintEngine::OnImageReceived, this, &TLoginFrame::ImageReceived);
    connect(engine_.get(), &FingerprintEngine::OnCapture, this, &TLoginFrame::Capture);
    connect(engine_.get(), &FingerprintEngine::OnReaderLost, this, &TLoginFrame::ReaderLost);
  }

  ProgramBuild->setText(BuildLabel(QCoreApplication::applicationFilePath()));
  if (engine_) FCacheDB = engine_->CreateFPCacheDB();
  // StartEngine writes its reason into the tooltip of lbMark, so the mark must exist by now.
  FEngineReady = StartEngine();
  if (!FEngineReady) lbMark->setVisible(true);
  // engine_ is null in this case, so StartEngine has already failed and the mark is visible; only
  // its reason is added here.
  if (!registryPrivate) {
    const QString text = LangText("langa19").replace(QLatin1String("%1"), Registry::FilePath());
    lbMark->setToolTip(text);
    // A folder that is not private is named by the users' warning already.
    if (!PrivateFiles::NerovaFolder().isEmpty()) ShowWarning(text);
  }
  RzLabel1->setText(LangText("uia01"));
  RzLabel2->setText(LangText("uia02"));
  FPInfo->setText(LangText("uia03"));
  btnLogin->setText(LangText("uia04"));
  btnClose->setText(LangText("uia05"));
}

TLoginFrame::~TLoginFrame() {
  if (engine_) engine_->FreeFPCacheDB(FCacheDB);
}

// Must run before the dialog is shown, since the constructor leaves the name list empty.
// OfferPrints comes last because it reads the names from the filled list.
void TLoginFrame::Prepare(bool workstationMode, const QString& versionText) {
  FWorkstationMode = workstationMode;
  ProductName->setText(LangText(FWorkstationMode ? "langa01" : "langa02") + versionText);
  LoadUsers(FWorkstationMode);
  cbbUser->clear();
  for (const auto& [name, user] : UserTable) cbbUser->addItem(TextCodec::FromLocal8(name));
  if (cbbUser->count() > 0) cbbUser->setCurrentIndex(0);
  OfferPrints();
}

void TLoginFrame::LimitToUser(const QByteArray& name) {
  cbbUser->clear();
  // A name that is not in UserTable leaves the list empty; it does not fall back to the other
  // users. UserTable must be loaded first, so Prepare has to come before this.
  if (!name.isEmpty() && UserTable.count(name) != 0) cbbUser->addItem(TextCodec::FromLocal8(name));
  if (cbbUser->count() > 0) cbbUser->setCurrentIndex(0);
  OfferPrints();
}

// Hands the engine the templates of the names now in the list, not of the whole UserTable, so it
// has to run again after each change to the list. Users without a template are left out.
void TLoginFrame::OfferPrints() {
  if (!engine_) return;
  QList<QByteArray> prints;
  for (int i = 0; i < cbbUser->count(); ++i) {
    const auto found = UserTable.find(TextCodec::ToLocal8(cbbUser->itemText(i)));
    if (found != UserTable.end() && !found->second.Template.isEmpty()) prints << found->second.Template;
  }
  engine_->SetGallery(prints);
}

void TLoginFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edtPassword->setFocus();
}

// Turns the shown name back into the local 8-bit form that serves as key in UserTable and for
// LoginThrottle.
QByteArray TLoginFrame::ChosenName() const { return TextCodec::ToLocal8(cbbUser->currentText().trimmed()); }

// A result of 0 logs in, 1 is a failed password and 2 a missing right. With byFingerprint the
// password is skipped, so the caller must have matched the print beforehand, as Capture does.
void TLoginFrame::TryLogin(bool byFingerprint) {
  const QByteArray name = ChosenName();
  LoginThrottle& throttle = LoginThrottle::Instance();
  const qint64 wait = throttle.WaitMs(name);
  if (wait > 0) {
    // Too many failed tries: this one is not checked at all.
    edtPassword->clear();
    ShowWait();
    ShowWarning(WaitText(wait));
    return;
  }
  int result = 0;
  if (!byFingerprint) result = CheckPassword(name, edtPassword->text().trimmed());
  // The right is looked up only once the password has passed, so a wrong password gives the same
  // message whether or not the user may log in.
  if (result == 0) result = CheckLoginRight(name);
  switch (result) {
    case 0:
      throttle.Succeeded(name);
      ShowSplash();
      // The entry exists, because CheckLoginRight gives 0 only for a name found in UserTable.
      // LoginUser is filled before accept so that it is ready when the dialog ends.
      LoginUser = UserTable.at(name);
      accept();
      break;
    case 1:
      throttle.Failed(name);
      edtPassword->clear();
      ShowWait();
      ShowWarning(LangText("langa03"));
      ReportThrottleStore();
      break;
    // A missing right is not counted as a failed try, and the typed password stays in the box.
    default:
      ShowWarning(LangText("langa04"));
      break;
  }
}

QString TLoginFrame::WaitText(qint64 waitMs) {
  // Rounds up to whole seconds: 1 ms and 1000 ms both read 1, and 1001 ms reads 2, so a wait still
  // running is never shown as 0.
  return LangText("langa15").replace(QLatin1String("%1"), QString::number((waitMs + 999) / 1000));
}

// Runs after a refused try and on each tick of waitTimer_. It asks about the name chosen now, so
// picking a user without a wait ends the countdown at the next tick. The hint is restored only if
// the countdown was running, which keeps other messages in FPInfo from being overwritten.
void TLoginFrame::ShowWait() {
  const qint64 wait = LoginThrottle::Instance().WaitMs(ChosenName());
  if (wait > 0) {
    FPInfo->setText(WaitText(wait));
    if (!waitTimer_->isActive()) waitTimer_->start();
  } else if (waitTimer_->isActive()) {
    waitTimer_->stop();
    FPInfo->setText(LangText("uia03"));
  }
}

// Returns 0 for a match and 1 otherwise. An unknown name also gives 1, so it shows the same
// message as a wrong password.
int TLoginFrame::CheckPassword(const QByteArray& name, const QString& password) const {
  const auto found = UserTable.find(name);
  // A character the users file cannot hold is in no stored password (it
  // would turn into '?' like any other).
  if (found == UserTable.end() || !FitsUsersFile(password)) return 1;
  return DigestsEqual(PasswordDigest(password), found->second.PasswordDigest) ? 0 : 1;
}

int TLoginFrame::CheckLoginRight(const QByteArray& name) const {
  const auto found = UserTable.find(name);
  if (found == UserTable.end() || !found->second.Granted(0)) return 2;
  return 0;
}

// Returns true only when the engine is running. Results 1 and 2 get their own tooltip, while other
// failures leave the tooltip alone. An engine that failed to initialise is ended at once, and an
// exception counts as not started.
bool TLoginFrame::StartEngine() {
  if (!engine_) return false;
  try {
    if (!IsFingerprintDriverInstalled()) {
      lbMark->setToolTip(LangText("langa05"));
      return false;
    }
    const int result = engine_->InitEngine();
    if (result == 0) return true;
    if (result == 1) lbMark->setToolTip(LangText("langa06"));
    if (result == 2) lbMark->setToolTip(LangText("langa07"));
    engine_->EndEngine();
  } catch (const std::exception&) {
  }
  return false;
}

// Uses the name chosen at the moment of the press. On false, FRegTemplate still holds its earlier
// value, so it must not be compared then.
bool TLoginFrame::LoadRegisteredTemplate() {
  const auto found = UserTable.find(ChosenName());
  if (!engine_ || found == UserTable.end() || found->second.Template.isEmpty()) return false;
  FRegTemplate = engine_->DecodeTemplate1(found->second.Template);
  return true;
}

void TLoginFrame::FingerTouching() {
  imgFP->hide();
  FPInfo->setText(LangText("langa11"));
}

void TLoginFrame::ImageReceived() {
  if (!engine_) return;
  QPixmap surface = bgImage->pixmap();
  QPainter painter(&surface);
  engine_->PrintImageAt(painter, QRect(1, 1, bgImage->width() - 2, bgImage->height() - 2));
  painter.end();
  // The painting was done on a copy of the label's pixmap, so it shows only once it is set back.
  bgImage->setPixmap(surface);
}

void TLoginFrame::Capture() {
  // Without an engine, a known user or a stored print there is nothing to compare, and no failed
  // try is counted.
  if (!LoadRegisteredTemplate()) {
    FPInfo->setText(LangText("langa08"));
    return;
  }
  LoginThrottle& throttle = LoginThrottle::Instance();
  const qint64 wait = throttle.WaitMs(ChosenName());
  if (wait > 0) {
    // A press during the wait is not compared.
    FPInfo->setText(WaitText(wait));
    return;
  }
  const QByteArray captured = engine_->GetTemplate();
  if (engine_->VerFinger(FRegTemplate, captured, false)) {
    FPInfo->setText(LangText("langa09"));
    // The match replaces only the password: TryLogin still checks the wait and the right, and it
    // clears the throttle on success.
    TryLogin(true);
  } else {
    throttle.Failed(ChosenName());
    FPInfo->setText(LangText("langa10"));
    ReportThrottleStore();
  }
}

// Counts that the file did not take still hold while the launcher runs:
// the analyst is told so once per failure of the file.
void TLoginFrame::ReportThrottleStore() {
  QString reason;
  const QString file = LoginThrottle::Instance().TakeStoreProblem(&reason);
  if (file.isEmpty()) return;
  ShowWarning(LangText("langa23").replace(QLatin1String("%1"), file).replace(QLatin1String("%2"), reason));
}

// The reader went away: the red mark tells why, as when the engine does not
// start; passwords still work.
void TLoginFrame::ReaderLost(int reason) {
  FEngineReady = false;
  const QString text = LangText(reason == 2 ? "langa07" : "langa06");
  lbMark->setToolTip(text);
  lbMark->setVisible(true);
  FPInfo->setText(text);
}

namespace {
int RunLoginDialog(bool workstationMode, const QString& versionText, const QByteArray* onlyUser,
                   TLoginFrame::EngineNeed need) {
  // The dialog lives for one run only, so a retry starts with a new engine and freshly loaded
  // users.
  TLoginFrame dialog(nullptr, need);
  dialog.Prepare(workstationMode, versionText);
  // An empty name is still a limit and gives an empty list; only a null pointer means all users.
  if (onlyUser) dialog.LimitToUser(*onlyUser);
  return ShowModal(dialog);
}

int ShowLoginDialogOf(bool workstationMode, const QString& versionText, const QByteArray* onlyUser) {
  // If the installer run fails as well, 0 is returned, the value of QDialog::Rejected, so the
  // caller sees a login that was not completed.
  int result = 0;
  try {
    result = RunLoginDialog(workstationMode, versionText, onlyUser, TLoginFrame::EngineNeed::Required);
  } catch (const std::exception&) {
    // After the control was registered again the dialog opens whether or
    // not its engine can be made: passwords still log in.
    if (RunControlInstaller(QStringLiteral("-r")))
      result = RunLoginDialog(workstationMode, versionText, onlyUser, TLoginFrame::EngineNeed::Optional);
  }
  return result;
}
}  // namespace

int ShowLoginDialog(bool workstationMode, const QString& versionText) {
  return ShowLoginDialogOf(workstationMode, versionText, nullptr);
}

int ShowLoginDialogFor(bool workstationMode, const QString& versionText, const QByteArray& onlyUser) {
  return ShowLoginDialogOf(workstationMode, versionText, &onlyUser);
}
