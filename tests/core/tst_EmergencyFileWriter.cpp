// The emergency copy of the measurement: written in the data-file format
// when something was measured, read back row for row; gathered changes
// written once the event loop turns; lost data of an earlier program moved
// aside instead of overwritten; a failed write reported and harmless.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "core/DataFile.h"
#include "core/EmergencyFileWriter.h"
#include "core/GlobalsLifecycle.h"
#include "support/ProgramValuesGuard.h"
#include "support/SampleListsFixture.h"

namespace {

SAMPLE_PARAMS* MeasuredRow(TSampleList* list, int key, float reading) {
  SAMPLE_PARAMS* s = SampleListsFixture::Add(list, key);
  for (int c = 0; c < 3; ++c) {
    s->Reading[c][0] = reading + c;
    s->IF[c] = reading + c;
  }
  s->DataList = std::make_shared<SampleDataList>();
  TDoubleChannelDataList trace;
  for (int p = 0; p < 5; ++p) trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(reading + p, 0.5f * p, 1));
  s->DataList->Add(std::move(trace));
  return s;
}

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class tst_EmergencyFileWriter : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString Path() const { return dir_.filePath(QStringLiteral("QeltoTmp.tmp")); }

 private slots:
  void init() {
    QDir(dir_.path()).removeRecursively();
    QDir().mkpath(dir_.path());
    KeepEmergencyFileAtExit(false);
  }

  // Nothing measured: no file.  A stored reading (a row not yet complete
  // counts as well): a data file that reads back to the same rows, and the
  // saved flag of the current file stays as it was.
  void copyReadsBackRowForRow() {
    ProgramValuesGuard values;
    SampleListsFixture lists;
    DataFile file;
    EmergencyFileWriter writer(file);
    writer.Start(Path());
    SampleListsFixture::Add(UnkList, 0, false);
    QVERIFY(writer.WriteNow());
    QVERIFY(!QFile::exists(Path()));

    MeasuredRow(StdBlankList, 0, 100);
    MeasuredRow(StdList, 1, 200);
    SAMPLE_PARAMS* partial = MeasuredRow(UnkList, 2, 300);
    partial->Measured = 0;
    file.Head.SetFileName(QStringLiteral("/data/run.afd"));
    file.MarkUnsaved();
    QVERIFY(writer.WriteNow());
    QVERIFY(!file.Saved());

    DataFile back;
    QVERIFY(back.ReadDataFile(Path()));
    QCOMPARE(StdBlankList->Count(), 1);
    QCOMPARE(StdList->Count(), 1);
    QCOMPARE(UnkList->Count(), 2);
    QCOMPARE(UnkList->GetItems(1)->Reading[2][0], 302.0f);
    QCOMPARE(UnkList->GetItems(1)->DataList->GetItems(0)->Count(), 5);
    QCOMPARE(StdList->GetItems(0)->Reading[0][0], 200.0f);
    // The run's own file name travels in the copy.
    QFile raw(Path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll().contains("/data/run.afd"));
  }

  // Many changes in a row (a refit recomputing every sample) are one write,
  // made once the event loop turns; a stop before that writes nothing.
  void scheduledChangesWrittenWhenTheLoopTurns() {
    ProgramValuesGuard values;
    SampleListsFixture lists;
    DataFile file;
    {
      EmergencyFileWriter writer(file);
      writer.Start(Path());
      MeasuredRow(UnkList, 0, 10);
      for (int i = 0; i < 50; ++i) writer.Schedule();
      QVERIFY(!QFile::exists(Path()));
      QTRY_VERIFY(QFile::exists(Path()));
      // The lists emptied (a new measurement): the copy goes.
      UnkList->Clear();
      writer.Schedule();
      QTRY_VERIFY(!QFile::exists(Path()));
      // A writer that ends with a write pending leaves nothing behind.
      MeasuredRow(UnkList, 0, 10);
      writer.Schedule();
    }
    // The write was posted to the event loop: everything posted runs now.
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(Path()));
  }

  // A file this writer did not write (lost data the analyst neither restored
  // nor deleted, or never saw offered) is moved aside, never overwritten or
  // removed; restored data (Adopt) are simply replaced.
  void lostDataOfAnEarlierRunMovedAside() {
    ProgramValuesGuard values;
    SampleListsFixture lists;
    DataFile file;
    QStringList log;
    const QByteArray lost = "lost data of yesterday";
    for (bool adopted : {false, true}) {
      QDir(dir_.path()).removeRecursively();
      QDir().mkpath(dir_.path());
      QFile f(Path());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(lost);
      f.close();
      KeepEmergencyFileAtExit(!adopted);
      EmergencyFileWriter writer(file);
      writer.Log = [&log](const QString& line) { log << line; };
      writer.Start(Path());
      if (adopted) writer.Adopt();
      // Nothing measured: lost data stay where they are; restored data that
      // were emptied since go.
      UnkList->Clear();
      QVERIFY(writer.WriteNow());
      QCOMPARE(Contents(Path()), adopted ? QByteArray() : lost);

      MeasuredRow(UnkList, 0, 10);
      QVERIFY(writer.WriteNow());
      QVERIFY(Contents(Path()).startsWith("QELTO DATA FILE"));
      const QStringList aside =
          QDir(dir_.path()).entryList({QStringLiteral("QeltoTmp-*.tmp")}, QDir::Files);
      if (adopted) {
        QVERIFY(aside.isEmpty());
      } else {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(Contents(dir_.filePath(aside[0])), lost);
        QVERIFY(log.last().contains(aside[0]));
        // The path now holds this run's copy: an orderly exit deletes it.
        QVERIFY(!EmergencyFileKeptAtExit());
      }
      // Later copies replace this run's own.
      QVERIFY(writer.WriteNow());
      QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("QeltoTmp-*.tmp")}, QDir::Files).size(), adopted ? 0 : 1);
    }
  }

  // A write that fails (the disk full) is reported once per failure, keeps
  // the previous copy whole and throws nothing at the run.
  void failedWriteReportedAndHarmless() {
    ProgramValuesGuard values;
    SampleListsFixture lists;
    DataFile file;
    QStringList log;
    EmergencyFileWriter writer(file);
    writer.Log = [&log](const QString& line) { log << line; };
    writer.Start(Path());
    MeasuredRow(UnkList, 0, 10);
    QVERIFY(writer.WriteNow());
    const QByteArray before = Contents(Path());
    for (int i = 1; i < 200; ++i) MeasuredRow(UnkList, i, 10);

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = rlim_t(before.size() + 100);
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = writer.WriteNow();
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!written);
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].startsWith(QStringLiteral("Emergency copy \"") + Path() + QStringLiteral("\" not written")),
             qPrintable(log[0]));
    QCOMPARE(Contents(Path()), before);
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("QeltoTmp.tmp")});
    // Room again: the next stored reading writes it.
    QVERIFY(writer.WriteNow());
    QVERIFY(Contents(Path()).size() > before.size());
  }
};

QTEST_MAIN(tst_EmergencyFileWriter)
#include "tst_EmergencyFileWriter.moc"
