// User management offscreen: what the logged-in user's rights enable, every
// save path with its refusals, both layouts of the right boxes, and the
// users file read back after each save.
#include <QChar>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <QTreeWidget>
#include <QScopeGuard>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "foundation/Clock.h"
#include "foundation/Presenter.h"
#include "foundation/TextCodec.h"
#include "launcher/StoredPrints.h"
#include "launcher/UsersFile.h"
#include "launcherui/TFingerFrame.h"
#include "launcherui/TUserManageFrame.h"
#include "support/ModalPresenter.h"
#include "support/ReaderFixture.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

using namespace fingerprint_test;

namespace {
// Builds one account for the tests. `rights` holds one digit per right and must be at least
// kRightCount characters long. A '0' becomes the byte 0, which means granted, and a '1' means
// denied, so "011111100" grants rights 0, 7 and 8. An account made without `templ` has no
// fingerprint.
USER_INFO ManagedAccount(const QByteArray& name, const QString& password, const char* rights, const QByteArray& templ = {}) {
  USER_INFO u;
  u.Name = name;
  u.PasswordDigest = PasswordDigest(password);
  for (int i = 0; i < USER_INFO::kRightCount; ++i) u.Rights[size_t(i)] = uint8_t(rights[i] - '0');
  u.Description = "desc of " + name;
  u.Template = templ;
  return u;
}

// The users file as read back into a table of its own.
UserTableType ReadBack() {
  // Reading fills the global UserTable, so the table in memory is set aside first. The first swap
  // leaves UserTable empty, ReadUsersFile fills it, and the second swap puts the old table back
  // and leaves the file's contents in `saved`. Without the swaps a check of the file would
  // overwrite the very table it is to be compared with.
  UserTableType saved;
  std::swap(saved, UserTable);
  ReadUsersFile();
  std::swap(saved, UserTable);
  return saved;
}

// Names are unique keys, so equal sizes and a match in `b` for each name of `a` prove that neither
// table has an extra user. The records are compared in their serialised form, which is why one
// differing byte in ToBytes() counts as a difference.
bool SameTables(const UserTableType& a, const UserTableType& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, user] : a) {
    const auto other = b.find(name);
    if (other == b.end() || other->second.ToBytes() != user.ToBytes()) return false;
  }
  return true;
}
}  // namespace

// The dialogs work on the global UserTable, LoginUser and users file, so a test calls Arrange
// before it creates a dialog: this resets all three and makes the tests independent of their
// order. The tests then drive the dialog's own widgets and compare the table, the file and the
// messages caught by the presenter.
class TestUserManageFrame : public QObject {
  Q_OBJECT

  ReaderFixture reader_;
  // Takes the messages the dialog would show and hands out queued answers to its questions. Two
  // tests put a ModalPresenter in its place and have to set this one again when they end.
  ScriptedPresenter presenter_;

  // SYSTEM, alice (rights 0 to 3), bob (only right 0, a fingerprint) and
  // carol (rights 0, 7 and 8 granted); `login` logs in.
  void Arrange(const QByteArray& login) {
    // The table is filled and written in the same step, so a test starts with memory and file
    // equal. That is what lets Saved() report a later change that reached only one of them.
    UserTable.clear();
    UserTable["SYSTEM"] = ManagedAccount("SYSTEM", "97086", "000000000");
    UserTable["alice"] = ManagedAccount("alice", "secret", "000011111");
    UserTable["bob"] = ManagedAccount("bob", "pw", "011111111", "BOBFINGER");
    UserTable["carol"] = ManagedAccount("carol", "c", "011111100");
    QVERIFY(WriteUsersFile());
    // The count is asked first because operator[] would add an empty account for an unknown name.
    // Such a name, "ghost" for example, logs in as NoUser().
    LoginUser = UserTable.count(login) ? UserTable[login] : NoUser();
    presenter_.Clear();
  }

  // The file holds the table.
  static bool Saved() { return SameTables(ReadBack(), UserTable); }
  // The names come in the order of the table read from the file. Comparing them with ListedNames
  // therefore checks the order of the rows as well as which users are there.
  static QStringList StoredNames() {
    QStringList names;
    for (const auto& [name, user] : ReadBack()) names << QString::fromLatin1(name);
    return names;
  }
  static QStringList ListedNames(const TUserManageFrame& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.lvUserList->topLevelItemCount(); ++i) names << dialog.lvUserList->topLevelItem(i)->text(0);
    return names;
  }
  // Add, the name and a password typed, Save.
  static void AddUser(TUserManageFrame& dialog, const QString& name, const QString& password = QStringLiteral("pw")) {
    // Goes through the real buttons, so the logged-in user needs the right to add: click() does
    // nothing on a disabled button. Both password boxes get the same text, which rules out the
    // refusal for differing passwords. After a refused save the dialog stays in add mode with the
    // entries in place, and callers rely on that.
    dialog.btnAdd->click();
    dialog.edtUserName->setText(name);
    dialog.edtPassword1->setText(password);
    dialog.edtPassword2->setText(password);
    dialog.btnApply->click();
  }

 private slots:
  void initTestCase() {
    QVERIFY(reader_.SetUp());
    // The whole test program shares this one path. It is set after the fixture's SetUp, and both
    // Arrange and the dialogs write there.
    UsersFilePath = QDir(UsersFolder()).filePath(QStringLiteral("userdata.dat"));
  }
  // The runners set by the tests capture local variables by reference. Qt calls cleanup after each
  // test function and data row, also after a failed one, so no runner outlives the variables it
  // points to.
  void cleanup() { SetModalRunner({}); }

  void rightsText_data() {
    QTest::addColumn<QByteArray>("rights");
    QTest::addColumn<QString>("text");
    // The length is given explicitly because the data starts with a zero byte, and a plain C
    // string would end there.
    QTest::newRow("only right 0") << QByteArray("\0\1\1\1\1\1\1\1\1", 9) << "--oxxxxxxxx--";
    QTest::newRow("all") << QByteArray(9, '\0') << "--ooooooooo--";
    // Any byte other than zero counts as denied, not just 1: the bytes 0, 7, 0, 255 give "oxox",
    // and the five zeros after them give "ooooo".
    QTest::newRow("stray byte") << QByteArray("\0\7\0\xff\0\0\0\0\0", 9) << "--oxoxooooo--";
  }
  void rightsText() {
    QFETCH(QByteArray, rights);
    QFETCH(QString, text);
    USER_INFO u;
    // Copies exactly nine bytes, so a data row must supply at least nine.
    std::memcpy(u.Rights.data(), rights.constData(), 9);
    QCOMPARE(TUserManageFrame::RightsText(u), text);
  }

  // What rights 1 to 3 enable, at creation and by row; "SYSTEM" is never
  // editable; the fingerprint button follows one's own row.
  void enabling_data() {
    QTest::addColumn<QByteArray>("login");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("del");
    QTest::addColumn<bool>("edit");
    QTest::newRow("rights 0 to 3") << QByteArray("alice") << true << true << true;
    QTest::newRow("right 0 only") << QByteArray("bob") << false << false << false;
    // SYSTEM has nine zero bytes, so all its rights are granted and it may add, delete and edit
    // others, although its own row can be neither edited nor deleted.
    QTest::newRow("SYSTEM") << QByteArray("SYSTEM") << true << true << true;
  }
  void enabling() {
    QFETCH(QByteArray, login);
    QFETCH(bool, add);
    QFETCH(bool, del);
    QFETCH(bool, edit);
    Arrange(login);
    TUserManageFrame dialog(nullptr, 1);
    QCOMPARE(dialog.lvUserList->topLevelItemCount(), 4);
    QCOMPARE(dialog.lvUserList->topLevelItem(0)->text(0), QStringLiteral("SYSTEM"));
    // The rows are sorted by name with capitals before small letters: SYSTEM, alice, bob, carol.
    // Row 2 is therefore bob, whose digits "011111111" grant right 0 alone.
    QCOMPARE(dialog.lvUserList->topLevelItem(2)->text(1), QStringLiteral("--oxxxxxxxx--"));
    QCOMPARE(dialog.edtUserName->text(), QString::fromLatin1(login));
    QCOMPARE(dialog.btnAdd->isEnabled(), add);
    // At creation the logged-in user's data is shown, but Edit and Delete stay off even for alice,
    // who has the rights. They are enabled only once a row has been selected, and Save only once
    // an action has begun.
    QVERIFY(!dialog.btnEdit->isEnabled() && !dialog.btnDel->isEnabled() && !dialog.btnApply->isEnabled());
    QVERIFY(dialog.btnEditPwd->isEnabled() && dialog.btnFinger->isEnabled());
    for (QCheckBox* box : dialog.cb) QVERIFY(!box->isEnabled());

    dialog.SelectUser("carol");
    QCOMPARE(dialog.btnDel->isEnabled(), del);
    QCOMPARE(dialog.btnEdit->isEnabled(), edit);
    QCOMPARE(dialog.btnFinger->isEnabled(), false);
    QCOMPARE(dialog.edtMark->text(), QStringLiteral("desc of carol"));
    // Carol's digits "011111100" have zeros at 0, 7 and 8. A zero byte shows as a ticked box, so
    // box 6 is the nearest one that must be empty.
    QVERIFY(dialog.cb[0]->isChecked() && dialog.cb[7]->isChecked() && !dialog.cb[6]->isChecked());

    dialog.SelectUser("SYSTEM");
    QVERIFY(!dialog.btnDel->isEnabled() && !dialog.btnEdit->isEnabled());
    // The row decides here, not the rights: SYSTEM's print can be registered only when SYSTEM
    // itself is logged in.
    QCOMPARE(dialog.btnFinger->isEnabled(), login == "SYSTEM");

    dialog.SelectUser(QString::fromLatin1(login));
    QVERIFY(dialog.btnFinger->isEnabled());
    dialog.SelectUser(QString());  // the selection lost: details cleared, locked
    QVERIFY(dialog.edtUserName->text().isEmpty() && !dialog.btnEdit->isEnabled());
  }

  // A name that is no account: nothing can be done at all.
  void nobodyLoggedIn() {
    // "ghost" is not in the table, so LoginUser becomes NoUser(). Changing one's own password and
    // registering a print are refused too, although bob, who has only right 0, may do both.
    Arrange("ghost");
    TUserManageFrame dialog(nullptr, 1);
    for (QPushButton* b : {dialog.btnAdd, dialog.btnEdit, dialog.btnDel, dialog.btnEditPwd, dialog.btnFinger,
                           dialog.btnApply})
      QVERIFY(!b->isEnabled());
    dialog.SelectUser("carol");
    QVERIFY(!dialog.btnEdit->isEnabled() && !dialog.btnDel->isEnabled() && !dialog.btnFinger->isEnabled());
  }

  // The second constructor argument picks the layout: 1 shows nine right boxes with the
  // workstation's captions, 0 hides boxes 7 and 8 and uses the captions whose keys end in "s".
  // Both dialogs are open at once, so one layout must not change the other.
  void layouts() {
    Arrange("alice");
    TUserManageFrame workstation(nullptr, 1);
    TUserManageFrame launcher(nullptr, 0);
    QCOMPARE(workstation.cb[4]->text(), LangText("uibi05"));
    QCOMPARE(workstation.cb[8]->text(), LangText("uibi09"));
    QVERIFY(!workstation.cb[7]->isHidden() && !workstation.cb[8]->isHidden());
    QCOMPARE(launcher.cb[4]->text(), LangText("uibi05s"));
    QCOMPARE(launcher.cb[6]->text(), LangText("uibi07s"));
    QVERIFY(launcher.cb[7]->isHidden() && launcher.cb[8]->isHidden());
    QCOMPARE(launcher.windowTitle(), LangText("uib12"));
    QCOMPARE(launcher.height(), 405);
    // Only a lower bound is checked for the width, while the height is fixed, so a dialog made
    // wider for longer captions still passes.
    QVERIFY(launcher.width() >= 659);
    // The workstation's boxes say what they grant there.
    for (int i = 4; i < 9; ++i)
      QCOMPARE(workstation.cb[size_t(i)]->toolTip(), LangText(QByteArray("uibt0") + char('0' + i)));
    // No caption is cut, and everything lies inside its box and the dialog.
    for (TUserManageFrame* d : {&workstation, &launcher}) {
      QList<QWidget*> captioned;
      for (QCheckBox* box : d->cb) captioned << box;
      captioned << d->btnAdd << d->btnEdit << d->btnDel << d->btnEditPwd << d->btnFinger << d->btnApply;
      for (QWidget* w : captioned) {
        // A widget narrower than its size hint would cut its caption. The text is read through the
        // property because the list holds plain QWidget pointers, which have no text() of their
        // own.
        QVERIFY2(w->sizeHint().width() <= w->width(), qPrintable(w->property("text").toString()));
        // geometry() is given in the parent's coordinates, so it is compared with the rectangle of
        // the direct parent and not with that of the dialog.
        QVERIFY(w->parentWidget()->rect().contains(w->geometry()));
      }
      QVERIFY(d->rect().contains(d->AccessGroupBox->geometry()) && d->rect().contains(d->RzGroupBox3->geometry()));
      QVERIFY(!d->AccessGroupBox->geometry().intersects(d->RzGroupBox3->geometry()));
    }
  }

  // Adding: the refusals leave the entries for correction and store
  // nothing; a good entry is stored with a trimmed password.
  void addRefusals() {
    struct Row {
      const char* what;
      QString name, mark, pw1, pw2;
      QList<int> answers;
      QString warning;  // key, or empty: no message beyond the question
      bool emptiedPasswords;
    };
    // 80 characters, but two bytes each in code page 936, so 160 bytes. The description thus
    // passes the limit on characters, which 81 letters break with langb05, and fails the one on
    // bytes with langb10. Names are measured in bytes as well: 20 letters and 10 Chinese
    // characters are both 20 bytes and both give langb09.
    const QString chinese80 = QString(80, QChar(0x4E2D));
    const QList<Row> rows = {
        {"existing name", "carol", "", "x", "x", {}, "", false},
        {"existing SYSTEM", "SYSTEM", "", "x", "x", {}, "", false},
        {"empty name", "  ", "", "x", "x", {}, "", false},
        {"empty password, No", "dave", "", "", "", {IDNO}, "", false},
        {"differing", "dave", "", "abc", "abd", {}, "langb04", true},
        {"letter case", "dave", "", "abc", "ABC", {}, "langb04", true},
        {"81 characters", "dave", QString(81, u'm'), "x", "x", {}, "langb05", false},
        {"80 Chinese characters", "dave", chinese80, "x", "x", {}, "langb10", false},
        {"20-byte name", QString(20, u'n'), "", "x", "x", {}, "langb09", false},
        {"10 Chinese characters", QString(10, QChar(0x4E2D)), "", "x", "x", {}, "langb09", false},
    };
    for (const Row& row : rows) {
      // Arranged anew for each row, which also clears the presenter, so messages and unused
      // answers of one row cannot reach the next.
      Arrange("alice");
      const QByteArray before = UsersFileBytes();
      TUserManageFrame dialog(nullptr, 1);
      dialog.btnAdd->click();
      QCOMPARE(dialog.FEditMode, 1);
      QVERIFY(dialog.edtUserName->isEnabled() && dialog.cb[0]->isEnabled());
      dialog.edtUserName->setText(row.name);
      dialog.edtMark->setText(row.mark);
      dialog.edtPassword1->setText(row.pw1);
      dialog.edtPassword2->setText(row.pw2);
      for (int a : row.answers) presenter_.QueueAnswer(a);
      dialog.btnApply->click();
      QVERIFY2(UsersFileBytes() == before, row.what);
      // The line before shows that the file is unchanged, and this one that the table still equals
      // the file. Together they prove that the refused entry did not stay in memory either.
      QVERIFY2(Saved(), row.what);
      QStringList expected;
      if (!row.answers.isEmpty()) expected << LangText("langb03");
      if (!row.warning.isEmpty()) expected << LangText(row.warning.toLatin1().constData());
      QVERIFY2(presenter_.Texts() == expected, qPrintable(QString::fromLatin1(row.what) + ": " + presenter_.Texts().join(" | ")));
      QVERIFY2(dialog.btnApply->isEnabled(), row.what);  // still editable
      // Only the refusal for differing passwords empties the boxes. The second half of the
      // condition covers the row whose password was empty from the start.
      QCOMPARE(dialog.edtPassword1->text().isEmpty(), row.emptiedPasswords || row.pw1.isEmpty());
      // The name is left exactly as typed, so the row with two blanks still shows two blanks
      // although it was refused as empty.
      QCOMPARE(dialog.edtUserName->text(), row.name);
    }
  }

  void addStores() {
    Arrange("alice");
    TUserManageFrame dialog(nullptr, 0);  // launcher layout: rights 7, 8 hidden
    dialog.btnAdd->click();
    dialog.edtUserName->setText(" dave ");
    // 49 Chinese characters take 98 bytes in code page 936, which is the size checked in the
    // stored description below.
    dialog.edtMark->setText(QString(80, QChar(0x4E2D)).left(49));
    // The two boxes differ only in the blanks around the text. The save succeeds without a
    // message, so both are trimmed before they are compared, and the digest is made from the
    // trimmed text.
    dialog.edtPassword1->setText(" new pw ");
    dialog.edtPassword2->setText("new pw");
    dialog.cb[0]->setChecked(true);
    dialog.cb[5]->setChecked(true);
    dialog.btnApply->click();
    QVERIFY(presenter_.Texts().isEmpty());
    QVERIFY(UserTable.count("dave"));
    const USER_INFO& dave = UserTable["dave"];
    QCOMPARE(dave.PasswordDigest, PasswordDigest(QStringLiteral("new pw")));
    // Boxes 0 and 5 were ticked, so those places show 'o'. Rights 7 and 8 have no visible box in
    // this layout and are stored as denied for a new user, but the record still holds nine rights.
    QCOMPARE(TUserManageFrame::RightsText(dave), QStringLiteral("--oxxxxoxxx--"));
    QCOMPARE(dave.RightCount, 9);
    QCOMPARE(dave.Description.size(), 98);
    QVERIFY(Saved());
    QCOMPARE(dialog.lvUserList->topLevelItemCount(), 5);
    QVERIFY(!dialog.btnApply->isEnabled() && dialog.edtUserName->text().isEmpty());

    // The empty password, answered Yes, stores the digest of nothing.
    dialog.btnAdd->click();
    dialog.edtUserName->setText("erin");
    // The answer has to be queued before the click, because the question about the empty password
    // is asked and answered while click() runs.
    presenter_.QueueAnswer(IDYES);
    dialog.btnApply->click();
    QCOMPARE(presenter_.Texts(), QStringList{LangText("langb03")});
    QCOMPARE(UserTable["erin"].PasswordDigest, PasswordDigest(QString()));
    QVERIFY(Saved());
  }

  // Editing keeps the name, the fingerprint and (in the launcher layout)
  // the hidden rights as shown.
  void editKeeps() {
    Arrange("alice");
    TUserManageFrame dialog(nullptr, 0);
    dialog.SelectUser("carol");
    dialog.btnEdit->click();
    QCOMPARE(dialog.FEditMode, 2);
    QVERIFY(!dialog.edtUserName->isEnabled() && dialog.edtMark->isEnabled());
    dialog.cb[4]->setChecked(true);
    dialog.edtPassword1->setText("c2");
    dialog.edtPassword2->setText("c2");
    dialog.btnApply->click();
    // Carol had rights 0, 7 and 8 and was given right 4. The last two places still show 'o', so
    // the save carries over rights whose boxes are hidden and does not reset them.
    QCOMPARE(TUserManageFrame::RightsText(UserTable["carol"]), QStringLiteral("--oxxxoxxoo--"));
    QCOMPARE(UserTable["carol"].PasswordDigest, PasswordDigest(QStringLiteral("c2")));
    QVERIFY(Saved());

    dialog.SelectUser("bob");
    dialog.btnEdit->click();
    dialog.edtMark->setText("new description");
    dialog.edtPassword1->setText("pw");
    dialog.edtPassword2->setText("pw");
    dialog.btnApply->click();
    // The edit boxes do not show the fingerprint, so the save has to take it over from the old
    // record. A record built from the boxes alone would lose it.
    QCOMPARE(UserTable["bob"].Template, QByteArray("BOBFINGER"));
    QCOMPARE(UserTable["bob"].Description, QByteArray("new description"));
    QVERIFY(Saved());
  }

  void deleteUser() {
    Arrange("alice");
    TUserManageFrame dialog(nullptr, 1);
    dialog.SelectUser("carol");
    presenter_.QueueAnswer(IDNO);
    dialog.btnDel->click();
    QVERIFY(UserTable.count("carol"));
    // Selects another row and comes back, so that the second deletion starts from a fresh
    // selection after the question was answered No.
    dialog.SelectUser("bob");
    dialog.SelectUser("carol");
    presenter_.QueueAnswer(IDYES);
    dialog.btnDel->click();
    // The presenter was not cleared in between: message 0 is the question answered No and message
    // 1 the one answered Yes.
    QCOMPARE(presenter_.Messages().size(), 2);
    QCOMPARE(presenter_.Messages()[1].text, LangText("langb01"));
    QCOMPARE(presenter_.Messages()[1].caption, LangText("langb02"));
    QVERIFY(!UserTable.count("carol"));
    QVERIFY(Saved());
    QCOMPARE(dialog.lvUserList->topLevelItemCount(), 3);
  }

  void changePassword() {
    // Bob has none of the rights 1 to 3, which shows that changing one's own password needs none
    // of them.
    Arrange("bob");
    TUserManageFrame dialog(nullptr, 1);
    dialog.btnEditPwd->click();
    QCOMPARE(dialog.FEditMode, 4);
    QCOMPARE(dialog.edtUserName->text(), QStringLiteral("bob"));
    QVERIFY(dialog.edtPasswordOld->isEnabled() && !dialog.edtUserName->isEnabled());
    const QByteArray before = UsersFileBytes();
    dialog.edtPasswordOld->setText("wrong");
    dialog.edtPassword1->setText("n");
    dialog.edtPassword2->setText("n");
    dialog.btnApply->click();
    QCOMPARE(presenter_.Texts(), QStringList{LangText("langb06")});
    // Only a wrong old password is at fault here, so its box is emptied for another try, and the
    // unchanged bytes show that nothing was stored.
    QVERIFY(dialog.edtPasswordOld->text().isEmpty());
    QCOMPARE(UsersFileBytes(), before);

    presenter_.Clear();
    dialog.edtPasswordOld->setText(" pw ");  // as the login takes it
    // The blanks stand before the text in one box and after it in the other, so the save succeeds
    // only if both are trimmed to "n2".
    dialog.edtPassword1->setText("  n2");
    dialog.edtPassword2->setText("n2  ");
    dialog.btnApply->click();
    QVERIFY(presenter_.Texts().isEmpty());
    QCOMPARE(UserTable["bob"].PasswordDigest, PasswordDigest(QStringLiteral("n2")));
    QCOMPARE(UserTable["bob"].Template, QByteArray("BOBFINGER"));
    QVERIFY(Saved());
    QVERIFY(!dialog.btnApply->isEnabled());
  }

  // Registering a fingerprint: the enrolment's template is stored after
  // the old password; a wrong one, an unfinished enrolment and an
  // over-long template store nothing.
  void registerFingerprint() {
    struct Row {
      const char* what;
      QByteArray enrolled;
      QString old;
      QString warning;
      QByteArray stored;
    };
    // The last two rows mark the limit from both sides: a template of 1539 bytes is stored, one of
    // 1540 is refused with langb11. An empty enrolment with the right password keeps the old print
    // and shows no message.
    const QList<Row> rows = {
        {"stored", "NEWFINGER", "pw", "", "NEWFINGER"},
        {"wrong old password", "NEWFINGER", "nope", "langb08", "BOBFINGER"},
        {"no enrolment", "", "pw", "", "BOBFINGER"},
        {"too long", QByteArray(1540, 'T'), "pw", "langb11", "BOBFINGER"},
        {"longest", QByteArray(1539, 'T'), "pw", "", QByteArray(1539, 'T')},
    };
    for (const Row& row : rows) {
      Arrange("bob");
      QString enrolledFor;
      // Runs in place of the modal enrolment dialog: it notes the user the dialog was opened for
      // and sets the template as a finished enrolment would. The cast holds because the
      // fingerprint button opens only a TFingerFrame here.
      SetModalRunner([&](QDialog& d) {
        auto& enrolment = static_cast<TFingerFrame&>(d);
        enrolledFor = enrolment.FUserName;
        enrolment.FTemplate = row.enrolled;
        return int(QDialog::Accepted);
      });
      TUserManageFrame dialog(nullptr, 1);
      dialog.btnFinger->click();
      QCOMPARE(enrolledFor, QStringLiteral("bob"));
      QCOMPARE(dialog.FEditMode, 5);
      QCOMPARE(dialog.FNewTemplate, row.enrolled);
      // Only the old password can be entered at this stage. The new print waits in FNewTemplate
      // and reaches the account when Save accepts that password.
      QVERIFY(dialog.edtPasswordOld->isEnabled() && !dialog.edtPassword1->isEnabled());
      dialog.edtPasswordOld->setText(row.old);
      dialog.btnApply->click();
      QVERIFY2(UserTable["bob"].Template == row.stored, row.what);
      QVERIFY2(Saved(), row.what);
      const QStringList expected =
          row.warning.isEmpty() ? QStringList{} : QStringList{LangText(row.warning.toLatin1().constData())};
      QVERIFY2(presenter_.Texts() == expected, row.what);
    }
  }

  // Prints a reader's library keeps beside the users file follow their
  // record: a replaced print, an enrolment never saved and a deleted
  // user's print are removed, the saved one stays.
  void storedPrintsFollowTheirUser() {
    const auto stored = [](const QByteArray& reference) { return QFileInfo::exists(StoredPrints::FilePath(reference)); };
    // Creates a print file under a new reference and returns that reference, or an empty array if
    // the file could not be written. The account stores the reference as its template, which is
    // how a record and its file belong together.
    const auto newPrint = [] {
      const QByteArray reference = StoredPrints::NewReference();
      return StoredPrints::Write(reference, "print") ? reference : QByteArray();
    };
    struct Row {
      const char* what;
      int enrolments;
      const char* old;
      bool keptOld;
      bool keptLast;
    };
    const Row rows[] = {{"replaced", 1, "pw", false, true},
                        {"never saved", 1, "wrong", true, false},
                        {"enrolled twice", 2, "pw", false, true}};
    for (const Row& row : rows) {
      Arrange("bob");
      const QByteArray old = newPrint();
      // Arrange has stored the plain text BOBFINGER, which has no file of its own. It is replaced
      // by a real reference and written again, so that there is an old print that can be removed
      // or kept.
      UserTable["bob"].Template = old;
      QVERIFY(WriteUsersFile());
      QList<QByteArray> enrolled;
      SetModalRunner([&](QDialog& d) {
        enrolled << newPrint();
        static_cast<TFingerFrame&>(d).FTemplate = enrolled.last();
        return int(QDialog::Accepted);
      });
      {
        // The block ends the dialog's life before the files are checked. In the row "never saved"
        // the password is wrong and the new print is still unclaimed after Save, so it need not be
        // gone before the dialog is.
        TUserManageFrame dialog(nullptr, 1);
        for (int i = 0; i < row.enrolments; ++i) dialog.btnFinger->click();
        dialog.edtPasswordOld->setText(QString::fromLatin1(row.old));
        dialog.btnApply->click();
      }
      QVERIFY2(stored(old) == row.keptOld, row.what);
      QVERIFY2(stored(enrolled.last()) == row.keptLast, row.what);
      // Runs over the enrolments before the last one. With two enrolments it checks that the
      // first, replaced before it was ever saved, has left no file; with one it checks nothing.
      for (int i = 0; i + 1 < enrolled.size(); ++i) QVERIFY2(!stored(enrolled[i]), row.what);
      QVERIFY2(UserTable["bob"].Template == (row.keptLast ? enrolled.last() : old), row.what);
    }

    Arrange("alice");
    const QByteArray print = newPrint();
    UserTable["bob"].Template = print;
    QVERIFY(WriteUsersFile());
    TUserManageFrame dialog(nullptr, 1);
    dialog.SelectUser("bob");
    presenter_.QueueAnswer(IDYES);
    dialog.btnDel->click();
    QVERIFY(!UserTable.count("bob"));
    QVERIFY(!stored(print));
  }
  // Found in the running dialog: a refused Add left its password in the
  // boxes and an Edit of another user stored it.  Selecting a user empties
  // the password boxes, an Edit with them empty keeps the password (no
  // question), and the row being edited stays drawn while the boxes below
  // have the focus.
  void refusedAddThenEditOfAnother() {
    Arrange("alice");
    auto restore = qScopeGuard([this] { SetPresenter(&presenter_); });  // after the boxes' presenter is gone
    // Takes the presenter's place while it lives. It is declared after the guard and so destroyed
    // before it, and only then does the guard set presenter_ again.
    ModalPresenter boxes;
    TUserManageFrame dialog(nullptr, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
    // Despite its wording the name is 20 characters long, the length that addRefusals shows to be
    // refused with langb09. The password "d1" therefore stays in the boxes.
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("a-name-of-twenty-one"));
    QTest::keyClicks(dialog.edtPassword1, QStringLiteral("d1"));
    QTest::keyClicks(dialog.edtPassword2, QStringLiteral("d1"));
    QTest::mouseClick(dialog.btnApply, Qt::LeftButton);
    QCOMPARE(boxes.Texts(), QStringList{LangText("langb09")});

    QTreeWidgetItem* carol = dialog.lvUserList->findItems(QStringLiteral("carol"), Qt::MatchExactly, 0).value(0);
    QVERIFY(carol);
    // Item views take mouse events on their viewport, and visualItemRect gives viewport
    // coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(dialog.lvUserList->viewport(), Qt::LeftButton, {},
                      dialog.lvUserList->visualItemRect(carol).center());
    QVERIFY(carol->isSelected());
    QVERIFY(dialog.edtPassword1->text().isEmpty() && dialog.edtPassword2->text().isEmpty());
    QTest::mouseClick(dialog.btnEdit, Qt::LeftButton);
    // Clicks near the left edge, on the box itself, because the middle of a wide check box can lie
    // beyond its caption, where a click does not toggle it.
    QTest::mouseClick(dialog.cb[7], Qt::LeftButton, {}, QPoint(8, dialog.cb[7]->height() / 2));  // right 7 taken away
    QTest::mouseClick(dialog.edtMark, Qt::LeftButton);
    QVERIFY(!dialog.lvUserList->hasFocus());
    // The selected row keeps the colour it has while the list has the focus.
    const QImage shot = dialog.lvUserList->viewport()->grab().toImage();
    const QRect row = dialog.lvUserList->visualItemRect(carol);
    // The colour is taken from the active palette group on purpose: the list has lost the focus,
    // and the row must still not change to another colour.
    const QRgb highlight = dialog.lvUserList->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int drawn = 0;
    // Counts highlight pixels along one line through the middle of the row, leaving out four at
    // each end. The picture is in device pixels, so the coordinates are multiplied by the pixel
    // ratio. A quarter of the width is enough to pass, since the text interrupts the colour.
    for (int x = row.left() + 4; x < row.right() - 4; ++x)
      drawn += shot.pixel(int(x * shot.devicePixelRatio()), int(row.center().y() * shot.devicePixelRatio())) == highlight;
    QVERIFY2(drawn > row.width() / 4, qPrintable(QString::number(drawn)));

    QTest::mouseClick(dialog.btnApply, Qt::LeftButton);
    QCOMPARE(boxes.Texts(), QStringList{LangText("langb09")});  // no question about an empty password
    QCOMPARE(UserTable["carol"].PasswordDigest, PasswordDigest(QStringLiteral("c")));
    // Carol's digits "011111100" become "011111110" once right 7 is taken away, so only places 0
    // and 8 still show 'o'.
    QCOMPARE(TUserManageFrame::RightsText(UserTable["carol"]), QStringLiteral("--oxxxxxxxo--"));
    QVERIFY(Saved());
  }

  // A save the users file does not take is reported with the file and the
  // reason; the list and the table keep only what is stored.
  void failedSavesAreReported_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only users folder") << true;
    QTest::newRow("file size limit") << false;
  }
  void failedSavesAreReported() {
    QFETCH(bool, readOnlyFolder);
    // Permissions do not stop root, so the save would succeed and the row would prove nothing. The
    // file size limit holds for root too, and that row still runs.
    if (readOnlyFolder && ::geteuid() == 0) QSKIP("root writes into a read-only folder");
    Arrange("alice");
    const QByteArray before = UsersFileBytes();
    auto restore = qScopeGuard([this] { SetPresenter(&presenter_); });  // after the boxes' presenter is gone
    ModalPresenter boxes;
    TUserManageFrame dialog(nullptr, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QString folder = UsersFolder();
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the dialog can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    {
      // Puts the folder's permissions and the limit back at the end of the block, and also when a
      // check in it fails and leaves the function early. Otherwise the tests that follow could not
      // write their files.
      auto writable = qScopeGuard([&] {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setrlimit(RLIMIT_FSIZE, &saved);
      });
      if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
      } else {
        rlimit small = saved;
        // Only the soft limit is lowered. The hard one stays as it was, so the guard can raise the
        // limit again without special rights.
        small.rlim_cur = 1000;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
      }
      QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
      QTest::keyClicks(dialog.edtUserName, QStringLiteral("dave"));
      QTest::keyClicks(dialog.edtPassword1, QStringLiteral("d"));
      QTest::keyClicks(dialog.edtPassword2, QStringLiteral("d"));
      QTest::mouseClick(dialog.btnApply, Qt::LeftButton);
      QCOMPARE(boxes.Texts().size(), 1);
      // section() takes the text of langb12 up to its first "%1", where the path is filled in. The
      // check thus covers the start of the message and the file name, but not the reason, which
      // depends on the system.
      QVERIFY2(boxes.Texts()[0].startsWith(LangText("langb12").section(QStringLiteral("%1"), 0, 0) + UsersFilePath),
               qPrintable(boxes.Texts()[0]));
      QVERIFY(dialog.lvUserList->findItems(QStringLiteral("dave"), Qt::MatchExactly, 0).isEmpty());
      QVERIFY(!UserTable.count("dave"));

      // Deleting and changing one's own password: the same.
      QTest::mouseClick(dialog.lvUserList->viewport(), Qt::LeftButton, {},
                        dialog.lvUserList->visualItemRect(dialog.lvUserList->findItems(QStringLiteral("carol"), Qt::MatchExactly, 0)[0]).center());
      boxes.QueueAnswer(IDYES);
      QTest::mouseClick(dialog.btnDel, Qt::LeftButton);
      // One message from the refused add, then the question about deleting and the report that it
      // failed: three in all. The password change below asks nothing and adds only its report,
      // which makes four.
      QCOMPARE(boxes.Texts().size(), 3);
      QVERIFY(UserTable.count("carol"));
      QCOMPARE(dialog.lvUserList->findItems(QStringLiteral("carol"), Qt::MatchExactly, 0).size(), 1);
      QTest::mouseClick(dialog.btnEditPwd, Qt::LeftButton);
      QTest::keyClicks(dialog.edtPasswordOld, QStringLiteral("secret"));
      QTest::keyClicks(dialog.edtPassword1, QStringLiteral("s2"));
      QTest::keyClicks(dialog.edtPassword2, QStringLiteral("s2"));
      QTest::mouseClick(dialog.btnApply, Qt::LeftButton);
      QCOMPARE(boxes.Texts().size(), 4);
      // The old password was right, so only the failed write stopped the change. The table has to
      // fall back to the old digest, or the user would have a password in memory that the file
      // does not know.
      QCOMPARE(UserTable["alice"].PasswordDigest, PasswordDigest(QStringLiteral("secret")));
    }
    QCOMPARE(QFile(UsersFilePath).size(), qint64(before.size()));
    QVERIFY(Saved());
  }

  // Two management dialogs open on one users file, and another launcher:
  // each save is a change of the file as it then is, so every save path of
  // the second dialog keeps the users the first dialog and the other
  // launcher added meanwhile, and both lists show what the file holds.
  void twoDialogsKeepEachOthersChanges_data() {
    QTest::addColumn<QString>("action");
    for (const char* action : {"add", "edit", "delete", "password", "fingerprint"}) QTest::newRow(action) << action;
  }
  void twoDialogsKeepEachOthersChanges() {
    QFETCH(QString, action);
    Arrange("alice");
    SetModalRunner([](QDialog& d) {
      static_cast<TFingerFrame&>(d).FTemplate = "ALICEFINGER";
      return int(QDialog::Accepted);
    });
    TUserManageFrame first(nullptr, 1);
    TUserManageFrame second(nullptr, 1);
    AddUser(first, "alpha");
    QVERIFY(ReadBack().count("alpha"));
    {
      // And a launcher of another process adds omega.
      UserTableType other = ReadBack();
      other["omega"] = ManagedAccount("omega", "o", "011111111");
      // Plays the other process: the swap lets WriteUsersFile write the table with omega, and the
      // second swap gives this process back its own table, which lacks omega. A save that wrote
      // the table in memory without reading the file first would therefore lose omega.
      std::swap(other, UserTable);
      QVERIFY(WriteUsersFile());
      std::swap(other, UserTable);
    }
    if (action == QLatin1String("add")) {
      AddUser(second, "dave");
      QVERIFY(ReadBack().count("dave"));
    } else if (action == QLatin1String("edit")) {
      second.SelectUser("carol");
      second.btnEdit->click();
      second.edtMark->setText("edited");
      second.btnApply->click();
      QCOMPARE(ReadBack()["carol"].Description, QByteArray("edited"));
    } else if (action == QLatin1String("delete")) {
      second.SelectUser("carol");
      presenter_.QueueAnswer(IDYES);
      second.btnDel->click();
      QVERIFY(!ReadBack().count("carol"));
    } else if (action == QLatin1String("password")) {
      second.btnEditPwd->click();
      second.edtPasswordOld->setText("secret");
      second.edtPassword1->setText("s2");
      second.edtPassword2->setText("s2");
      second.btnApply->click();
      QCOMPARE(ReadBack()["alice"].PasswordDigest, PasswordDigest(QStringLiteral("s2")));
    } else {
      second.btnFinger->click();
      second.edtPasswordOld->setText("secret");
      second.btnApply->click();
      QCOMPARE(ReadBack()["alice"].Template, QByteArray("ALICEFINGER"));
    }
    QVERIFY2(ReadBack().count("alpha"), "the first dialog's user was lost");
    QVERIFY2(ReadBack().count("omega"), "the other launcher's user was lost");
    // Deleting asks a question, which the presenter records as a text. The other four actions must
    // go through without a message.
    QVERIFY(presenter_.Texts().isEmpty() || action == QLatin1String("delete"));
    QVERIFY(Saved());
    QCOMPARE(ListedNames(second), StoredNames());
    // The second dialog made the save and shows the result at once. The first has to learn of it
    // and may do so later from the event loop, so the comparison is repeated until it holds or
    // times out.
    QTRY_COMPARE(ListedNames(first), StoredNames());
  }

  // What the other dialog did meanwhile decides a save: an add of a name it
  // added is refused as an add of an existing name (no message, the name
  // box takes the focus), an edit of a user it deleted stores nothing and
  // says so; a change of the file the other dialog is making is waited
  // for, and given up with a message naming the lock when it takes too long.
  void savesMeetTheOtherDialogsChanges() {
    Arrange("alice");
    TUserManageFrame first(nullptr, 1);
    TUserManageFrame second(nullptr, 1);
    second.show();
    // The test checks hasFocus() below, and a widget has the focus only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&second));
    AddUser(first, "dave", "first");
    AddUser(second, "dave", "second");
    QVERIFY(second.btnApply->isEnabled() && second.edtUserName->hasFocus());
    QVERIFY(presenter_.Texts().isEmpty());
    QCOMPARE(ReadBack()["dave"].PasswordDigest, PasswordDigest(QStringLiteral("first")));
    QTRY_COMPARE(ListedNames(second), StoredNames());

    second.SelectUser("carol");
    second.btnEdit->click();
    first.SelectUser("carol");
    presenter_.QueueAnswer(IDYES);
    first.btnDel->click();
    // The deletion in the first dialog must not end the edit in the second. Carol's absence is
    // noticed only when that edit is saved.
    QVERIFY(second.btnApply->isEnabled());  // the entries being made stay
    second.edtMark->setText("edited");
    // Removes the question about deleting, so that the count below covers the messages of the
    // second dialog's save alone.
    presenter_.Clear();
    second.btnApply->click();
    QVERIFY(!ReadBack().count("carol"));
    QCOMPARE(presenter_.Texts().size(), 1);
    QVERIFY2(presenter_.Texts()[0].contains(QStringLiteral("carol")), qPrintable(presenter_.Texts()[0]));

    QLockFile held(UsersFileLockPath(UsersFilePath));
    // Takes the lock that a save needs, as another launcher in the middle of a change would, so
    // the save that follows cannot go ahead.
    QVERIFY(held.tryLock(0));
    // Shortens the wait for the lock, so the save gives up soon. The guard sets the scale back to
    // 1 even if a check fails.
    Clock::SetTimeScale(0.01);
    auto scale = qScopeGuard([] { Clock::SetTimeScale(1); });
    const QByteArray before = UsersFileBytes();
    presenter_.Clear();
    AddUser(second, "erin");
    QCOMPARE(presenter_.Texts().size(), 1);
    QVERIFY2(presenter_.Texts()[0].contains(UsersFileLockPath(UsersFilePath)), qPrintable(presenter_.Texts()[0]));
    QVERIFY(second.btnApply->isEnabled());
    QVERIFY(!ReadBack().count("erin"));
    held.unlock();
    // Nothing is typed again: the save that was given up left erin's entries in the dialog, so
    // pressing Save once the lock is free is enough.
    second.btnApply->click();
    QVERIFY(ReadBack().count("erin"));
    QVERIFY(before != UsersFileBytes());
  }

  // Characters code page 936 lacks would become '?': a name, password or
  // description holding one is refused with a message naming the field.
  void charactersTheFileCannotHold_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("warning");
    QTest::newRow("name") << QStringLiteral("S\u00f8ren") << "x" << "" << LangText("langb13").replace("%1", QStringLiteral("\u00f8"));
    QTest::newRow("password") << "dave" << QStringLiteral("Gr\u00f6\u00dfe") << "" << LangText("langb14");
    QTest::newRow("emoji password") << "dave" << QStringLiteral("Gr\U0001F600\U0001F600e") << "" << LangText("langb14");
    // The expected message names only the emoji: code page 936 has the accented e, so a character
    // outside ASCII is not refused for that alone.
    QTest::newRow("description") << "dave" << "x" << QStringLiteral("caf\u00e9 \U0001F600") << LangText("langb15").replace("%1", QStringLiteral("\U0001F600"));
  }
  void charactersTheFileCannotHold() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, mark);
    QFETCH(QString, warning);
    Arrange("alice");
    // This is the name the refused one would turn into if its character became '?'. With that
    // account present, a check made after the conversion would take the entry for an existing name
    // and refuse it without a message, and the test would fail.
    UserTable["S?ren"] = ManagedAccount("S?ren", "q", "000000000");
    QVERIFY(WriteUsersFile());
    const QByteArray before = UsersFileBytes();
    TUserManageFrame dialog(nullptr, 1);
    dialog.btnAdd->click();
    dialog.edtUserName->setText(name);
    dialog.edtMark->setText(mark);
    dialog.edtPassword1->setText(password);
    dialog.edtPassword2->setText(password);
    dialog.btnApply->click();
    QCOMPARE(presenter_.Texts(), QStringList{warning});
    QCOMPARE(UsersFileBytes(), before);
    QVERIFY(Saved());
    QVERIFY(dialog.btnApply->isEnabled());
  }
};

QTEST_MAIN(TestUserManageFrame)
#include "tst_UserManageFrame.moc"
