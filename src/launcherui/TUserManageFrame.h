#pragma once
// User management: the users of the current users file, with adding,
// editing and deleting as far as rights 1 to 3 of LoginUser allow, changing
// one's own password and registering one's own fingerprint.  Every change is
// written to the users file at once.  The workstation layout shows nine
// right boxes, the launcher-window layout seven (rights 7 and 8 hidden).
//
// Texts are limited by their fields in code page 936 bytes: a name of more
// than 19 bytes, a description of more than 99 bytes and a fingerprint
// template of more than 1539 characters are refused with a message, and so
// is a name, password or description holding a character code page 936
// cannot hold.  Passwords are trimmed as the login trims them; an edit
// with both password boxes empty keeps the password.  A save the users
// file does not take is shown with the file and the reason and undone in
// the list.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "launcher/UsersFile.h"

class QCheckBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TUserManageFrame : public QDialog {
  Q_OBJECT
 public:
  TUserManageFrame(QWidget* parent, int workstationRights);
  // An enrolment taken but never saved leaves no stored print behind.
  ~TUserManageFrame() override;

  // The rights column text: "--", then "o" (granted) or "x" per right, "--".
  static QString RightsText(const USER_INFO& user);

  void FillUserList();
  void LockEditing();
  void UnlockRights();
  void UnlockDetails();
  void ShowUser(const QString& name);
  void ClearDetails();
  void CollectRights(std::array<uint8_t, USER_INFO::kRightCount>& rights) const;

  // Selects the row of `name` (none when empty or absent), as a click does.
  void SelectUser(const QString& name);

  int FEditMode = 0;
  QByteArray FNewTemplate;
  int FWorkstationRights = 0;

  QTreeWidget* lvUserList = nullptr;
  QGroupBox* AccessGroupBox = nullptr;
  std::array<QCheckBox*, USER_INFO::kRightCount> cb{};  // cb1 to cb9
  QGroupBox* RzGroupBox3 = nullptr;
  QLabel* RzLabel1 = nullptr;
  QLineEdit* edtUserName = nullptr;
  QLabel* RzLabel4 = nullptr;
  QLineEdit* edtMark = nullptr;
  QLabel* RzLabel5 = nullptr;
  QLineEdit* edtPasswordOld = nullptr;
  QLabel* RzLabel2 = nullptr;
  QLineEdit* edtPassword1 = nullptr;
  QLabel* RzLabel3 = nullptr;
  QLineEdit* edtPassword2 = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnEdit = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnEditPwd = nullptr;
  QPushButton* btnFinger = nullptr;
  QPushButton* btnApply = nullptr;

  void btnAddClick();
  void btnEditClick();
  void btnDelClick();
  void btnEditPwdClick();
  void btnFingerClick();
  void btnApplyClick();

 signals:
  // The list was filled anew.
  void ListFilled();

 private:
  void FormCreate();
  // Widens the right boxes, the buttons and with them the dialog so that
  // no caption is cut.
  void FitCaptions();
  void SelectionChanged();
  void lvUserListSelectItem(const QString& name, bool selected);
  // Modes 1 and 2, 4 and 5; false when the save stopped early.
  bool SaveUser();
  bool SavePassword();
  bool SaveFingerprint();
  // The empty-password question and the match of the two boxes.
  bool CheckNewPassword();
  bool OldPasswordMatches() const;
  // Applies one change to the users file as it is now (ChangeUsersFile),
  // then shows what the file holds; a failure is shown with the file and
  // the reason.
  UsersChange Change(const std::function<bool(UserTableType&)>& change);
  // Another change of the users file appeared: the list shows it, keeping
  // the selected row and the entries being made.
  void UsersFileChanged();
  // The users file's identity and time of change as last seen.
  QByteArray FileStamp() const;

  QString selectedName_;
  QByteArray editedKey_;  // the stored name of the user being edited
  bool hasSelection_ = false;
  QFileSystemWatcher* watcher_ = nullptr;
  QByteArray seenStamp_;
  bool changing_ = false;
};
