// "Loading Method" of the setup page over the real method file, and the
// main window's "OpenMethod" command that runs the same routine.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QPushButton>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "report/ResultTableView.h"
#include "report/TKVReportForm.h"
#include "core/IMainWindowPanels.h"
#include "core/ISetupPageHost.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "shell/MainForm.h"
#include "shell/MainSetupHost.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "shell/MainFormFixture.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"

namespace {

class LoadingHost : public IMethodFileHost {
 public:
  bool newMeasurementAnswer = true;
  QStringList calls;
  QStringList captions;
  bool NewMeasurement() override {
    calls << "NewMeasurement";
    return newMeasurementAnswer;
  }
  void UpdateCaption(const QString& fileName) override { captions << fileName; }
  void RefreshAfterMethodLoad() override { calls << "Refresh"; }
};

SAMPLE_PARAMS Placed(int area, int disk) {
  SAMPLE_PARAMS s;
  s.Area = static_cast<uint16_t>(area);
  s.Disk = static_cast<uint16_t>(disk);
  return s;
}

}  // namespace

class tst_LoadingMethod : public QObject, public PerCaseState {
  Q_OBJECT

  // Fresh per case.

  QTemporaryDir dir_;
  ScriptedPresenter* presenter_ = nullptr;

  // A method file written by the method-file code, with high voltage `hv`.
  QString WriteMethod(Method& method, Measurement& measurement, Session& session, const QString& name, int hv) {
    const int before = method.LampParams.HV;
    method.LampParams.HV = hv;
    MethodFile file(method, measurement, session);
    FILE_HEAD head;
    head.SetFileName(dir_.filePath(name));
    const bool ok = file.WriteMethodFile(head);
    method.LampParams.HV = before;
    return ok ? dir_.filePath(name) : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
  }
  void init() {
    presenter_ = new ScriptedPresenter;
    NewState();
  }
  void cleanup() {
    FreeState();
    delete presenter_;
    presenter_ = nullptr;
  }

  void racksFromTheMethod() {
    const QString path = WriteMethod(*method_, *measurement_, *session_, "racks.met", 350);
    QVERIFY(!path.isEmpty());
    LoadingHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);
    TMainSetupHost setupHost(file, host);
    Instrument instrument(*method_, *measurement_, *session_);
    IMainWindowPanels panels;
    TSetupForm page(instrument, *method_, *measurement_, *session_, panels, &setupHost);
    // The standards in memory become the method's concentration rows: the
    // first names rack 2 on tray type 3.
    measurement_->StdList.Add(Placed(2, 3));
    measurement_->StdList.Add(Placed(1, 1));
    // Rack 1: first sample on tray 2 (a later one on 4); rack 3 on 4; a
    // sample on rack 2 does not count, the standards set it (it sits on
    // their tray, so the standards' rack handler finds no conflict).
    measurement_->UnkList.Add(Placed(1, 2));
    measurement_->UnkList.Add(Placed(2, 3));
    measurement_->UnkList.Add(Placed(1, 4));
    measurement_->UnkList.Add(Placed(3, 4));

    presenter_->QueueOpenFile(path);
    page.LoadMeasureBtnClick(page.LoadMeasureBtn);

    QCOMPARE(host.calls, (QStringList{"NewMeasurement", "Refresh"}));
    QCOMPARE(file.MethodFileName, path);
    QCOMPARE(host.captions, QStringList{path});
    QVERIFY(presenter_->Messages().isEmpty());
    // The lamp controls show the method's lamps.
    QCOMPARE(method_->LampParams.HV, 350);
    QCOMPARE(page.InstrumentSettingsTab().HVEdit->text(), QStringLiteral("350"));
    // Rack 2 of both lists on the first standard's tray; racks 1 and 3 of
    // the samples from their first samples.
    QCOMPARE(measurement_->ConcList.Count(), 2);
    QCOMPARE(page.StandardsTab().StdComboBox2->currentIndex(), 3);
    QCOMPARE(page.SamplesTab().ComboBox2->currentIndex(), 3);
    QCOMPARE(page.SamplesTab().ComboBox1->currentIndex(), 2);
    QCOMPARE(page.SamplesTab().ComboBox3->currentIndex(), 4);
    // The standards use one rack at a time.
    QCOMPARE(page.StandardsTab().StdComboBox1->currentIndex(), 0);
    QCOMPARE(page.StandardsTab().StdComboBox3->currentIndex(), 0);
    for (int i = 0; i < measurement_->ConcList.Count(); ++i) {
      QCOMPARE(measurement_->ConcList.GetItems(i)->Area, uint16_t(2));
      QCOMPARE(measurement_->ConcList.GetItems(i)->Disk, uint16_t(3));
    }

    // The dialog: existing method files in the data folder.
    const FileDialogRequest request = presenter_->FileRequests().first();
    QCOMPARE(request.filter, QStringLiteral("Corvane method file (*.met)"));
    QVERIFY(request.directory.endsWith(QStringLiteral("/Data/")));
  }

  void cancelDamagedAndKeptResults_data() {
    QTest::addColumn<QString>("file");         // "" = Cancel in the dialog
    QTest::addColumn<bool>("newAnswer");       // New measurement's result
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("cancel") << QString() << true << QStringList{} << QStringList{};
    QTest::newRow("damaged file") << QStringLiteral("damaged.met") << true << QStringList{"NewMeasurement"}
                                  << QStringList{MessageText(43)};
    // The user kept unsaved results at New measurement: no method is loaded
    // over them.
    QTest::newRow("results kept") << QStringLiteral("good.met") << false << QStringList{"NewMeasurement"}
                                  << QStringList{};
  }
  void cancelDamagedAndKeptResults() {
    QFETCH(QString, file);
    QFETCH(bool, newAnswer);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);
    WriteMethod(*method_, *measurement_, *session_, "good.met", 390);
    QFile damaged(dir_.filePath("damaged.met"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("Qelto METHOD FILE but nothing that follows is a method");
    damaged.close();

    LoadingHost host;
    host.newMeasurementAnswer = newAnswer;
    MethodFile method(*method_, *measurement_, *session_, &host);
    method.MethodFileName = QStringLiteral("/before.met");
    TMainSetupHost setupHost(method, host);
    Instrument instrument(*method_, *measurement_, *session_);
    IMainWindowPanels panels;
    TSetupForm page(instrument, *method_, *measurement_, *session_, panels, &setupHost);
    presenter_->QueueOpenFile(file.isEmpty() ? QString() : dir_.filePath(file));
    page.LoadMeasureBtnClick(nullptr);

    QCOMPARE(host.calls, calls);
    QCOMPARE(presenter_->Texts(), messages);
    QVERIFY(host.captions.isEmpty());
    QCOMPARE(method_->LampParams.HV, LAMP_PARAMS().HV);
    QCOMPARE(page.InstrumentSettingsTab().HVEdit->text(), QStringLiteral("280"));
    if (file != QStringLiteral("damaged.met")) QCOMPARE(method.MethodFileName, QStringLiteral("/before.met"));
  }

  // The main window's "OpenMethod" runs "Loading Method".
  void openMethodCommand() {
    // The window's fixture makes its own state.
    FreeState();
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    QVERIFY(Parts(window).SetupForm);
    const QString path =
        WriteMethod(fixture.GetMethod(), fixture.GetMeasurement(), fixture.GetSession(), "menu.met", 330);
    const int hvBefore = fixture.GetMethod().LampParams.HV;
    // The sample page keeps its unsaved results: nothing is loaded.
    PageServices& services = window.PageCommandServices();
    const auto previous = services.NewMeasurement;
    services.NewMeasurement = [] { return false; };
    presenter_->QueueOpenFile(path);
    window.MenuItem("OpenMethodItem")->trigger();
    QCOMPARE(fixture.GetMethod().LampParams.HV, hvBefore);
    QVERIFY(!window.windowTitle().contains(QStringLiteral("menu.met")));
    services.NewMeasurement = previous;

    presenter_->QueueOpenFile(path);
    window.MenuItem("OpenMethodItem")->trigger();
    QCOMPARE(fixture.GetMethod().LampParams.HV, 330);
    QCOMPARE(Parts(window).SetupForm->InstrumentSettingsTab().HVEdit->text(), QStringLiteral("330"));
    QVERIFY(window.windowTitle().endsWith(QStringLiteral(" - menu.met")));
    QCOMPARE(window.Method().MethodFileName, path);
    QVERIFY(presenter_->Messages().isEmpty());

    // The setup page's channel controls adjust the result table.
    fixture.GetMethod().ChannelParams.ChannelConfig = 6;
    Parts(window).SetupForm->ShowChannelControls();
    QCOMPARE(Parts(fixture.Window()).KVReportForm->ResultListGrid->model()->columnCount(), 11);
    fixture.GetMethod().ChannelParams.ChannelConfig = 0;
    Parts(window).SetupForm->ShowChannelControls();
    QCOMPARE(Parts(fixture.Window()).KVReportForm->ResultListGrid->model()->columnCount(), 5);
  }
};

QTEST_MAIN(tst_LoadingMethod)
#include "tst_LoadingMethod.moc"
