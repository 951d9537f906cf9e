#pragma once
// Dorvi's login dialog: choose a user and type the password or put a finger
// on the reader.  On success LoginUser holds the user's record, the splash
// window shows and the dialog ends with Accepted.  One fingerprint engine per
// dialog, made at creation: creating the dialog throws std::runtime_error when
// the fingerprint control is not registered and the engine is required
// (ShowLoginDialog recovers once).  A registry that is not private to the
// user (a link, another owner) is not read: the dialog then works by
// password alone, the red mark and a warning name the file.  The engine
// matches only the prints of the users the dialog lists.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <memory>

class FingerprintEngine;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

class TLoginFrame : public QDialog {
  Q_OBJECT
 public:
  // Whether a fingerprint control that cannot be made ends the creation.
  enum class EngineNeed { Required, Optional };
  explicit TLoginFrame(QWidget* parent = nullptr, EngineNeed need = EngineNeed::Required);
  ~TLoginFrame() override;

  // Sets the product name for the mode, loads the mode's users and lists
  // them, the first one chosen.
  void Prepare(bool workstationMode, const QString& versionText);
  // Lists `name` alone (nobody when it has no account).
  void LimitToUser(const QByteArray& name);
  // Logs the chosen user in; by fingerprint the password is not asked.
  // After three failed tries of a user each further try must wait
  // (LoginThrottle); a try during the wait is refused unchecked, with the
  // time left shown in the dialog and in a warning.
  void TryLogin(bool byFingerprint);
  // 0 when `name` has an account whose digest is the password's, else 1.
  int CheckPassword(const QByteArray& name, const QString& password) const;
  // 0 when `name` has an account with right 0 granted, else 2.
  int CheckLoginRight(const QByteArray& name) const;
  // Whether the reader's engine started; the red mark's hint tells why not.
  bool StartEngine();
  // Whether the chosen user has a fingerprint; decodes it into FRegTemplate.
  bool LoadRegisteredTemplate();

  FingerprintEngine* Engine() const { return engine_.get(); }

  bool FWorkstationMode = false;
  int FCacheDB = 0;
  QByteArray FRegTemplate;
  bool FEngineReady = false;

  QLabel* rzfrmshpBg = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* ProgramBuild = nullptr;
  QLabel* RzLabel1 = nullptr;
  QComboBox* cbbUser = nullptr;
  QLabel* RzLabel2 = nullptr;
  QLineEdit* edtPassword = nullptr;
  QLabel* FPInfo = nullptr;
  QLabel* bgImage = nullptr;
  QLabel* imgFP = nullptr;
  QLabel* lbMark = nullptr;
  QPushButton* btnLogin = nullptr;
  QPushButton* btnClose = nullptr;
  QToolButton* btnQuit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QByteArray ChosenName() const;
  // Hands the engine the prints of the listed users.
  void OfferPrints();
  void FingerTouching();
  void ImageReceived();
  void Capture();
  void ReaderLost(int reason);
  // The time left to wait in FPInfo while the chosen user must wait.
  void ShowWait();
  void ReportThrottleStore();
  static QString WaitText(qint64 waitMs);

  std::unique_ptr<FingerprintEngine> engine_;
  QTimer* waitTimer_ = nullptr;
};

// "(Build : yymmB )" from the modification time of `programFile`; empty when
// that cannot be read.
QString BuildLabel(const QString& programFile);

// Creates, prepares and shows the login dialog; when that fails (the
// fingerprint control cannot be made) the control is registered again with
// Brimtallow "-r" and one more dialog is shown, by password alone when the
// control still cannot be made; its other errors pass on.
// Returns 1 after a login, else 0.
int ShowLoginDialog(bool workstationMode, const QString& versionText);
// The same, listing only the user `onlyUser`.
int ShowLoginDialogFor(bool workstationMode, const QString& versionText, const QByteArray& onlyUser);
