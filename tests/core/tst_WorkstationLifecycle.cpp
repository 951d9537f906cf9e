// Start-up and shutdown of the program's state in a temporary program
// folder: folders, lists, settings, the link hooks and the emergency file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "core/WorkstationLifecycle.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Constants.h"
#include "support/FileBytes.h"
#include "support/ScriptedPresenter.h"

namespace {

// Stands in for the link library: records the order of the hook calls and
// runs a real worker thread between start and stop.
struct FakeLink {
  // Only the thread that calls the hooks touches this list; the worker uses nothing but the two
  // atomics, so no lock is needed.
  QStringList calls;
  std::thread worker;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  bool throwOnStop = false;

  // The hooks capture `this`, so the FakeLink must stay at its address and outlive every copy of
  // them.
  WorkstationLinkHooks Hooks() {
    WorkstationLinkHooks h;
    h.CreateLink = [this] { calls << "CreateLink"; };
    h.StartReceiveThread = [this] {
      calls << "StartReceiveThread";
      // Both flags are set before the thread exists. A `stop` left over from an earlier run would
      // end the worker at once, and `running` is already true when the hook returns, however late
      // the thread gets its turn.
      stop = false;
      running = true;
      worker = std::thread([this] {
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Cleared as the worker's last act, so false after a start means that the loop has really
        // ended.
        running = false;
      });
    };
    h.CreateAccessoryLink = [this] { calls << "CreateAccessoryLink"; };
    h.StopThreads = [this] {
      calls << "StopThreads";
      stop = true;
      // The join comes before the throw, so even a failing stop leaves no worker behind.
      // joinable() lets the hook be called when no thread was started.
      if (worker.joinable()) worker.join();
      if (throwOnStop) throw std::runtime_error("stop failed");
    };
    h.FreeAccessoryLink = [this] { calls << "FreeAccessoryLink"; };
    h.CloseAndFreeLink = [this] { calls << "CloseAndFreeLink"; };
    return h;
  }
  // Destroying a joinable std::thread terminates the program. This covers the cases that start the
  // workstation and never shut it down.
  ~FakeLink() {
    stop = true;
    if (worker.joinable()) worker.join();
  }
};

// Comparing with these lists checks the order of the calls as well as their presence.
const QStringList kStartCalls{"CreateLink", "StartReceiveThread", "CreateAccessoryLink"};
const QStringList kStopCalls{"StopThreads", "FreeAccessoryLink", "CloseAndFreeLink"};

// Counts are not negative, so the sum is zero only if each list is empty. ConcList is included,
// which holds rows after a normal start.
bool AllListsEmpty(Measurement& m, Session& session) {
  return m.StdList.Count() + m.UnkList.Count() + m.SaSampleList.Count() + m.StdBlankList.Count() +
             m.UnkBlankList.Count() + m.StdDeleteList.Count() + m.ConcList.Count() + session.UserList.Count() ==
         0;
}

}  // namespace

// Each case runs StartWorkstation, and mostly EndWorkstation, on fresh state in its own temporary
// folder. It then checks what is left on disk, in the lists, in the recorded hook calls and in the
// messages shown.
class WorkstationLifecycleTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<FakeLink> link_;
  std::unique_ptr<Method> method_;
  std::unique_ptr<Measurement> measurement_;
  std::unique_ptr<Session> session_;
  // These point into *link_, so they are replaced with each new link and cleared before it goes.
  WorkstationLinkHooks hooks_;

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Set before the state objects are built, so the paths derived from the program folder lie in
    // the temporary one.
    SetProgramFolder(dir_->path());
    link_ = std::make_unique<FakeLink>();
    hooks_ = link_->Hooks();
    method_ = std::make_unique<Method>();
    measurement_ = std::make_unique<Measurement>();
    session_ = std::make_unique<Session>();
  }
  void cleanup() {
    session_.reset();
    measurement_.reset();
    method_.reset();
    // The hooks are dropped before the link they point into, and the program folder is reset
    // before its directory is deleted.
    hooks_ = {};
    link_.reset();
    SetProgramFolder(QString());
    dir_.reset();
  }

  void startCreatesFoldersAndLink() {
    // A value that differs from the start value, so that the 0 found afterwards shows the start-up
    // cleared it.
    measurement_->MeasureStepCounts[1][3] = 9;
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_, hooks_));
    for (const char* sub : {"Data", "Text", "Temp"})
      QVERIFY2(QFileInfo(dir_->filePath(sub)).isDir(), sub);
    QCOMPARE(DataFolder(), dir_->path() + "/Data/");
    QCOMPARE(measurement_->MeasureStepCounts[1][3], 0);
    const Measurement& m = *measurement_;
    QCOMPARE(m.StdList.Count() + m.UnkList.Count() + m.SaSampleList.Count() + m.StdBlankList.Count() +
                 m.UnkBlankList.Count() + m.StdDeleteList.Count() + session_->UserList.Count(), 0);
    // Without a settings file the concentration table gets six default rows, which is why ConcList
    // is missing from the sum above.
    QCOMPARE(measurement_->ConcList.Count(), 6);
    QCOMPARE(measurement_->ConcList.GetItems(5)->Conc[2], 10.0);
    QCOMPARE(link_->calls, kStartCalls);
    QVERIFY(link_->running);
    QVERIFY(!QFile::exists(IniFileName()));  // the start-up only reads
  }

  void startWithFoldersPresentKeepsThem() {
    QVERIFY(QDir(dir_->path()).mkdir("Data"));
    WriteAll(dir_->filePath("Data/keep.met"), "x");
    // Count=1 must win over the six default rows, and Cup_0 belongs to row 0. The plain line feeds
    // show that the file is read without carriage returns too.
    WriteAll(IniFileName(), "[System]\nLastUser=anna\n[Conc]\nCount=1\nCup_0=5\n");
    ScriptedPresenter presenter;
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_, hooks_));
    QCOMPARE(ReadAll(dir_->filePath("Data/keep.met")), QByteArray("x"));
    QCOMPARE(method_->SystemParams.LastUser, QString("anna"));
    QCOMPARE(measurement_->ConcList.Count(), 1);
    QCOMPARE(measurement_->ConcList.GetItems(0)->Cup, uint16_t(5));
    QVERIFY(presenter.Texts().isEmpty());
    EndWorkstation(*method_, *measurement_, *session_, hooks_);
  }

  void shutdownSavesEmptiesAndDeletesEmergencyFile() {
    ScriptedPresenter presenter;
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_, hooks_));
    method_->SystemParams.LastUser = "operator";
    // One standard, so that finding the lists empty afterwards means something.
    measurement_->StdList.Add(SAMPLE_PARAMS());
    WriteAll(EmergencyFileName(), "emergency");
    // Forgets the start-up calls, so that the later comparison sees only those of the shutdown.
    link_->calls.clear();

    EndWorkstation(*method_, *measurement_, *session_, hooks_);

    QVERIFY(!QFile::exists(EmergencyFileName()));
    // The line breaks on both sides make this match a whole line, and show that the file is
    // written with CR LF.
    QVERIFY(ReadAll(IniFileName()).contains("\r\nLastUser=operator\r\n"));
    // Six rows in the file and none in memory: the settings are saved before the lists are
    // emptied. The other way round, the count written would be 0.
    QVERIFY(ReadAll(IniFileName()).contains("\r\nCount=6\r\n"));
    QVERIFY(AllListsEmpty(*measurement_, *session_));
    QCOMPARE(link_->calls, kStopCalls);
    QVERIFY(!link_->running);
    QVERIFY(presenter.Texts().isEmpty());
  }

  // Lost data of an earlier run that were not restored stay for the next start.
  void unrestoredEmergencyFileStays() {
    ScriptedPresenter presenter;
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_, hooks_));
    WriteAll(EmergencyFileName(), "lost data");
    // The flag protects only the file; the lists are emptied as in any other shutdown.
    measurement_->KeepEmergencyFileAtExit = true;
    EndWorkstation(*method_, *measurement_, *session_, hooks_);
    QCOMPARE(ReadAll(EmergencyFileName()), QByteArray("lost data"));
    QVERIFY(AllListsEmpty(*measurement_, *session_));
    QFile::remove(EmergencyFileName());
  }

  // The settings file name is taken by a folder: nothing can be written.
  void failedSaveIsReportedAndThreadsStillStop() {
    ScriptedPresenter presenter;
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_, hooks_));
    measurement_->StdList.Add(SAMPLE_PARAMS());
    // This works only after the start, which creates no settings file, so the name is still free
    // for a folder.
    QVERIFY(QDir(dir_->path()).mkdir("Qelto.ini"));
    WriteAll(EmergencyFileName(), "emergency");
    link_->calls.clear();

    EndWorkstation(*method_, *measurement_, *session_, hooks_);

    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(presenter.Texts().first().contains("Qelto.ini"));
    QVERIFY(presenter.Messages().first().style & MB_ICONWARNING);
    QCOMPARE(link_->calls, kStopCalls);  // the link is torn down all the same
    QVERIFY(!link_->running);
    QCOMPARE(measurement_->StdList.Count(), 1);                 // the lists are left as they are
    QVERIFY(QFile::exists(EmergencyFileName()));   // and so is the emergency file
  }

  // A full disk: the old settings file stays exactly as it was.
  void fullDiskKeepsOldFile() {
    ScriptedPresenter presenter;
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_, hooks_));
    const QByteArray old = "[System]\r\nLastUser=old\r\n";
    // Written after the start, so the old user name is never loaded and differs from the one the
    // shutdown tries to save.
    WriteAll(IniFileName(), old);
    method_->SystemParams.LastUser = "new";

    // The file size limit makes every write beyond 1 KiB fail, for root too.
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit returns an
    // error that the program can handle.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    EndWorkstation(*method_, *measurement_, *session_, hooks_);
    // The limit applies to the whole process, and a failed check returns from the function at
    // once, so limit and handler are restored before the results are compared.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(ReadAll(IniFileName()), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"Qelto.ini"});  // no temporary left
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(!link_->running);
  }

  void failingTeardownStepDoesNotStopTheOthers() {
    ScriptedPresenter presenter;
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_, hooks_));
    // StopThreads now throws after joining its worker. The two later hooks must still run and the
    // emergency file must still go, and the user sees no message.
    link_->throwOnStop = true;
    link_->calls.clear();
    WriteAll(EmergencyFileName(), "emergency");
    EndWorkstation(*method_, *measurement_, *session_, hooks_);
    QCOMPARE(link_->calls, kStopCalls);
    QVERIFY(!link_->running);
    QVERIFY(!QFile::exists(EmergencyFileName()));
    QVERIFY(presenter.Texts().isEmpty());
  }

  void withoutHooksNothingIsCreated() {
    QVERIFY(StartWorkstation(*method_, *measurement_, *session_));
    EndWorkstation(*method_, *measurement_, *session_);
    // The link exists but its hooks were not passed, so nothing may have reached it. Lists and
    // settings are handled as usual.
    QVERIFY(link_->calls.isEmpty());
    QVERIFY(AllListsEmpty(*measurement_, *session_));
    QVERIFY(QFile::exists(IniFileName()));
  }
};

QTEST_MAIN(WorkstationLifecycleTest)
#include "tst_WorkstationLifecycle.moc"
