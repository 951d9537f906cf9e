// The diagnosis report of the self-diagnosis wizard: its text byte for byte
// (golden files), its rebuild on entering the page and its file.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1String>
#include <QStringLiteral>
#include <QTest>

#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <sys/resource.h>

#include "../support/FreshState.h"
#include "../support/ScriptedPresenter.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Constants.h"
#include "foundation/TextCodec.h"
#include "link/Instrument.h"
#include "SelfFormTestSeam.h"
#include "service/SelfCheckStatus.h"
#include "service/TSelfForm.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing golden file shows up as a
// failed comparison in the case that asked for it.
QByteArray Golden(const char* name) {
  QFile file(QStringLiteral(QELTO_REPORT_DATA "/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the golden file afresh when QELTO_UPDATE_GOLDEN is set.
void Refresh(const char* name, const QByteArray& bytes) {
  // The cases call this before they read the golden file. With the variable set, the comparison
  // therefore reads back the bytes just written and passes, and only the separate text checks
  // still judge the report. A variable set to an empty value counts as not set.
  if (qEnvironmentVariableIsEmpty("QELTO_UPDATE_GOLDEN")) return;
  QFile file(QStringLiteral(QELTO_REPORT_DATA "/") + QLatin1String(name));
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Every member the report reads, filled as after a run with every test.
void FillScripted(TSelfForm& form) {
  form.Record().ModelText = SelfCheckStatus::ModelTextOf(1702);
  form.Record().SerialText = QStringLiteral("30A1702-07-0009");
  form.Record().ProductionDateText = QStringLiteral("2021 year 03 month");
  form.Record().ProducerText = QStringLiteral("Veltrane instruments Ltd.");
  form.Record().MainBoardVersionText = QStringLiteral("KV10 V2.30");
  form.Record().GasSourceOk = true;
  form.Record().LampText = QStringLiteral("Channel A:As Channel B:Hg ");
  // Five links are good and the one at index 4 is bad, so the golden file covers both outcomes.
  for (int i = 0; i < 6; ++i) form.Record().LinkOk[i] = i != 4;
  const char* symbols[3] = {"As", "Hg", ""};
  for (int c = 0; c < 3; ++c) form.Record().ChannelRecords[c].ElementSymbol = QString::fromLatin1(symbols[c]);
  form.Record().ChannelRecords[0].LampNo = QStringLiteral("05-10-0040");
  form.Record().ChannelRecords[0].Life = 1500;
  form.Record().ChannelRecords[0].UsedTime = 120.5;
  form.Record().ChannelRecords[1].LampNo = QStringLiteral("05-11-0041");
  form.Record().ChannelRecords[1].Life = 800;
  form.Record().ChannelRecords[1].UsedTime = 3;
  form.Record().ChannelMode = 3;  // A and B
  SELF_TEST_RESULTS& r = form.Record().Results;
  for (SelfTestRun& run : r.Run) run = SelfTestRun::Completed;
  // Everything read, but what belongs to channel C, which has no lamp.
  auto& m = r.Measured;
  // These flags say that a value was read, and the Ok members further down hold the verdicts. Both
  // must be set, since a verdict alone does not tell the report that its value came.
  m.LampChange = m.HeatOff = m.HeatOn = m.Temp100 = m.Temp200 = m.FurnaceMotor = true;
  m.LightPath = m.Optics = m.Background[0] = m.Background[1] = true;
  m.Hv = m.DacAdc = m.MeasParams = m.Pressure = m.Liquid = m.StirSpeed = m.Settings = true;
  m.LampInfo[0] = m.LampInfo[1] = true;
  for (bool& read : m.Height) read = true;
  for (bool& read : m.Valve) read = true;
  for (bool& read : m.PowerSample) read = true;
  for (bool& read : m.HvStep) read = true;
  // The counts must match the entries filled below: 60 temperatures in each series and 30 power
  // samples.
  r.Temp100Count = r.Temp200Count = 60;
  r.PowerSampleCount = 30;
  for (int i = 0; i < 30; ++i) {
    // The first and fifth values grow with the sample: sample 0 has 5.00 and 400, sample 29 has
    // 5.29 and 429. A row printed twice or out of order therefore changes the report.
    const double v[6] = {5.0 + i * 0.01, 12.0, -11.98, 4.99, 400.0 + i, 12.05};
    std::copy(v, v + 6, r.PowerSamples[i]);
  }
  // Here arg() replaces both markers, so k = 0 gives "20.0,20.0" and k = 4 gives "60.0,60.0". The
  // inner loop ends at 2, which leaves the cells of channel C empty.
  for (int k = 0; k < 5; ++k)
    for (int c = 1; c <= 2; ++c) form.Record().LampCells[k][c - 1] = QStringLiteral("%1.0,%1.0").arg(20 + 10 * k);
  r.LampChangeOk = true;
  r.HeatOffOk = true;
  r.HeatOnOk = true;
  r.FurnaceMotorOk = true;
  for (int i = 0; i < 60; ++i) {
    // A ramp with a plateau: 30, 33, 36 and so on up to 99 at i = 23, then 100 from i = 24 to the
    // end.
    r.Temp100[i] = std::min(100, 30 + 3 * i);
    // Levels off at 198, just below the nominal 200: i = 19 gives 195, i = 20 would give 200 and
    // is held at 198.
    r.Temp200[i] = std::min(198, 100 + 5 * i);
  }
  r.Temp100Ok = true;
  r.Temp200Ok = true;
  r.LightPathOk = true;
  r.OpticsOk = true;
  r.BackgroundOk[0] = r.BackgroundOk[1] = true;
  const double hv[9] = {241, 250, 250, 262, 270, 281.5, 290, 300, 312};
  std::copy(hv, hv + 9, r.HvMeasured);
  r.HvOk = true;
  r.DacAdcOk = true;
  r.MeasParamsOk = true;
  // The steps of 1 and 2.25 are exact in a float, so the printed digits do not depend on rounding:
  // h = 0 gives 100.5 and 0, h = 8 gives 108.5 and 18.
  for (int h = 0; h < 9; ++h) r.FluorescenceByHeight[h] = DOUBLE_CHANNEL_DATA_STRUCT(100.5f + h, 2.25f * h, 0.0f);
  r.Pressure = 23.4;
  r.LiquidOk = true;
  r.StirSpeed = 1200;
  form.Record().ValveVerdicts[0] = QStringLiteral("Normal");
  form.Record().ValveVerdicts[1] = QStringLiteral("Bottle cap loose   ");
  // The trailing space belongs to the verdict. everythingFilled expects it before the line end, so
  // trimming it here breaks that check.
  form.Record().ValveVerdicts[2] = QStringLiteral("T3 port, syringe issue ");
  form.Record().ValveVerdicts[3] = QStringLiteral("Normal");
}

// Walks the wizard to its last page without running checks or tests.
void ToReportPage(TSelfForm& form) {
  // Both flags are set before the first click, so that Next finds the status check and the tests
  // already done. The loop ends only on the last page and relies on the clicks getting there.
  form.Record().StatusDone = true;
  form.Record().TestsDone = true;
  while (Widgets(form).PageCtrl->currentIndex() < TSelfForm::PageCount - 1) Widgets(form).btnNext->click();
}

}  // namespace

// Each case builds its own Instrument and wizard as locals over the state that init makes. They
// are destroyed when the case returns, before cleanup frees the state they refer to.
class tst_SelfCheckReport : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  void init() {
    // Assigning a new folder also deletes the one of the previous case, so no case sees files that
    // another one saved.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The program folder is set before DataFolder() is asked for, so that the data folder is made
    // for this case.
    SetProgramFolder(dir_->path());
    QDir().mkpath(DataFolder());
    NewState();
  }
  void cleanup() {
    FreeState();
  }

  void nothingTicked() {
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    TSelfForm form(instrument, *method_, *measurement_);
    ToReportPage(form);
    Refresh("report-nothing.txt", form.ReportBytes());
    QCOMPARE(form.ReportBytes(), Golden("report-nothing.txt"));
    // Ties the text on the page to the bytes that go to the file: encoding the one must give the
    // other.
    QCOMPARE(TextCodec::ToLocal8(form.ReportText()), form.ReportBytes());
    // Nothing ran: no verdict, no value that looks measured.
    QVERIFY(form.ReportText().contains(QStringLiteral("+Test 1 : not tested\r\n")));
    QVERIFY(form.ReportText().contains(QStringLiteral("+Exchange lamp function:  not tested\r\n")));
    QVERIFY(form.ReportText().contains(QStringLiteral("      29 : not tested\r\n")));
    // Both words need a check of their own. The search is case-sensitive, so "Abnormal" with its
    // small n does not contain "Normal".
    QVERIFY(!form.ReportText().contains(QStringLiteral("Abnormal")));
    QVERIFY(!form.ReportText().contains(QStringLiteral("Normal")));
    // The framed lines align: the report box has a fixed-pitch face.
    QVERIFY(QFontInfo(Widgets(form).mmo->font()).fixedPitch());
  }

  void everythingFilled() {
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    TSelfForm form(instrument, *method_, *measurement_);
    FillScripted(form);
    ToReportPage(form);
    Refresh("report-scripted.txt", form.ReportBytes());
    QCOMPARE(form.ReportBytes(), Golden("report-scripted.txt"));
    // Test 3's verdict is one line like the others; channel C, without a
    // lamp, has no verdict.
    QVERIFY(form.ReportText().contains(QStringLiteral("+Test 3 : T3 port, syringe issue \r\n+Test 4 : Normal\r\n")));
    QVERIFY(form.ReportText().contains(QStringLiteral("+Channel C initialization: --\r\n")));
    QVERIFY(form.ReportText().contains(QStringLiteral("      02 :  --\r\n")));
  }

  void rebuiltOnEnteringThePage() {
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    TSelfForm form(instrument, *method_, *measurement_);
    ToReportPage(form);
    QVERIFY(Widgets(form).mmo->toPlainText().contains(QStringLiteral("+Exchange lamp function:  not tested")));
    // Index 1 is the light source test. The line turns to "Normal" with all three set: the test
    // completed, its verdict good and its value read.
    form.Record().Results.Run[1] = SelfTestRun::Completed;
    form.Record().Results.LampChangeOk = true;
    form.Record().Results.Measured.LampChange = true;
    // Back and Next leave the last page and enter it again. A report built just once would still
    // show the old "not tested" line.
    Widgets(form).btnBack->click();
    Widgets(form).btnNext->click();
    QVERIFY(Widgets(form).mmo->toPlainText().contains(QStringLiteral("+Exchange lamp function:  Normal")));
  }

  void saveAsTxt() {
    ScriptedPresenter presenter;
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    TSelfForm form(instrument, *method_, *measurement_);
    form.show();
    // Set by hand so that the 0 expected after Finish is a real change.
    measurement_->KeepAlivePaused = 1;
    ToReportPage(form);
    // Queued before the click, because Finish asks for the file name while the click is handled.
    // The name ends in .log to show that the extension is replaced: diag.log becomes diag.txt.
    presenter.QueueSaveFile(QDir(DataFolder()).filePath(QStringLiteral("diag.log")));
    Widgets(form).btnFinish->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(int(measurement_->KeepAlivePaused.load()), 0);
    QFile saved(QDir(DataFolder()).filePath(QStringLiteral("diag.txt")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Opened without the Text flag, so the CR LF line ends are compared exactly as they were
    // written.
    QCOMPARE(saved.readAll(), form.ReportBytes());
    QVERIFY(!QFile::exists(QDir(DataFolder()).filePath(QStringLiteral("diag.log"))));
    const FileDialogRequest request = presenter.FileRequests().first();
    QCOMPARE(request.filter, QStringLiteral("*.txt"));
    QCOMPARE(QDir(request.directory).absolutePath(), QDir(DataFolder()).absolutePath());
  }

  void cancelKeepsThePage() {
    ScriptedPresenter presenter;
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    TSelfForm form(instrument, *method_, *measurement_);
    form.show();
    ToReportPage(form);
    // An empty name stands for a cancelled file dialog.
    presenter.QueueSaveFile(QString());
    Widgets(form).btnFinish->click();
    QVERIFY(form.isVisible());
    QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 4);
    // The pause lasts as long as the wizard is open, so a cancelled save must not end it.
    QCOMPARE(int(measurement_->KeepAlivePaused.load()), 1);
    QVERIFY(QDir(DataFolder()).entryList(QDir::Files).isEmpty());
    Widgets(form).btnQuit->click();  // disabled on the last page
    QVERIFY(form.isVisible());
  }

  // A report that cannot be written is reported; the wizard stays and an
  // existing file keeps its content.
  void writeFailureIsShown() {
    ScriptedPresenter presenter;
    const QString path = QDir(DataFolder()).filePath(QStringLiteral("diag.txt"));
    {
      // The inner block closes this file, so its ten bytes are on disk before the size limit is
      // lowered.
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old report");
    }
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    TSelfForm form(instrument, *method_, *measurement_);
    form.show();
    ToReportPage(form);
    presenter.QueueSaveFile(path);
    // A write past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the wizard can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without extra rights.
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    Widgets(form).btnFinish->click();
    // Restored before any check on the outcome, because a failed check returns at once and the
    // limit holds for the whole process, including the other cases.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    QVERIFY(form.isVisible());
    QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 4);
    QCOMPARE(int(measurement_->KeepAlivePaused.load()), 1);
    QCOMPARE(presenter.Messages().size(), 1);
    QCOMPARE(presenter.Messages().first().caption, QStringLiteral("Error"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old ten bytes fit under the limit, so this also catches a save that empties the file
    // first and then fails.
    QCOMPARE(old.readAll(), QByteArray("old report"));
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  // Fresh per case.
};

QTEST_MAIN(tst_SelfCheckReport)
#include "tst_SelfCheckReport.moc"
