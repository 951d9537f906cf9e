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
#include "core/WorkstationLifecycle.h"
#include "core/Measurement.h"
#include "core/Method.h"

namespace {

SAMPLE_PARAMS* AddRow(TSampleList& list, int key, bool measured = true) {
  SAMPLE_PARAMS s;
  s.SeqNo = key;
  s.Measured = measured ? 1 : 0;
  return list.GetItems(list.Add(s));
}

SAMPLE_PARAMS* MeasuredRow(TSampleList& list, int key, float reading) {
  SAMPLE_PARAMS* s = AddRow(list, key);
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
  }

  // Nothing measured: no file.  A stored reading (a row not yet complete
  // counts as well): a data file that reads back to the same rows, and the
  // saved flag of the current file stays as it was.
  void copyReadsBackRowForRow() {
    Method method;
    Measurement measurement;
    DataFile file(method, measurement);
    EmergencyFileWriter writer(measurement, file);
    writer.Start(Path());
    AddRow(measurement.UnkList, 0, false);
    QVERIFY(writer.WriteNow());
    QVERIFY(!QFile::exists(Path()));

    MeasuredRow(measurement.StdBlankList, 0, 100);
    MeasuredRow(measurement.StdList, 1, 200);
    SAMPLE_PARAMS* partial = MeasuredRow(measurement.UnkList, 2, 300);
    partial->Measured = 0;
    file.Head.SetFileName(QStringLiteral("/data/run.afd"));
    file.MarkUnsaved();
    QVERIFY(writer.WriteNow());
    QVERIFY(!file.Saved());

    DataFile back(method, measurement);
    QVERIFY(back.ReadDataFile(Path()));
    QCOMPARE(measurement.StdBlankList.Count(), 1);
    QCOMPARE(measurement.StdList.Count(), 1);
    QCOMPARE(measurement.UnkList.Count(), 2);
    QCOMPARE(measurement.UnkList.GetItems(1)->Reading[2][0], 302.0f);
    QCOMPARE(measurement.UnkList.GetItems(1)->DataList->GetItems(0)->Count(), 5);
    QCOMPARE(measurement.StdList.GetItems(0)->Reading[0][0], 200.0f);
    // The run's own file name travels in the copy.
    QFile raw(Path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll().contains("/data/run.afd"));
  }

  // Many changes in a row (a refit recomputing every sample) are one write,
  // made once the event loop turns; a stop before that writes nothing.
  void scheduledChangesWrittenWhenTheLoopTurns() {
    Method method;
    Measurement measurement;
    DataFile file(method, measurement);
    {
      EmergencyFileWriter writer(measurement, file);
      writer.Start(Path());
      MeasuredRow(measurement.UnkList, 0, 10);
      for (int i = 0; i < 50; ++i) writer.Schedule();
      QVERIFY(!QFile::exists(Path()));
      QTRY_VERIFY(QFile::exists(Path()));
      // The lists emptied (a new measurement): the copy goes.
      measurement.UnkList.Clear();
      writer.Schedule();
      QTRY_VERIFY(!QFile::exists(Path()));
      // A writer that ends with a write pending leaves nothing behind.
      MeasuredRow(measurement.UnkList, 0, 10);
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
    Method method;
    Measurement measurement;
    DataFile file(method, measurement);
    QStringList log;
    const QByteArray lost = "lost data of yesterday";
    for (bool adopted : {false, true}) {
      QDir(dir_.path()).removeRecursively();
      QDir().mkpath(dir_.path());
      QFile f(Path());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(lost);
      f.close();
      measurement.KeepEmergencyFileAtExit = !adopted;
      EmergencyFileWriter writer(measurement, file);
      writer.Log = [&log](const QString& line) { log << line; };
      writer.Start(Path());
      if (adopted) writer.Adopt();
      // Nothing measured: lost data stay where they are; restored data that
      // were emptied since go.
      measurement.UnkList.Clear();
      QVERIFY(writer.WriteNow());
      QCOMPARE(Contents(Path()), adopted ? QByteArray() : lost);

      MeasuredRow(measurement.UnkList, 0, 10);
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
        QVERIFY(!measurement.KeepEmergencyFileAtExit.load());
      }
      // Later copies replace this run's own.
      QVERIFY(writer.WriteNow());
      QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("QeltoTmp-*.tmp")}, QDir::Files).size(), adopted ? 0 : 1);
    }
  }

  // A write that fails (the disk full) is reported once per failure, keeps
  // the previous copy whole and throws nothing at the run.
  void failedWriteReportedAndHarmless() {
    Method method;
    Measurement measurement;
    DataFile file(method, measurement);
    QStringList log;
    EmergencyFileWriter writer(measurement, file);
    writer.Log = [&log](const QString& line) { log << line; };
    // The mark's changes: the failure's line, then an empty one once a copy
    // is written again.
    QStringList marks;
    writer.FailureChanged = [&marks](const QString& failure) { marks << failure; };
    writer.Start(Path());
    MeasuredRow(measurement.UnkList, 0, 10);
    QVERIFY(writer.WriteNow());
    QVERIFY(marks.isEmpty());
    const QByteArray before = Contents(Path());
    for (int i = 1; i < 200; ++i) MeasuredRow(measurement.UnkList, i, 10);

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
    QCOMPARE(marks, log);
    QVERIFY(writer.Failing());
    // Room again: the next stored reading writes it.
    QVERIFY(writer.WriteNow());
    QVERIFY(Contents(Path()).size() > before.size());
    QCOMPARE(marks, (QStringList{log[0], QString()}));
    QVERIFY(writer.WriteNow());
    QCOMPARE(marks.size(), 2);
  }
};

QTEST_MAIN(tst_EmergencyFileWriter)
#include "tst_EmergencyFileWriter.moc"
