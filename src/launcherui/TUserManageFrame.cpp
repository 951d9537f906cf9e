/*
 * Maintains the accounts of the users file with one set of boxes that serves several modes. A
 * button click sets FEditMode and opens the boxes that mode needs; btnApplyClick calls the
 * matching save, which checks the entries and passes its edit to Change. Deleting goes to Change
 * directly. Change hands the edit to ChangeUsersFile and refills the list from UserTable, the
 * shared copy in memory, which UsersFileChanged also replaces when the file changes outside.
 * hasSelection_ and selectedName_ mirror the list's selection, and FNewTemplate holds an enrolled
 * print until it is saved or removed.
 */
#include "launcherui/TUserManageFrame.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <exception>
#include <sys/stat.h>

#include "foundation/Presenter.h"
#include "foundation/TextCodec.h"
#include "launcher/LanguageTexts.h"
#include "launcher/StoredPrints.h"
#include "launcher/UsersFile.h"
#include "launcherui/LauncherBackground.h"
#include "launcherui/TFingerFrame.h"
#include "widgets/ModalDialogs.h"

namespace {
// The description has two limits, this one in characters and one in bytes, since a character can
// take several bytes in the local code page. The box accepts 100, so a text of 81 to 100
// characters can be typed and is refused at saving.
constexpr int kMaxDescriptionChars = 80;
// One byte below the field's width, so a value that would fill the field completely is refused.
constexpr int kMaxNameBytes = USER_INFO::kNameWidth - 1;
constexpr int kMaxDescriptionBytes = USER_INFO::kDescriptionWidth - 1;
constexpr int kMaxTemplateBytes = USER_INFO::kTemplateWidth - 1;

// An empty name counts as nobody, whatever the table holds.
bool HasUser(const QByteArray& name) { return !name.isEmpty() && UserTable.count(name) != 0; }

// A password as the login takes it.
QString Entered(const QLineEdit* box) { return box->text().trimmed(); }

// The characters of `text` the users file cannot hold, each once.
QString Unstorable(const QString& text) {
  QString found;
  // Goes by code points, so a character that takes two QChars is tested whole and not as two
  // halves. The result keeps the order of first appearance for the warning that shows it.
  for (char32_t c : text.toUcs4()) {
    const QString one = QString::fromUcs4(&c, 1);
    if (!FitsUsersFile(one) && !found.contains(one)) found += one;
  }
  return found;
}
}  // namespace

// The order counts: the widgets come first, FillUserList and LockEditing work on them, FormCreate
// may widen the dialog for its captions, and only then is it centred.
TUserManageFrame::TUserManageFrame(QWidget* parent, int workstationRights)
    : QDialog(parent), FWorkstationRights(workstationRights) {
  setFixedSize(659, 405);

  lvUserList = new QTreeWidget(this);
  lvUserList->setGeometry(8, 8, 643, 176);
  lvUserList->setColumnCount(3);
  lvUserList->setRootIsDecorated(false);
  lvUserList->setSelectionMode(QAbstractItemView::SingleSelection);
  lvUserList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvUserList->setAllColumnsShowFocus(true);
  lvUserList->setColumnWidth(0, 100);
  lvUserList->setColumnWidth(1, 100);
  lvUserList->setColumnWidth(2, 308);
  // The selected row is drawn the same when the list has no focus (while
  // the user being edited is typed into the boxes below).
  const QPalette rows = lvUserList->palette();
  lvUserList->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"
                                           "QTreeView::item:selected { background: %1; color: %2; }")
                                .arg(rows.color(QPalette::Active, QPalette::Highlight).name(),
                                     rows.color(QPalette::Active, QPalette::HighlightedText).name()));

  AccessGroupBox = new QGroupBox(this);
  AccessGroupBox->setGeometry(8, 192, 300, 164);
  for (int i = 0; i < USER_INFO::kRightCount; ++i) {
    cb[size_t(i)] = new QCheckBox(AccessGroupBox);
    // Five boxes to a column: box 6 is in column 1, row 1, at x = 12 + 146 = 158 and y = 22 + 27 =
    // 49. FitCaptions repeats this with the measured column width.
    cb[size_t(i)]->setGeometry(12 + (i / 5) * 146, 22 + (i % 5) * 27, 140, 22);
  }

  RzGroupBox3 = new QGroupBox(this);
  RzGroupBox3->setGeometry(316, 192, 335, 164);
  // Row k joins labels[k] and edits[k], so both arrays must keep the same order.
  QLabel** labels[] = {&RzLabel1, &RzLabel4, &RzLabel5, &RzLabel2, &RzLabel3};
  QLineEdit** edits[] = {&edtUserName, &edtMark, &edtPasswordOld, &edtPassword1, &edtPassword2};
  for (int k = 0; k < 5; ++k) {
    *labels[k] = new QLabel(RzGroupBox3);
    (*labels[k])->setGeometry(12, 22 + k * 27, 90, 22);
    *edits[k] = new QLineEdit(RzGroupBox3);
    (*edits[k])->setGeometry(104, 22 + k * 27, 218, 22);
  }
  edtMark->setMaxLength(100);
  for (QLineEdit* box : {edtPasswordOld, edtPassword1, edtPassword2}) box->setEchoMode(QLineEdit::Password);
  for (QLineEdit* box : {edtPasswordOld, edtPassword1, edtPassword2})
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

  // autoDefault is switched off because a QDialog would otherwise let Enter in a text box press
  // one of these buttons.
  QPushButton** buttons[] = {&btnAdd, &btnEdit, &btnDel, &btnEditPwd, &btnFinger, &btnApply};
  for (int k = 0; k < 6; ++k) {
    *buttons[k] = new QPushButton(this);
    (*buttons[k])->setGeometry(8 + k * 108, 366, 100, 30);
    (*buttons[k])->setAutoDefault(false);
  }
  btnFinger->setToolTip(QStringLiteral("登记指纹，只能当前用户使用，不可以他人更改。"));

  connect(lvUserList, &QTreeWidget::itemSelectionChanged, this, &TUserManageFrame::SelectionChanged);
  connect(btnAdd, &QPushButton::clicked, this, &TUserManageFrame::btnAddClick);
  connect(btnEdit, &QPushButton::clicked, this, &TUserManageFrame::btnEditClick);
  connect(btnDel, &QPushButton::clicked, this, &TUserManageFrame::btnDelClick);
  connect(btnEditPwd, &QPushButton::clicked, this, &TUserManageFrame::btnEditPwdClick);
  connect(btnFinger, &QPushButton::clicked, this, &TUserManageFrame::btnFingerClick);
  connect(btnApply, &QPushButton::clicked, this, &TUserManageFrame::btnApplyClick);

  FillUserList();
  LockEditing();
  // Changes of the users file by another dialog, in any process, show in
  // the list (the file is replaced as a whole: its folder changes).
  seenStamp_ = FileStamp();
  watcher_ = new QFileSystemWatcher(this);
  // A watch on the file itself would be lost when the file is replaced. With an empty path nothing
  // is watched.
  if (!UsersFilePath.isEmpty()) watcher_->addPath(QFileInfo(UsersFilePath).path());
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TUserManageFrame::UsersFileChanged);
  if (HasUser(LoginUser.Name)) {
    edtUserName->setText(LoginUser.NameText());
  } else {
    // Nobody known is logged in: nothing may be done here.
    btnEditPwd->setEnabled(false);
    btnFinger->setEnabled(false);
  }
  FormCreate();
  CentreOnScreen(*this);
}

void TUserManageFrame::FormCreate() {
  setWindowTitle(LangText("uib12"));
  lvUserList->setHeaderLabels({LangText("uib01"), LangText("uib02"), LangText("uib03")});
  lvUserList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  lvUserList->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  AccessGroupBox->setTitle(LangText("uib10"));
  RzGroupBox3->setTitle(LangText("uib11"));
  RzLabel1->setText(LangText("uibi10"));
  RzLabel4->setText(LangText("uibi11"));
  RzLabel5->setText(LangText("uibi12"));
  RzLabel2->setText(LangText("uibi13"));
  RzLabel3->setText(LangText("uibi14"));
  btnAdd->setText(LangText("uib04"));
  btnEdit->setText(LangText("uib05"));
  btnDel->setText(LangText("uib06"));
  btnEditPwd->setText(LangText("uib07"));
  btnFinger->setText(LangText("uib08"));
  btnApply->setText(LangText("uib09"));
  static const char* const kCommon[] = {"uibi01", "uibi02", "uibi03", "uibi04"};
  for (int i = 0; i < 4; ++i) cb[size_t(i)]->setText(LangText(kCommon[i]));
  // Hidden boxes keep their state and are still read by CollectRights: an edit from the launcher
  // stores rights 7 and 8 as ShowUser loaded them, and a new user gets them refused, since
  // ClearDetails unticked them.
  if (FWorkstationRights == 1) {
    static const char* const kWorkstation[] = {"uibi05", "uibi06", "uibi07", "uibi08", "uibi09"};
    // What the workstation uses each box for.
    static const char* const kUses[] = {"uibt04", "uibt05", "uibt06", "uibt07", "uibt08"};
    for (int i = 4; i < 9; ++i) {
      cb[size_t(i)]->setText(LangText(kWorkstation[i - 4]));
      cb[size_t(i)]->setToolTip(LangText(kUses[i - 4]));
    }
  } else {
    static const char* const kLauncher[] = {"uibi05s", "uibi06s", "uibi07s"};
    for (int i = 4; i < 7; ++i) cb[size_t(i)]->setText(LangText(kLauncher[i - 4]));
    cb[7]->setVisible(false);
    cb[8]->setVisible(false);
  }
  FitCaptions();
}

// Must run after the captions are set, because the size hints follow them.
void TUserManageFrame::FitCaptions() {
  // The right boxes in two columns as wide as the widest caption.
  int column = 140;
  for (QCheckBox* box : cb) column = std::max(column, box->sizeHint().width());
  for (int i = 0; i < USER_INFO::kRightCount; ++i)
    cb[size_t(i)]->setGeometry(12 + (i / 5) * (column + 6), 22 + (i % 5) * 27, column, 22);
  // With the least column, 140, the group is 12 + 280 + 6 + 12 = 310 wide. QRect::right() is the
  // last pixel inside, here 8 + 310 - 1 = 317, so the next group starts at 326 with 8 pixels
  // between them.
  AccessGroupBox->resize(std::max(300, 12 + 2 * column + 6 + 12), AccessGroupBox->height());
  RzGroupBox3->move(AccessGroupBox->geometry().right() + 9, RzGroupBox3->y());
  // The buttons as wide as the widest caption.
  QPushButton* const buttons[] = {btnAdd, btnEdit, btnDel, btnEditPwd, btnFinger, btnApply};
  int width = 100;
  for (QPushButton* b : buttons) width = std::max(width, b->sizeHint().width() + 8);
  for (int k = 0; k < 6; ++k) buttons[k]->setGeometry(8 + k * (width + 8), 366, width, 30);
  // The largest of the basic width, the right group's end and the button row's end. Columns of 140
  // and buttons of 100 give 659, 326 + 335 - 1 + 9 = 669 and 8 + 6 * 108 = 656, so the dialog
  // becomes 669 wide and the list 653.
  const int needed = std::max({659, RzGroupBox3->geometry().right() + 9, 8 + 6 * (width + 8)});
  setFixedSize(needed, height());
  lvUserList->resize(needed - 16, lvUserList->height());
}

// A stored 0 means granted and shows as o, any other value as x: rights that begin 0, 0, 1 give a
// text that begins --oox.
QString TUserManageFrame::RightsText(const USER_INFO& user) {
  QString text = QStringLiteral("--");
  for (uint8_t right : user.Rights) text += right != 0 ? u'x' : u'o';
  return text + QStringLiteral("--");
}

// Signals are blocked, or clearing the rows could run SelectionChanged and with it ClearDetails
// and LockEditing over entries being made. The selection is therefore lost silently and its two
// fields are reset by hand; a caller that wants it back must restore it.
void TUserManageFrame::FillUserList() {
  const QSignalBlocker blocker(lvUserList);
  lvUserList->clear();
  hasSelection_ = false;
  selectedName_.clear();
  for (const auto& [name, user] : UserTable) {
    auto* row = new QTreeWidgetItem(lvUserList);
    row->setText(0, user.NameText());
    row->setText(1, RightsText(user));
    row->setText(2, user.DescriptionText());
    row->setTextAlignment(1, Qt::AlignCenter);
    row->setTextAlignment(2, Qt::AlignCenter);
    // The stored key travels with the row, since the shown text need not turn back into the same
    // bytes; btnEditClick reads it.
    row->setData(0, Qt::UserRole, name);
  }
  // The blocker silences the list alone, so this signal still goes out.
  emit ListFilled();
}

// Device, inode, size and modification time together tell one state of the file from another.
// lstat describes a link itself and not its target. The stamp is empty when there is no path or
// the file cannot be examined, and UsersFileChanged then reads nothing.
QByteArray TUserManageFrame::FileStamp() const {
  struct stat st {};
  if (UsersFilePath.isEmpty() || ::lstat(QFile::encodeName(UsersFilePath).constData(), &st) != 0) return {};
  return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)) + ':' +
         QByteArray::number(qlonglong(st.st_size)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
         QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

void TUserManageFrame::UsersFileChanged() {
  if (changing_) return;  // our own change shows when it is done
  const QByteArray stamp = FileStamp();
  // Other files in the folder raise the signal too; an equal stamp means this one did not change.
  if (stamp == seenStamp_) return;
  // Read into a separate table, so a failed read leaves UserTable and the list as they are.
  // seenStamp_ advances after a good read only, so the next change in the folder tries again.
  UserTableType users;
  if (stamp.isEmpty() || ReadUsersFile(UsersFilePath, users) != 0) return;  // nothing better to show
  seenStamp_ = stamp;
  UserTable = std::move(users);
  // Copied before FillUserList, which clears both fields.
  const QString kept = hasSelection_ ? selectedName_ : QString();
  FillUserList();
  if (kept.isEmpty()) return;
  const QList<QTreeWidgetItem*> rows = lvUserList->findItems(kept, Qt::MatchExactly, 0);
  if (!rows.isEmpty()) {
    // Selected without signals, because SelectionChanged would load the boxes again through
    // ShowUser and wipe what is being typed.
    const QSignalBlocker blocker(lvUserList);
    lvUserList->setCurrentItem(rows.first());
    rows.first()->setSelected(true);
    hasSelection_ = true;
    selectedName_ = kept;
    return;
  }
  // The selected user is gone: as a lost selection, unless entries are
  // being made (a save then tells what became of them).
  if (!btnApply->isEnabled()) {
    ClearDetails();
    LockEditing();
  }
}

// Returns to the resting state, where adding stays open to a user with right 1. The button methods
// call this first and then open what their mode needs, so nothing from an earlier mode stays open.
// btnEditPwd and btnFinger are left alone, as they serve the logged-in user's own record.
void TUserManageFrame::LockEditing() {
  for (QCheckBox* box : cb) box->setEnabled(false);
  for (QLineEdit* box : {edtUserName, edtMark, edtPasswordOld, edtPassword1, edtPassword2}) box->setEnabled(false);
  for (QPushButton* button : {btnAdd, btnEdit, btnDel, btnApply}) button->setEnabled(false);
  btnAdd->setEnabled(LoginUser.Granted(1));
}

void TUserManageFrame::UnlockRights() {
  for (QCheckBox* box : cb) box->setEnabled(true);
}

// edtPasswordOld stays locked: adding and editing a user do not ask for the old password.
void TUserManageFrame::UnlockDetails() {
  for (QLineEdit* box : {edtUserName, edtPassword1, edtPassword2, edtMark}) box->setEnabled(true);
  btnApply->setEnabled(true);
}

// The lookup uses the encoded name, the form of the table's keys. A name not in the table empties
// the boxes.
void TUserManageFrame::ShowUser(const QString& name) {
  const auto found = UserTable.find(TextCodec::ToLocal8(name));
  // Passwords typed for someone else never carry over to this user.
  for (QLineEdit* box : {edtPasswordOld, edtPassword1, edtPassword2}) box->clear();
  if (found == UserTable.end()) {
    edtUserName->clear();
    edtMark->clear();
    for (QCheckBox* box : cb) box->setChecked(false);
    return;
  }
  edtUserName->setText(name);
  edtMark->setText(found->second.DescriptionText());
  // A tick means granted, which is stored as 0; CollectRights turns it back the same way.
  for (int i = 0; i < USER_INFO::kRightCount; ++i) cb[size_t(i)]->setChecked(found->second.Rights[size_t(i)] == 0);
}

void TUserManageFrame::ClearDetails() {
  for (QCheckBox* box : cb) box->setChecked(false);
  for (QLineEdit* box : {edtUserName, edtMark, edtPasswordOld, edtPassword1, edtPassword2}) box->clear();
}

// The counterpart of ShowUser: ticks at boxes 0 and 2 alone give 0, 1, 0 and then 1 for the rest.
void TUserManageFrame::CollectRights(std::array<uint8_t, USER_INFO::kRightCount>& rights) const {
  for (int i = 0; i < USER_INFO::kRightCount; ++i) rights[size_t(i)] = cb[size_t(i)]->isChecked() ? 0 : 1;
}

// The list's signals stay on here, so a changed selection reaches SelectionChanged and fills the
// boxes. Without a matching row the selection is cleared.
void TUserManageFrame::SelectUser(const QString& name) {
  for (int i = 0; i < lvUserList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvUserList->topLevelItem(i);
    if (row->text(0) == name) {
      lvUserList->setCurrentItem(row);
      row->setSelected(true);
      return;
    }
  }
  lvUserList->clearSelection();
}

// Splits a change of selection into two calls, the old user deselected and then the new one
// selected. The order matters, because deselecting locks everything and selecting opens it again.
// When the signal comes with the selection unchanged, the early return keeps typed entries from
// being reloaded.
void TUserManageFrame::SelectionChanged() {
  const QList<QTreeWidgetItem*> rows = lvUserList->selectedItems();
  const bool selected = !rows.isEmpty();
  const QString name = selected ? rows.first()->text(0) : QString();
  if (selected == hasSelection_ && name == selectedName_) return;
  if (hasSelection_) lvUserListSelectItem(selectedName_, false);
  hasSelection_ = selected;
  selectedName_ = name;
  if (selected) lvUserListSelectItem(name, true);
}

// The enabling at the top is undone by LockEditing when `selected` is false. Going from another
// user to SYSTEM, the first call therefore ends locked and the second skips the enabling, so
// SYSTEM can be neither edited nor deleted here.
void TUserManageFrame::lvUserListSelectItem(const QString& name, bool selected) {
  if (name != QLatin1String("SYSTEM")) {
    if (LoginUser.Granted(2)) btnDel->setEnabled(true);
    if (LoginUser.Granted(3)) btnEdit->setEnabled(true);
  }
  if (selected) {
    ShowUser(name);
    // Enrolment is for the logged-in user alone, so the button opens on that user's own row. The
    // comparison is in encoded bytes, the form LoginUser.Name has.
    btnFinger->setEnabled(HasUser(LoginUser.Name) && TextCodec::ToLocal8(name) == LoginUser.Name);
  } else {
    ClearDetails();
    LockEditing();
  }
}

// A print still held here was never saved into a record. After a save FNewTemplate is empty, so
// Remove has to accept an empty template.
TUserManageFrame::~TUserManageFrame() { StoredPrints::Remove(FNewTemplate); }

void TUserManageFrame::btnAddClick() {
  if (!LoginUser.Granted(1)) return;
  FEditMode = 1;
  LockEditing();
  UnlockRights();
  UnlockDetails();
  edtUserName->setFocus();
  // Empties what the selected user had put into the boxes, so a new user starts without rights,
  // description or password.
  ClearDetails();
}

void TUserManageFrame::btnEditClick() {
  if (!LoginUser.Granted(3)) return;
  FEditMode = 2;
  const QList<QTreeWidgetItem*> rows = lvUserList->selectedItems();
  // The key is taken now, so a list refilled during the edit does not direct the save to another
  // user.
  editedKey_ = rows.isEmpty() ? QByteArray() : rows.first()->data(0, Qt::UserRole).toByteArray();
  LockEditing();
  UnlockRights();
  UnlockDetails();
  // Locked again after UnlockDetails opened it: an edit does not rename, as SaveUser goes by
  // editedKey_.
  edtUserName->setEnabled(false);
}

// Deletes right after the question, without the apply button; mode 3 has no save in btnApplyClick.
void TUserManageFrame::btnDelClick() {
  if (!LoginUser.Granted(2)) return;
  FEditMode = 3;
  LockEditing();
  if (!hasSelection_) return;
  if (PresentMessage(LangText("langb01"), LangText("langb02"), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const QByteArray name = TextCodec::ToLocal8(selectedName_);
  QByteArray removedPrint;
  // A user deleted meanwhile is simply no longer listed.
  const UsersChange done = Change([&](UserTableType& users) {
    const auto found = users.find(name);
    if (found == users.end()) return false;
    // Copied before the erase, since `found` is no longer valid afterwards.
    removedPrint = found->second.Template;
    users.erase(found);
    return true;
  });
  // The user's stored print goes with the record, once the file lacks it.
  if (done == UsersChange::Written) StoredPrints::Remove(removedPrint);
}

// Works on the logged-in user, whichever row is selected: ShowUser loads that user's record and
// empties the password boxes.
void TUserManageFrame::btnEditPwdClick() {
  FEditMode = 4;
  LockEditing();
  for (QLineEdit* box : {edtPasswordOld, edtPassword1, edtPassword2}) box->setEnabled(true);
  btnApply->setEnabled(true);
  edtPasswordOld->setFocus();
  ShowUser(LoginUser.NameText());
}

void TUserManageFrame::btnFingerClick() {
  FEditMode = 5;
  LockEditing();
  edtPasswordOld->setEnabled(true);
  btnApply->setEnabled(true);
  StoredPrints::Remove(FNewTemplate);  // an enrolment never saved
  FNewTemplate.clear();
  // When the enrolment throws, FNewTemplate stays empty and a later apply stores nothing. The old
  // password is still asked for before a print is saved.
  try {
    TFingerFrame enrolment;
    enrolment.FUserName = LoginUser.NameText();
    ShowModal(enrolment);
    FNewTemplate = enrolment.FTemplate;
  } catch (const std::exception& error) {
    PresentMessage(QString::fromLocal8Bit(error.what()), windowTitle(), MB_OK | MB_ICONSTOP);
  }
  edtPasswordOld->setFocus();
}

// An empty password needs a yes. With only one box empty the question comes too, but the
// comparison then refuses. Both are compared trimmed, so "ab " and "ab" agree, and once they agree
// testing the first box for storable characters is enough.
bool TUserManageFrame::CheckNewPassword() {
  if (Entered(edtPassword1).isEmpty() || Entered(edtPassword2).isEmpty()) {
    if (PresentMessage(LangText("langb03"), LangText("langb02"), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  if (Entered(edtPassword1) != Entered(edtPassword2)) {
    edtPassword1->clear();
    edtPassword2->clear();
    ShowWarning(LangText("langb04"));
    return false;
  }
  // Characters the file's code page lacks would all become one '?'.
  if (!FitsUsersFile(Entered(edtPassword1))) {
    edtPassword1->clear();
    edtPassword2->clear();
    ShowWarning(LangText("langb14"));
    edtPassword1->setFocus();
    return false;
  }
  return true;
}

// A first answer from the table in memory; the saves compare again inside Change. An unknown user,
// or an entry the users file cannot hold, counts as no match.
bool TUserManageFrame::OldPasswordMatches() const {
  const auto found = UserTable.find(LoginUser.Name);
  if (LoginUser.Name.isEmpty() || found == UserTable.end() || !FitsUsersFile(Entered(edtPasswordOld))) return false;
  return DigestsEqual(PasswordDigest(Entered(edtPasswordOld)), found->second.PasswordDigest);
}

// The callback edits the table it is given and returns true, or returns false when there is
// nothing to write. changing_ keeps UsersFileChanged out meanwhile, and the stamp taken afterwards
// makes a folder signal that arrives late look already seen. The list is refilled whatever the
// outcome, so the selection is gone after each call.
UsersChange TUserManageFrame::Change(const std::function<bool(UserTableType&)>& change) {
  QString reason;
  changing_ = true;
  const UsersChange done = ChangeUsersFile(change, &reason);
  changing_ = false;
  seenStamp_ = FileStamp();
  // The list shows what the file holds.
  FillUserList();
  if (done == UsersChange::Failed)
    ShowWarning(LangText("langb12").replace(QLatin1String("%1"), UsersFilePath).replace(QLatin1String("%2"), reason));
  return done;
}

// Saves modes 1 and 2. False keeps the boxes open for a correction; true lets btnApplyClick clear
// and lock them.
bool TUserManageFrame::SaveUser() {
  // An edit with both password boxes empty keeps the user's password.
  const bool keepPassword = FEditMode == 2 && Entered(edtPassword1).isEmpty() && Entered(edtPassword2).isEmpty();
  if (!keepPassword && !CheckNewPassword()) return false;
  const QString nameText = edtUserName->text().trimmed();
  if (FEditMode == 1 && !FitsUsersFile(nameText)) {
    ShowWarning(LangText("langb13").replace(QLatin1String("%1"), Unstorable(nameText)));
    edtUserName->setFocus();
    return false;
  }
  // An edit keeps the stored name as it is.
  const QByteArray name = FEditMode == 2 && !editedKey_.isEmpty() ? editedKey_ : TextCodec::ToLocal8(nameText);
  // Adding refuses a name already taken, first by the table in memory and again inside Change. An
  // edit expects its name to exist and skips that half.
  if (name.isEmpty() || (FEditMode == 1 && UserTable.count(name) != 0)) {
    edtUserName->setFocus();
    return false;
  }
  // Measured after encoding, as the field is counted in bytes: a name of few characters can still
  // be too long.
  if (name.size() > kMaxNameBytes) {
    ShowWarning(LangText("langb09"));
    edtUserName->setFocus();
    return false;
  }
  if (edtMark->text().size() > kMaxDescriptionChars) {
    ShowWarning(LangText("langb05"));
    edtMark->setFocus();
    return false;
  }
  if (!FitsUsersFile(edtMark->text())) {
    ShowWarning(LangText("langb15").replace(QLatin1String("%1"), Unstorable(edtMark->text())));
    edtMark->setFocus();
    return false;
  }
  const QByteArray description = TextCodec::ToLocal8(edtMark->text());
  if (description.size() > kMaxDescriptionBytes) {
    ShowWarning(LangText("langb10"));
    edtMark->setFocus();
    return false;
  }
  USER_INFO user;
  user.RightCount = USER_INFO::kRightCount;
  CollectRights(user.Rights);
  user.Name = name;
  // For an edit that keeps the password this is the digest of an empty text, replaced inside
  // Change by the stored one.
  user.PasswordDigest = PasswordDigest(Entered(edtPassword1));
  user.Description = description;
  const bool adding = FEditMode == 1;
  bool taken = false, gone = false;
  const UsersChange done = Change([&](UserTableType& users) {
    const auto old = users.find(name);
    // The assignment sets the flag and its negation returns false, so nothing is written and the
    // code after Change knows why.
    if (adding && old != users.end()) return !(taken = true);  // added meanwhile
    if (!adding) {
      if (old == users.end()) return !(gone = true);  // deleted meanwhile
      // Editing keeps the registered fingerprint, and the password when
      // no new one was typed.
      user.Template = old->second.Template;
      if (keepPassword) user.PasswordDigest = old->second.PasswordDigest;
    }
    // Replaces the whole record, so whatever is neither set above nor carried over from `old`
    // would be lost. A new field of USER_INFO has to be handled here too.
    users[name] = user;
    return true;
  });
  if (taken) {
    edtUserName->setFocus();
    return false;
  }
  if (gone) {
    ShowWarning(LangText("langb12")
                    .replace(QLatin1String("%1"), UsersFilePath)
                    .replace(QLatin1String("%2"), QStringLiteral("the user %1 was deleted meanwhile").arg(nameText)));
    return true;  // nothing left to correct
  }
  return done == UsersChange::Written;
}

// The old password is checked before the new one, so a wrong entry is reported before the question
// about an empty password comes up.
bool TUserManageFrame::SavePassword() {
  if (!OldPasswordMatches()) {
    edtPasswordOld->clear();
    ShowWarning(LangText("langb06"));
    return false;
  }
  if (!CheckNewPassword()) return false;
  // The old password as a digest, for the comparison with the file's record inside Change.
  const QByteArray old = PasswordDigest(Entered(edtPasswordOld));
  const QByteArray digest = PasswordDigest(Entered(edtPassword1));
  bool wrongOld = false;
  const UsersChange done = Change([&](UserTableType& users) {
    // Checked again against the file: the password may have changed meanwhile.
    const auto found = users.find(LoginUser.Name);
    if (found == users.end() || !DigestsEqual(old, found->second.PasswordDigest)) return !(wrongOld = true);
    found->second.PasswordDigest = digest;
    return true;
  });
  if (wrongOld) {
    edtPasswordOld->clear();
    ShowWarning(LangText("langb06"));
    return false;
  }
  return done == UsersChange::Written;
}

bool TUserManageFrame::SaveFingerprint() {
  if (!OldPasswordMatches()) {
    edtPasswordOld->clear();
    ShowWarning(LangText("langb08"));
    edtPasswordOld->setFocus();
    return false;
  }
  // Nothing enrolled counts as done, but only after the password was right.
  if (FNewTemplate.isEmpty()) return true;
  // Typing again cannot shorten a print, so this ends as done too. The print stays in FNewTemplate
  // until the next enrolment or the destructor removes it.
  if (FNewTemplate.size() > kMaxTemplateBytes) {
    ShowWarning(LangText("langb11"));
    return true;
  }
  const QByteArray old = PasswordDigest(Entered(edtPasswordOld));
  QByteArray replaced;
  bool wrongOld = false;
  const UsersChange done = Change([&](UserTableType& users) {
    const auto found = users.find(LoginUser.Name);
    if (found == users.end() || !DigestsEqual(old, found->second.PasswordDigest)) return !(wrongOld = true);
    replaced = found->second.Template;
    found->second.Template = FNewTemplate;
    return true;
  });
  if (wrongOld) {
    edtPasswordOld->clear();
    ShowWarning(LangText("langb08"));
    edtPasswordOld->setFocus();
    return false;
  }
  // Not stored: the new print stays taken, a later save may still store it.
  if (done != UsersChange::Written) return false;
  // The record owns the print from here on; left in FNewTemplate, it would be removed by the
  // destructor or the next enrolment. The former print goes only now that the file no longer names
  // it, and stays when both are the same.
  const QByteArray stored = FNewTemplate;
  FNewTemplate.clear();
  if (replaced != stored) StoredPrints::Remove(replaced);
  return true;
}

// A failed save leaves boxes and mode as they are for another try. Modes without a save, such as
// 3, just clear and lock.
void TUserManageFrame::btnApplyClick() {
  bool done = true;
  switch (FEditMode) {
    case 1:
    case 2: done = SaveUser(); break;
    case 4: done = SavePassword(); break;
    case 5: done = SaveFingerprint(); break;
    default: break;
  }
  if (!done) return;
  ClearDetails();
  LockEditing();
}
