// Dorvi's users file: the record layout, the file's marker, checksum and
// order, reading damaged or odd files, the default account and the digest.
#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLatin1String>
#include <QLockFile>
#include <QProcess>
#include <QTimer>
#include <QStringLiteral>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <unistd.h>

#include "foundation/Clock.h"
#include "foundation/TextCodec.h"
#include "launcher/ConfigMgr.h"
#include "launcher/LanguageTexts.h"
#include "launcher/LauncherSettings.h"
#include "launcher/StoredPrints.h"
#include "launcher/UsersFile.h"
#include "support/ScriptedPresenter.h"

namespace {
// Builds an account whose digest is that of its own name, so each test name gives a distinct,
// predictable record. Rights and template keep the defaults of USER_INFO.
USER_INFO User(const QByteArray& name, const QByteArray& description = {}) {
  USER_INFO u;
  u.Name = name;
  u.PasswordDigest = PasswordDigest(name);
  u.Description = description;
  return u;
}

// Gives empty bytes when the file can't be opened, so a missing file and an empty one look the
// same to callers. Tests that must tell them apart ask QFile::exists as well.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates what is there and, as QFile follows links, writes to a link's target. A short write
// counts as failure, so a test can't go on with half its input.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A users file of `records` with the count `count` written in its header.
QByteArray FileWithCount(const QList<USER_INFO>& records, int32_t count) {
  // The four count bytes are written as given, whatever the number of records, which lets a test
  // state a count that is negative or too large.
  QByteArray body(4, '\0');
  qToLittleEndian<int32_t>(count, body.data());
  for (const USER_INFO& u : records) body += u.ToBytes();
  // The sum covers the count and the records but not the marker or itself. It is computed after
  // the odd count is in place, so such a file still passes the checksum and reaches the code that
  // handles the count.
  return QByteArray("USER DATA") + char(ByteSum(body)) + body;
}

// Lists the names in the table's own iteration order, so comparing the result with a list checks
// the order as well as the content.
QStringList Names() {
  QStringList names;
  for (const auto& [name, user] : UserTable) names << QString::fromLatin1(name);
  return names;
}
}  // namespace

// Drives the users file through the global UserTable and UsersFilePath: a test fills the table or
// plants bytes at the path, calls the read, write, load or change function, then compares the
// table, the bytes on disk and the messages shown. Tests of the bare file work on users.dat, which
// init() sets; LoadUsers instead points UsersFilePath at a file in the users folder under
// XDG_DATA_HOME. That folder outlives a single test, so tests that use it clear away or allow for
// what earlier ones left.
class TestUsersFile : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // LoadUsers derives its folder from this variable, so it must be set before the first call;
    // otherwise the tests would work on the real data folder of whoever runs them.
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
    SetLauncherLocaleId(kEnglishLocaleId);
    // The stage directory is current just while the language is loaded. Moving to the temporary
    // directory afterwards keeps later relative paths out of the staged tree.
    QDir::setCurrent(QStringLiteral(QELTO_STAGE_DIR));
    QVERIFY(LoadLanguage(kEnglishLocaleId));
    QDir::setCurrent(dir_.path());
  }
  // Qt Test runs this before each test function and again before each data row, so rows don't
  // inherit accounts or settings from one another. It removes users.dat only; userdata.dat in the
  // users folder stays.
  void init() {
    UserTable.clear();
    UsersFilePath = dir_.filePath(QStringLiteral("users.dat"));
    QFile::remove(UsersFilePath);
    ConfigMgr::Instance().Clear();
    // The digest that LoadUsers gives to a default account under the English locale. Without it no
    // such account can be made, as missingDigestSettingMakesNoAccount shows.
    ConfigMgr::Instance().Set("AdminDigest", PasswordDigest(QByteArray("secret")));
  }

  // Pins each field to its offset: name 0 to 19, digest with its ending zero 20 to 52, three
  // padding bytes, right count at 56, rights from 60, description from 69, template from 169, and
  // three more padding bytes at 1709, which makes 1712. Moving a field would make existing files
  // unreadable.
  void recordLayout() {
    USER_INFO u = User("Li", "chemist");
    u.Template = "TPL";
    u.SetRight(0, true);
    // Setting right 8 makes the right count 9, since rights are numbered from 0. Rights 1 to 7 are
    // not set here and come out as zero bytes.
    u.SetRight(8, false);
    const QByteArray r = u.ToBytes();
    QCOMPARE(r.size(), 1712);
    QCOMPARE(r.mid(0, 20), QByteArray("Li") + QByteArray(18, '\0'));
    QCOMPARE(r.mid(20, 33), PasswordDigest(QByteArray("Li")) + QByteArray(1, '\0'));
    QCOMPARE(r.mid(53, 3), QByteArray(3, '\0'));
    QCOMPARE(r.mid(56, 4), QByteArray::fromHex("09000000"));
    // The stored sense is inverted: a granted right is 0 and a refused one is 1. Right 0 was
    // granted and right 8 refused, so the nine bytes are eight zeros and a one.
    QCOMPARE(r.mid(60, 9), QByteArray::fromHex("000000000000000001"));
    QCOMPARE(r.mid(69, 8), QByteArray("chemist") + '\0');
    QCOMPARE(r.mid(169, 4), QByteArray("TPL") + '\0');
    QCOMPARE(r.mid(1709), QByteArray(3, '\0'));
    const USER_INFO back = USER_INFO::FromBytes(r.constData());
    QCOMPARE(back.ToBytes(), r);
    QCOMPARE(back.Description, QByteArray("chemist"));
  }

  void textFields() {
    // A name that fills its 20 bytes stays in its field.
    QByteArray r = User("x").ToBytes();
    // Overwrites the whole name field, leaving no ending zero. A reader that looked for one would
    // run on into the digest that starts at byte 20.
    std::memset(r.data(), 'N', 20);
    const USER_INFO full = USER_INFO::FromBytes(r.constData());
    QCOMPARE(full.Name, QByteArray(20, 'N'));
    QCOMPARE(full.PasswordDigest, PasswordDigest(QByteArray("x")));
    QCOMPARE(full.ToBytes(), r);
    // A Chinese name is cut at a character boundary (two bytes each).
    USER_INFO u;
    u.SetName(QString(12, QChar(0x5F20)));
    // Twelve characters need 24 bytes. Ten would fill all 20 bytes of the field, but the name set
    // is cut to nine, which is 18 bytes and leaves room for an ending zero.
    QCOMPARE(u.Name.size(), 18);
    QCOMPARE(u.NameText(), QString(9, QChar(0x5F20)));
  }

  void fileBytes() {
    // An empty table still gives a full 14-byte header: nine marker bytes, the checksum and a
    // four-byte count. The count's bytes are all zero, so their sum is zero too.
    QCOMPARE(UsersFileBytes(), QByteArray::fromHex("555345522044415441 00 00000000"));
    QVERIFY(WriteUsersFile());
    QCOMPARE(ReadAll(UsersFilePath).size(), 14);
    UserTable["Li"] = User("Li");
    QVERIFY(WriteUsersFile());
    const QByteArray one = ReadAll(UsersFilePath);
    // 14 header bytes and one record of 1712 make 1726.
    QCOMPARE(one.size(), 1726);
    // Byte 9 is the checksum and the summed part starts at byte 10, with the count.
    QCOMPARE(uint8_t(one[9]), ByteSum(one.mid(10)));
    // Write, read, write: the same bytes.
    UserTable.clear();
    QCOMPARE(ReadUsersFile(), 0);
    QCOMPARE(UsersFileBytes(), one);
    // The file holds password digests, so neither the group nor others may read it.
    QCOMPARE(QFileInfo(UsersFilePath).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
  }

  // Order is by byte value, not by alphabet: capitals come before small letters, and "SYSTEM"
  // before "Sam" because 'Y' (0x59) is less than 'a' (0x61). The names are inserted in another
  // order to show that insertion order has no effect.
  void namesInByteOrder() {
    for (const char* name : {"admin", "Zed", "Sam", "SYSTEM"}) UserTable[name] = User(name);
    QVERIFY(WriteUsersFile());
    UserTable.clear();
    QCOMPARE(ReadUsersFile(), 0);
    QCOMPARE(Names(), (QStringList{"SYSTEM", "Sam", "Zed", "admin"}));
    const QByteArray file = ReadAll(UsersFilePath);
    QCOMPARE(file.mid(14, 6), QByteArray("SYSTEM"));
    // The fourth record starts after the header and three records, at 14 + 3 * 1712 = 5150.
    QCOMPARE(file.mid(14 + 3 * 1712, 5), QByteArray("admin"));
  }

  // Files as another program or damage may leave them.
  void oddFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");
    const USER_INFO a = User("a", "first"), b = User("b"), a2 = User("a", "second");
    // Result 0 means the file was accepted and 1 that it failed its checks. The count is only an
    // upper bound here: a million is claimed, and reading stops after the two records present.
    QTest::newRow("count above the records") << FileWithCount({a, b}, 1000000) << 0 << QStringList{"a", "b"};
    QTest::newRow("negative count") << FileWithCount({a, b}, -3) << 0 << QStringList{};
    QTest::newRow("repeated name: the later") << FileWithCount({a, a2}, 2) << 0 << QStringList{"a"};
    // Cutting off zero bytes keeps the sum: the short record is not read.
    QTest::newRow("half a record") << FileWithCount({a}, 1).left(14 + 800) << 0 << QStringList{};
    QByteArray flipped = FileWithCount({a}, 1);
    // The last byte is padding at the end of the record, so this row shows that the checksum
    // covers padding too. Flipping one bit changes the sum by one.
    flipped[flipped.size() - 1] = char(flipped.back() ^ 1);
    QTest::newRow("last byte changed") << flipped << 1 << QStringList{};
    // Everything from the checksum on is kept, so the marker alone causes the refusal.
    QTest::newRow("other marker") << QByteArray("USER DATB") + FileWithCount({a}, 1).mid(9) << 1 << QStringList{};
    QTest::newRow("empty file") << QByteArray() << 1 << QStringList{};
    QTest::newRow("14 bytes, no user") << QByteArray::fromHex("5553455220444154410000000000") << 0 << QStringList{};
  }
  void oddFiles() {
    QFETCH(QByteArray, file);
    QFETCH(int, result);
    QFETCH(QStringList, names);
    QVERIFY(WriteAll(UsersFilePath, file));
    QCOMPARE(ReadUsersFile(), result);
    QCOMPARE(Names(), names);
    // Both records are named "a", so the list of names can't show which one won; the description
    // does. Writing the table back gives 14 + 1712 bytes, as the duplicate is gone.
    if (QTest::currentDataTag() == QByteArray("repeated name: the later")) {
      QCOMPARE(UserTable["a"].Description, QByteArray("second"));
      QVERIFY(WriteUsersFile());
      QCOMPARE(ReadAll(UsersFilePath).size(), 1726);
    }
  }

  // The expected values are the well-known MD5 digests of the empty string and of "abc", in
  // lowercase hex. Stored digests are compared as text, so a change of case or algorithm would
  // lock out existing accounts. DigestsEqual must also cope with inputs of different lengths.
  void digest() {
    QCOMPARE(PasswordDigest(QByteArray()), QByteArray("d47674ac2c7e54972b55dccb0338e717"));
    QCOMPARE(PasswordDigest(QByteArray("abc")), QByteArray("9098b617171e5464c43a69093fed6963"));
    QVERIFY(DigestsEqual(PasswordDigest(QByteArray("abc")), QByteArray("9098b617171e5464c43a69093fed6963")));
    QVERIFY(!DigestsEqual(PasswordDigest(QByteArray("abc")), PasswordDigest(QByteArray("abd"))));
    QVERIFY(!DigestsEqual(QByteArray("abc"), QByteArray("ab")));
  }

  // The staged settings carry the digests of the delivered initial
  // administrator passwords, never the passwords.
  void stagedAdminDigests() {
    // A separate settings object, so that the staged values don't enter the shared instance the
    // other tests use.
    ConfigMgr settings;
    QVERIFY(settings.Load(QDir(QStringLiteral(QELTO_STAGE_DIR)).filePath(QStringLiteral("Dorvi.dat"))));
    QCOMPARE(settings.GetString(AdminDigestKey(2052), {}), PasswordDigest(QByteArray("quilta")));
    QCOMPARE(settings.GetString(AdminDigestKey(1033), {}), PasswordDigest(QByteArray("97086")));
    // Searches the raw file as well, since a password could stand under some other key that the
    // two lookups above don't touch.
    const QByteArray text = ReadAll(QDir(QStringLiteral(QELTO_STAGE_DIR)).filePath(QStringLiteral("Dorvi.dat")));
    QVERIFY(!text.contains("quilta") && !text.contains("97086"));
  }

  void loadUsersMakesTheDefaultAccount() {
    ScriptedPresenter presenter;
    LoadUsers(true);
    const QString folder = QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))).filePath(QStringLiteral("Nerova"));
    QCOMPARE(UsersFilePath, QDir(folder).filePath(QStringLiteral("userdata.dat")));
    // The folder itself is closed to group and others, for listing and for entering, in addition
    // to the file's own permissions.
    QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    QVERIFY(presenter.Messages().isEmpty());
    // Read back from disk.
    UserTable.clear();
    QCOMPARE(ReadUsersFile(), 0);
    QCOMPARE(Names(), QStringList{"SYSTEM"});
    const USER_INFO& admin = UserTable["SYSTEM"];
    QCOMPARE(admin.PasswordDigest, PasswordDigest(QByteArray("secret")));
    QCOMPARE(admin.RightCount, 9);
    for (int r = 0; r < 9; ++r) QVERIFY(admin.Granted(r));
    QCOMPARE(admin.Description, QByteArray("system administrator"));
    // Launcher-window mode has its own file.
    UserTable.clear();
    LoadUsers(false);
    QVERIFY(UsersFilePath.endsWith(QLatin1String("/userdata_sa.dat")));
    QVERIFY(QFile::exists(UsersFilePath));
  }

  // A file about to be replaced is kept aside, with a warning naming it,
  // before the default account is written: a damaged one, and one that
  // passes its checks but yields no account.
  void replacedFileIsKeptAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    QByteArray damaged = FileWithCount({User("analyst"), User("chief")}, 2);
    // File byte 100 is byte 86 of the first record, inside its description. Flipping 0x40 shifts
    // the sum by 64, so the checksum no longer matches.
    damaged[100] = char(damaged[100] ^ 0x40);
    QTest::newRow("checksum") << damaged << "langa12";
    // This row and the next have a correct checksum and fail only by holding no account, which is
    // why they expect a different warning from the first.
    QTest::newRow("negative count") << FileWithCount({User("analyst")}, -1) << "langa14";
    QTest::newRow("no records") << FileWithCount({}, 0) << "langa14";
  }
  void replacedFileIsKeptAside() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    ScriptedPresenter presenter;
    const QString folder = UsersFolder();
    // The rows share one folder, and each leaves a kept copy behind. Without this removal the
    // count of exactly one copy below would fail from the second row on.
    for (const QString& old : QDir(folder).entryList({QStringLiteral("userdata.dat.damaged-*")}, QDir::Files))
      QFile::remove(QDir(folder).filePath(old));
    // This first load sets UsersFilePath to the file in the users folder; the bytes planted below
    // would otherwise go to users.dat. It must show no message, as the single one expected later
    // covers both loads.
    LoadUsers(true);
    UserTable.clear();
    QVERIFY(WriteAll(UsersFilePath, bytes));
    LoadUsers(true);
    QCOMPARE(Names(), QStringList{"SYSTEM"});
    QCOMPARE(presenter.Messages().size(), 1);
    const QStringList aside = QDir(folder).entryList({QStringLiteral("userdata.dat.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(presenter.Messages()[0].text, LangText(warning.toLatin1()).replace(QLatin1String("%1"), QDir(folder).filePath(aside[0])));
    QCOMPARE(ReadAll(QDir(folder).filePath(aside[0])), bytes);
  }

  // A users folder that is a link is neither read nor written through: it
  // is refused with a warning naming it.
  void linkedFolderIsRefused() {
    ScriptedPresenter presenter;
    const QString home = dir_.filePath(QStringLiteral("linked-home"));
    QVERIFY(QDir().mkpath(home));
    // The link leads to the test's own directory, so anything written through it would appear
    // there as userdata.dat, which is what the check below looks for.
    QVERIFY(QFile::link(dir_.path(), home + QStringLiteral("/Nerova")));
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    UserTable.clear();
    LoadUsers(true);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave later
    // tests with the linked home.
    qputenv("XDG_DATA_HOME", saved);
    QVERIFY(UserTable.empty());
    QVERIFY(UsersFilePath.isEmpty());
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("userdata.dat"))));
    QCOMPARE(presenter.Messages().size(), 1);
    QVERIFY(presenter.Messages()[0].text.contains(home + QStringLiteral("/Nerova")));
  }

  // A users file that exists but cannot be read (no read permission, a
  // folder, a link, which is never followed) is no damaged file: a warning
  // names it and the reason, and it and every account stay as they were;
  // nothing is made or written and no default account appears.
  void unreadableFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("no read permission") << "permission";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link") << "link";
  }
  void unreadableFileIsLeftAlone() {
    QFETCH(QString, kind);
    // Permission bits don't stop root from reading, so the file would load normally and the row
    // would prove nothing.
    if (kind == QLatin1String("permission") && ::geteuid() == 0)
      QSKIP("root reads a file without read permission (tst_DorviAccounts runs this as another account)");
    ScriptedPresenter presenter;
    LoadUsers(true);
    const QString path = UsersFilePath;
    const QString folder = UsersFolder();
    const QByteArray accounts = FileWithCount({User("analyst"), User("chief")}, 2);
    const QString target = dir_.filePath(QStringLiteral("planted.dat"));
    QFile::remove(path);
    if (kind == QLatin1String("permission")) {
      QVERIFY(WriteAll(path, accounts));
      QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    } else if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkdir(path));
    } else {
      QVERIFY(WriteAll(target, accounts));
      QVERIFY(QFile::link(target, path));
    }
    // A failed check returns early; this then undoes whichever obstacle the row set up. The steps
    // suit all three kinds: rmdir fails harmlessly on a file or a link, and the last line removes
    // only a link.
    auto restore = qScopeGuard([&] {
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      QDir().rmdir(path);
      if (QFileInfo(path).isSymLink()) QFile::remove(path);
    });
    // The listing taken here is compared after the load, so a kept copy, a new file or a vanished
    // one shows up. QDir::System makes it include entries such as broken links.
    const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    UserTable.clear();
    presenter.Clear();
    LoadUsers(true);
    QVERIFY(UserTable.empty());
    QCOMPARE(presenter.Messages().size(), 1);
    const QString text = presenter.Messages()[0].text;
    const QString withoutReason = LangText("langa17").replace(QLatin1String("%1"), path).replace(QLatin1String("%2"), QString());
    // The reason's wording comes from the system, so it isn't compared. The text must match up to
    // the first parenthesis, have no placeholder left, and be longer than the message with an
    // empty reason, which shows that a reason was filled in.
    QVERIFY2(text.startsWith(withoutReason.section(u'(', 0, 0) + u'(') && !text.contains(QLatin1String("%2")) &&
                 text.size() > withoutReason.size(),
             qPrintable(text));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), filesBefore);
    // The table is empty at this point, so a write that went through would replace the accounts
    // with a file of no records.
    QVERIFY(!WriteUsersFile());  // nothing can be written over it now
    // From here on each branch first checks that its obstacle is still in place and then removes
    // it itself.
    restore.dismiss();
    if (kind == QLatin1String("permission")) {
      QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
      QCOMPARE(ReadAll(path), accounts);
      UserTable.clear();
      // Once the permission is back the same accounts load again, so the refusal left no lasting
      // mark on the file.
      LoadUsers(true);
      QCOMPARE(Names(), (QStringList{"analyst", "chief"}));
    } else if (kind == QLatin1String("folder")) {
      QVERIFY(QFileInfo(path).isDir());
      QVERIFY(QDir().rmdir(path));
    } else {
      QCOMPARE(QFile::symLinkTarget(path), target);
      QCOMPARE(ReadAll(target), accounts);
      QVERIFY(QFile::remove(path));
    }
  }

  // The prints a replaced users file names go aside with it: no identification
  // gallery takes them for a print of the accounts made anew.
  void printsGoAsideWithTheirFile() {
    ScriptedPresenter presenter;
    LoadUsers(true);
    const QByteArray print = StoredPrints::NewReference();
    QVERIFY(StoredPrints::Write(print, "print"));
    const QByteArray unnamed = StoredPrints::NewReference();
    // A print that no record refers to, as a control: only prints named by the replaced file may
    // move.
    QVERIFY(StoredPrints::Write(unnamed, "other"));
    USER_INFO analyst = User("analyst");
    analyst.Template = print;
    QByteArray damaged = FileWithCount({User("chief"), analyst}, 2);
    // File byte 20 is byte 6 of the first record, just past "chief" and its ending zero. The
    // checksum fails, while the second record, which names the print, stays whole; its reference
    // must still be found in the damaged file.
    damaged[20] = char(damaged[20] ^ 0x01);
    QVERIFY(WriteAll(UsersFilePath, damaged));
    UserTable.clear();
    LoadUsers(true);
    QCOMPARE(Names(), QStringList{"SYSTEM"});
    QVERIFY(!QFileInfo::exists(StoredPrints::FilePath(print)));
    const QString folder = UsersFolder();
    QString suffix;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("userdata.dat.damaged-*")}, QDir::Files))
      if (ReadAll(QDir(folder).filePath(name)) == damaged) suffix = name.mid(QStringLiteral("userdata.dat").size());
    QVERIFY(!suffix.isEmpty());
    QCOMPARE(ReadAll(StoredPrints::FilePath(print) + suffix), QByteArray("print"));
    QVERIFY(QFileInfo::exists(StoredPrints::FilePath(unnamed)));  // not this file's
    StoredPrints::Remove(unnamed);
  }

  // A change is made on the accounts the file holds when it is made, not
  // on those this process read earlier: another writer's account stays.
  // A file gone or damaged meanwhile, or a lock another change holds,
  // writes nothing; a lock whose holder has ended is taken over.  While it
  // waits for the lock the event loop runs.
  void changeOfTheFileAsItIs_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");  // in the file and in UserTable afterwards
    const auto written = int(UsersChange::Written), refused = int(UsersChange::Refused), failed = int(UsersChange::Failed);
    // The accounts as the other writer leaves them. A refused change still brings the table up to
    // date with the file, so "other" is expected there and "mine" is not.
    const QStringList theirs{"SYSTEM", "other"};
    QTest::newRow("another account added") << "add" << false << written << "" << QStringList{"SYSTEM", "mine", "other"};
    QTest::newRow("refused") << "add" << true << refused << "" << theirs;
    QTest::newRow("file removed") << "remove" << false << failed << "it no longer exists" << QStringList{};
    QTest::newRow("file damaged") << "damage" << false << failed << "it fails its checks" << QStringList{};
    // The error must contain the lock's path. The table keeps the account this process already
    // had.
    QTest::newRow("lock held") << "hold" << false << failed << ".lock" << QStringList{"SYSTEM"};
    QTest::newRow("lock of an ended process") << "left" << false << written << "" << QStringList{"SYSTEM", "mine"};
  }
  void changeOfTheFileAsItIs() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, refuse);
    QFETCH(int, outcome);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    UserTable["SYSTEM"] = User("SYSTEM");
    // Table and file start out equal, with one account. What happens to the file next goes past
    // UserTable, as another process's write would.
    QVERIFY(WriteUsersFile());
    QByteArray onDisk = FileWithCount({User("SYSTEM"), User("other")}, 2);
    // Byte 20 is the first byte after "SYSTEM" in the first record, so the name stays readable and
    // only the checksum fails.
    if (meanwhile == QLatin1String("damage")) onDisk[20] = char(onDisk[20] ^ 1);
    if (meanwhile == QLatin1String("add") || meanwhile == QLatin1String("damage")) QVERIFY(WriteAll(UsersFilePath, onDisk));
    if (meanwhile == QLatin1String("remove")) QVERIFY(QFile::remove(UsersFilePath));
    const QByteArray before = ReadAll(UsersFilePath);
    const QString lockPath = UsersFileLockPath(UsersFilePath);
    QLockFile held(lockPath);
    // A second QLockFile on the same path is refused even within one process, so this object can
    // stand for another holder.
    if (meanwhile == QLatin1String("hold")) QVERIFY(held.tryLock(0));
    if (meanwhile == QLatin1String("left")) {
      // The lock file of a process that ended without removing it.
      QProcess ended;
      ended.start(QStringLiteral("true"), QStringList{});
      QVERIFY(ended.waitForStarted());
      // The id must be taken while the process is known to have started, since QProcess no longer
      // reports it after the end. Waiting for the end then makes it the id of a process that is
      // gone.
      const qint64 pid = ended.processId();
      QVERIFY(ended.waitForFinished());
      // Taking the lock for a moment yields a genuine lock file. Only its first line, the process
      // id, is replaced; the rest still names this host, which QLockFile needs to judge whether
      // the holder is alive. The content must be read before unlock(), which deletes the file.
      QVERIFY(held.tryLock(0));
      QByteArray content = ReadAll(lockPath);
      held.unlock();
      content = QByteArray::number(pid) + content.mid(content.indexOf('\n'));
      QVERIFY(WriteAll(lockPath, content));
    }
    Clock::SetTimeScale(0.01);  // the wait for a held lock: 50 ms
    // The time scale is global, so it goes back to 1 even when a check fails and returns early.
    auto scale = qScopeGuard([] { Clock::SetTimeScale(1); });
    bool timerRan = false;
    // A zero timer fires only when events are processed, so it tells whether the wait for the lock
    // ran the event loop or blocked.
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    QString reason;
    const UsersChange done = ChangeUsersFile(
        [refuse](UserTableType& users) {
          // The change is made even when it will be refused, so the refused row shows that an edit
          // already applied to the table is dropped again.
          users["mine"] = User("mine");
          return !refuse;
        },
        &reason);
    QCOMPARE(int(done), outcome);
    // Rows without an expected error require an empty reason, so a refusal by the caller isn't
    // reported as a failure.
    QVERIFY2(error.isEmpty() ? reason.isEmpty() : reason.contains(error), qPrintable(reason));
    if (meanwhile == QLatin1String("hold")) {
      QVERIFY2(reason.contains(lockPath), qPrintable(reason));
      QVERIFY(timerRan);  // the wait ran the event loop
    }
    if (done == UsersChange::Written) {
      QCOMPARE(Names(), names);
      // The table was right just above; reading the file again lets the check of names below test
      // what was written.
      UserTable.clear();
      QCOMPARE(ReadUsersFile(), 0);
    } else {
      // For the removed file both reads are empty, as ReadAll gives no bytes for a file it can't
      // open.
      QCOMPARE(ReadAll(UsersFilePath), before);  // nothing written
    }
    // Rows with no expected names are those whose file is gone or damaged; what the table holds
    // then is left unchecked.
    if (!names.isEmpty()) QCOMPARE(Names(), names);
    // The lock must be released on success, refusal and failure alike. Only in the "hold" row does
    // the file remain, as this test still holds it.
    QVERIFY(!QFile::exists(lockPath) || meanwhile == QLatin1String("hold"));
  }

  // Without the digest setting no account is made.
  void missingDigestSettingMakesNoAccount() {
    ScriptedPresenter presenter;
    ConfigMgr::Instance().Clear();
    SetLauncherLocaleId(kChineseLocaleId);
    // The key without a number serves the English locale. Under the Chinese one it must not be
    // used as a substitute, and the warning names the key that was looked for.
    ConfigMgr::Instance().Set("AdminDigest", PasswordDigest(QByteArray("other locale")));
    // Earlier tests leave accounts in the users folder; with that file present LoadUsers would
    // read it and never need a default account.
    QFile::remove(QDir(UsersFolder()).filePath(QStringLiteral("userdata.dat")));
    LoadUsers(true);
    // Restored before the checks, so that a failing one can't leave the Chinese locale to whatever
    // runs next.
    SetLauncherLocaleId(kEnglishLocaleId);
    QVERIFY(UserTable.empty());
    QVERIFY(!QFile::exists(UsersFilePath));
    QCOMPARE(presenter.Messages().size(), 1);
    QVERIFY(presenter.Messages()[0].text.contains(QLatin1String("AdminDigest.2052")));
  }

 private:
  // Holds all files the tests make, including the data home, and is deleted with the test object.
  QTemporaryDir dir_;
};

// Runs with a QCoreApplication and no GUI, so no display is needed, while timers and the event
// loop still work.
QTEST_GUILESS_MAIN(TestUsersFile)
#include "tst_UsersFile.moc"
