// The sample page's file commands and the unsaved-results guard, and the
// standards page's curve Save and Open.
#include <optional>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "shell/CurveFileCommands.h"
#include "shell/DataFileCommands.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"

namespace {

// Compared whole with what the presenter recorded, so wording and punctuation must match exactly,
// down to the trailing space in the text below.
const QString kUnsaved = "Warning: The file is not saved. Save it or not?";
const QString kUnreadable = "Error: The file format is not recognizable. Please confirm again. ";

// A record that counts as a result: Measured is 1, and the reading list exists but holds no
// readings. That is enough to make the guard ask.
SAMPLE_PARAMS Measured(int seq) {
  SAMPLE_PARAMS s;
  s.SeqNo = seq;
  s.Measured = 1;
  s.DataList = std::make_shared<SampleDataList>();
  return s;
}

}  // namespace

// Each case scripts the user through presenter_: answers and file names are queued first, the
// command runs, then the recorded texts and file requests are checked. A dialog with nothing
// queued counts as cancelled. Method, measurement and session are renewed for each case, but dir_
// is shared by all of them, so a file left by one case or row is still there for the next and
// names must be chosen with that in mind.
class TestDataFileCommands : public QObject, public PerCaseState {
  Q_OBJECT
  QTemporaryDir dir_;
  ScriptedPresenter* presenter_ = nullptr;

  // A data file on disk holding one measured sample.
  QString Stored(const QString& name) {
    measurement_->UnkList.Clear();
    measurement_->UnkList.Add(Measured(1));
    DataFile file(*method_, *measurement_);
    FILE_HEAD h;
    h.SetFileName(dir_.filePath(name));
    return file.WriteDataFile(h) ? dir_.filePath(name) : QString();
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  // NewState comes first because the lines after it use session_. Right 6 is given here since
  // saving is refused without it.
  void init() {
    NewState();
    session_->CurrentUserInfo.SetName("Analyst");
    presenter_ = new ScriptedPresenter;
    session_->CurrentUserInfo.SetRight(6, true);
  }
  void cleanup() {
    delete presenter_;
    presenter_ = nullptr;
    FreeState();
  }

  // Yes goes on to the open only if the save went through; a cancelled save dialog stops the open
  // just as Cancel does.
  void guardBeforeOpen_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveChosen");
    QTest::addColumn<bool>("opened");
    QTest::newRow("yes, saved") << int(IDYES) << true << true;
    QTest::newRow("yes, save cancelled") << int(IDYES) << false << false;
    QTest::newRow("no") << int(IDNO) << false << true;
    QTest::newRow("cancel") << int(IDCANCEL) << false << false;
  }
  void guardBeforeOpen() {
    QFETCH(int, answer);
    QFETCH(bool, saveChosen);
    QFETCH(bool, opened);
    const QString other = Stored("other.afd");
    // Two samples in memory against one in other.afd: a count of 1 afterwards means the file was
    // loaded, 2 means the results were kept.
    measurement_->UnkList.Clear();
    measurement_->UnkList.Add(Measured(1));
    measurement_->UnkList.Add(Measured(2));
    DataFileCommands commands(*method_, *measurement_, *session_);
    presenter_->QueueAnswer(answer);
    // The "s" keeps the two Yes rows on different names. Without it, the cancelled row would find
    // the file the saved row left in dir_. The name has no ending, because the save adds ".afd".
    const QString saved = dir_.filePath(QString("guard%1").arg(answer) + (saveChosen ? "s" : ""));
    if (saveChosen) presenter_->QueueSaveFile(saved);
    presenter_->QueueOpenFile(other);
    commands.OpenClick();
    QCOMPARE(presenter_->Texts().value(0), kUnsaved);
    QCOMPARE(measurement_->UnkList.Count(), opened ? 1 : 2);
    QCOMPARE(QFile::exists(saved + ".afd"), saveChosen);
    // The open dialog came only when the command went on.
    const auto requests = presenter_->FileRequests();
    // Yes with a save gives 1 + 1 = 2 requests, Yes with a cancelled save 1 + 0, No 0 + 1, and
    // Cancel none.
    QCOMPARE(requests.size(), (answer == IDYES ? 1 : 0) + (opened ? 1 : 0));
  }

  // Goes through three states: no results, results marked as saved by LoadedFlag, and the same
  // results after ResultsChanged. Only the last may ask, which the single recorded text at the end
  // proves for all three calls.
  void nothingMeasuredOrSavedAsksNothing() {
    DataFileCommands commands(*method_, *measurement_, *session_);
    QVERIFY(commands.ConfirmDropResults());
    measurement_->UnkList.Add(Measured(1));
    commands.File().Head.LoadedFlag = 1;
    QVERIFY(commands.ConfirmDropResults());
    commands.ResultsChanged();
    presenter_->QueueAnswer(IDCANCEL);
    QVERIFY(!commands.ConfirmDropResults());
    QVERIFY(presenter_->Texts() == QStringList{kUnsaved});
  }

  // The header inside the copy still holds the path it was written under. Opening must put the
  // path chosen in the dialog in its place, or Save would bring first.afd back instead of updating
  // the copy.
  void saveAfterOpenWritesWhereTheFileWasOpened() {
    const QString first = Stored("first.afd");
    QVERIFY(QDir().mkpath(dir_.filePath("copy")));
    const QString copy = dir_.filePath("copy/first.afd");
    QVERIFY(QFile::copy(first, copy));
    QFile::remove(first);
    // Stored left a measured sample behind; with it gone, the guard has nothing to ask about and
    // the open needs no queued answer.
    measurement_->ClearSampleLists();
    DataFileCommands commands(*method_, *measurement_, *session_);
    presenter_->QueueOpenFile(copy);
    commands.OpenClick();
    QCOMPARE(commands.File().Head.GetFileName(), copy);
    commands.ResultsChanged();
    QVERIFY(commands.SaveDataFile());
    QVERIFY(!QFile::exists(first));
    QVERIFY(presenter_->FileRequests().size() == 1);  // no save dialog
  }

  // Lost data opened from an emergency file exist in no data file: they
  // count as unsaved (the guard asks), and Save asks for a new name.
  void emergencyFileOpensUnsaved() {
    const QString lost = Stored("QeltoTmp.tmp");
    // Emptied so that the count of 1 below can come only from the file.
    measurement_->ClearSampleLists();
    DataFileCommands commands(*method_, *measurement_, *session_);
    presenter_->QueueOpenFile(lost);
    commands.OpenEmergencyFile();
    QCOMPARE(measurement_->UnkList.Count(), 1);
    QVERIFY(!commands.File().Saved());
    presenter_->QueueAnswer(IDCANCEL);
    QVERIFY(!commands.ConfirmDropResults());
    presenter_->QueueSaveFile(dir_.filePath("kept"));
    QVERIFY(commands.SaveDataFile());
    QVERIFY(QFile::exists(dir_.filePath("kept.afd")));
    QVERIFY(commands.File().Saved());
  }

  // A file that is no data file is refused with message 43; one that does
  // not exist says so.
  void openRefusals_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("not a data file") << true;
    QTest::newRow("no such file") << false;
  }
  void openRefusals() {
    QFETCH(bool, exists);
    const QString path = dir_.filePath(exists ? "junk.afd" : "gone.afd");
    if (exists) {
      // The block ends before the open, so the destructor has closed the file and its bytes are on
      // disk when the command reads it.
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("not a data file");
    }
    DataFileCommands commands(*method_, *measurement_, *session_);
    presenter_->QueueOpenFile(path);
    commands.OpenClick();
    const QString expected =
        exists ? kUnreadable : QStringLiteral("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(path));
    QCOMPARE(presenter_->Texts(), QStringList{expected});
  }

  // A save that cannot be written (the file system full, here a file size
  // limit; a folder that is gone) names the file and the reason, keeps any
  // earlier file and leaves the results unsaved: Exit and New still ask.
  void failedSaveIsShown_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("failure");
    for (const char* what : {"data", "data saved before", "curve"}) {
      QTest::addRow("%s, file size limit", what) << what << "limit";
      QTest::addRow("%s, folder gone", what) << what << "no folder";
    }
  }
  void failedSaveIsShown() {
    QFETCH(QString, what);
    QFETCH(QString, failure);
    const bool curve = what == "curve";
    const QString suffix = curve ? ".afdc" : ".afd";
    const QString target = failure == "limit" ? dir_.filePath("full" + suffix) : dir_.filePath("gone/full" + suffix);
    // The "data" and "data saved before" rows use the same target, so what an earlier row left is
    // removed first.
    QFile::remove(target);
    const QByteArray old = "an earlier file";
    if (failure == "limit") {
      QFile f(target);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    for (int i = 0; i < 40; ++i) measurement_->StdList.Add(Measured(i));
    measurement_->UnkList.Add(Measured(50));
    DataFileCommands data(*method_, *measurement_, *session_);
    CurveFileCommands curves(*method_, *measurement_, *session_);
    // A good save first, so that Saved() is true and the failing Save As has to turn it back to
    // false. It runs before the limit is set and before the failing name is queued, as the names
    // are taken in order.
    if (what == "data saved before") {
      presenter_->QueueSaveFile(dir_.filePath("before.afd"));
      QVERIFY(data.SaveAsClick());
      QVERIFY(data.File().Saved());
    }
    presenter_->QueueSaveFile(target);

    rlimit saved{};
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error the program can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (failure == "limit") {
      QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
      rlimit small = saved;
      // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft
      // one again afterwards.
      small.rlim_cur = 64;
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // The result is kept and checked later, because a failing QVERIFY returns at once and would
    // leave the limit in force for the cases that follow.
    const bool written = curve ? curves.SaveCurve() : data.SaveAsClick();
    if (failure == "limit") QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!written);
    const QStringList texts = presenter_->Texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(QStringLiteral("The file \"%1\" was not saved: ").arg(target)), qPrintable(texts[0]));
    // The reason, as the system gave it.
    QVERIFY2(texts[0].section(": ", 1).size() > 10, qPrintable(texts[0]));
    if (failure == "limit") {
      QFile f(target);
      QVERIFY(f.open(QIODevice::ReadOnly));
      // The 15 bytes written earlier must be intact, so a failed save may not have truncated or
      // partly overwritten the target.
      QCOMPARE(f.readAll(), old);
    } else {
      QVERIFY(!QFile::exists(target));
    }
    if (curve) {
      // The next save asks for a name again.
      QCOMPARE(curves.File().FileHead.GetFileName(), QString());
    } else {
      QVERIFY(!data.File().Saved());
      presenter_->QueueAnswer(IDCANCEL);
      QVERIFY(!data.ConfirmDropResults());
      // The failure message was recorded first, so the guard's question is the last text.
      QCOMPARE(presenter_->Texts().last(), kUnsaved);
    }
  }

  void saveNeedsRight6AndSaveAsKeepsNameOnCancel() {
    DataFileCommands commands(*method_, *measurement_, *session_);
    commands.File().Head.SetFileName(dir_.filePath("named.afd"));
    session_->CurrentUserInfo.SetRight(6, false);
    QVERIFY(!commands.SaveDataFile());
    QVERIFY(!QFile::exists(dir_.filePath("named.afd")));
    // Given back so that the next false result comes from the cancelled dialog and not from the
    // missing right.
    session_->CurrentUserInfo.SetRight(6, true);
    QVERIFY(!commands.SaveAsClick());  // dialog cancelled
    QCOMPARE(commands.File().Head.GetFileName(), dir_.filePath("named.afd"));
    // A ".tmp" name asks for a new ".afd" name.
    commands.File().Head.SetFileName(dir_.filePath("QeltoTmp.tmp"));
    // The chosen ending is replaced, not added to: restored.tmp becomes restored.afd.
    presenter_->QueueSaveFile(dir_.filePath("restored.tmp"));
    QVERIFY(commands.SaveDataFile());
    QCOMPARE(commands.File().Head.GetFileName(), dir_.filePath("restored.afd"));
    QVERIFY(commands.File().Saved());
  }

  void curveSaveAlwaysAsksAndOpenLoads() {
    measurement_->StdList.Add(Measured(0));
    // The value 1 marks this entry. The list is emptied before the open, so finding 1 again shows
    // that it was read from the file.
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(1));
    CurveFileCommands commands(*method_, *measurement_, *session_);
    presenter_->QueueSaveFile(dir_.filePath("curve"));
    QVERIFY(commands.SaveCurve());
    QVERIFY(QFile::exists(dir_.filePath("curve.afdc")));
    // The name is dropped even after a good save, which is why the next SaveCurve asks again.
    QCOMPARE(commands.File().FileHead.GetFileName(), QString());
    QVERIFY(!commands.SaveCurve());  // asks again; cancelled
    // Measured standards in memory: message 234 first (No), then the file.
    measurement_->StdDeleteList.Clear();
    presenter_->QueueAnswer(IDNO);
    presenter_->QueueOpenFile(dir_.filePath("curve.afdc"));
    commands.OpenCurveClick();
    QCOMPARE(presenter_->Texts(), QStringList{"Save the std. sample curve?"});
    QCOMPARE(measurement_->StdDeleteList.Count(), 1);
    QCOMPARE(measurement_->StdDeleteList.GetItems(0)->Value, uint8_t{1});
  }
 private:
  // Fresh per case.
};

QTEST_MAIN(TestDataFileCommands)
#include "tst_DataFileCommands.moc"
