// The setup page's tables during a measurement run against the instrument
// simulator: every command that inserts, deletes or reorders rows of the
// sample or standards table refuses while the run measures, also after a
// failure the run handled and went on from (the sample intake's end that
// never came), and the tool bar stays off until the run has returned.
// Built with ASan: a row freed under the running procedure shows here.
#include <QComboBox>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QPushButton>
#include <QStringLiteral>
#include <QTableView>
#include <QTest>
#include <functional>

#include "foundation/MessageTable.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/ProcedureFixture.h"
#include "setup/SampleTableModel.h"
#include "setup/StdGridModel.h"
#include "core/IMainWindowPanels.h"
#include "setup/TSetupForm.h"

namespace {

struct Command {
  const char* name;
  std::function<void(TSetupForm&)> run;
};

void SelectSample(TSetupForm& page, int row) {
  page.SamplesTab().SampleModel->Repaint();
  const QModelIndex cell = page.SamplesTab().SampleModel->index(row, 1);
  page.SamplesTab().SampleGrid->setCurrentIndex(cell);
  page.SamplesTab().SampleGrid->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
  page.SamplesTab().ChangeUnkPopupMenuPopup();
}

void SelectStandard(TSetupForm& page, int row) {
  const QModelIndex cell = page.StandardsTab().StdModel->index(row, 4);
  page.StandardsTab().StdGrid->setCurrentIndex(cell);
  page.StandardsTab().StdGrid->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
  page.StandardsTab().ChangeStdPopupMenuPopup();
}

void ChooseRack(QComboBox* list, int index) {
  list->setCurrentIndex(index);
  emit list->activated(index);
}

// Every row-changing command of the page, as the user reaches it.
QList<Command> RowCommands() {
  return {
      {"Instert sample", [](TSetupForm& p) { SelectSample(p, 2); p.SamplesTab().InsertItem->trigger(); }},
      {"Delate sample", [](TSetupForm& p) { SelectSample(p, 2); p.SamplesTab().DeleteItem->trigger(); }},
      {"Delete key", [](TSetupForm& p) { SelectSample(p, 2); QTest::keyClick(p.SamplesTab().SampleGrid, Qt::Key_Delete); }},
      {"Delete all", [](TSetupForm& p) { SelectSample(p, 1); p.SamplesTab().ClearItem->trigger(); }},
      {"sample rack emptied", [](TSetupForm& p) { ChooseRack(p.SamplesTab().ComboBox2, 0); }},
      {"sample rack filled", [](TSetupForm& p) { ChooseRack(p.SamplesTab().ComboBox3, 1); }},
      {"sample blanks", [](TSetupForm& p) { p.SamplesTab().SetBlankButton->click(); }},
      {"Add standard sample", [](TSetupForm& p) { SelectStandard(p, 3); p.StandardsTab().AddStdMenuItem->trigger(); }},
      {"Instert standard sample", [](TSetupForm& p) { SelectStandard(p, 3); p.StandardsTab().InsertStdMenuItem->trigger(); }},
      {"Delete standard sample", [](TSetupForm& p) { SelectStandard(p, 3); p.StandardsTab().DeleteStdMenuItem->trigger(); }},
      {"Delete all standards", [](TSetupForm& p) { SelectStandard(p, 3); p.StandardsTab().ClearStdMenuItem->trigger(); }},
      {"Default conc", [](TSetupForm& p) { SelectStandard(p, 3); p.StandardsTab().DefaultMenuItem->trigger(); }},
      {"standards rack", [](TSetupForm& p) { ChooseRack(p.StandardsTab().StdComboBox2, 2); }},
  };
}

// What the tables hold: the rows by address, the racks shown.
struct Tables {
  QList<const void*> rows;
  QList<int> racks;
  bool operator==(const Tables&) const = default;
};

Tables Snapshot(const Measurement& measurement, const TSetupForm& page) {
  Tables t;
  for (const TSampleList* list :
       {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList})
    for (int i = 0; i < list->Count(); ++i) t.rows << list->GetItems(i);
  for (int i = 0; i < measurement.ConcList.Count(); ++i) t.rows << measurement.ConcList.GetItems(i);
  for (QComboBox* box : {page.SamplesTab().ComboBox1, page.SamplesTab().ComboBox2, page.SamplesTab().ComboBox3, page.StandardsTab().StdComboBox1, page.StandardsTab().StdComboBox2,
                         page.StandardsTab().StdComboBox3})
    t.racks << box->currentIndex();
  return t;
}

}  // namespace

class tst_RunLocksTables : public QObject {
  Q_OBJECT
 private slots:
  void rowCommandsRefusedDuringTheRun_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("afterFailure");
    QTest::newRow("during the intake") << QStringLiteral("sample") << false;
    QTest::newRow("after a handled failure") << QStringLiteral("push") << true;
  }

  void rowCommandsRefusedDuringTheRun() {
    QFETCH(QString, step);
    QFETCH(bool, afterFailure);
    ProcedureFixture f(afterFailure ? ProcedureFixture::kLostReply : ProcedureFixture::ProgramClockAt{});
    QVERIFY(f.Start());
    IMainWindowPanels panels;
    TSetupForm page(f.sim.Get(), f.method, f.measurement, f.session, panels);
    // Three standards, three samples on rack 2; the first sample is measured
    // now.
    for (int i = 0; i < 3; ++i) {
      CONC_PARAMS c;
      c.Area = 1;
      c.Disk = 1;
      c.Cup = uint16_t(i);
      c.Conc[0] = float(i);
      f.measurement.ConcList.Add(c);
    }
    for (int i = 0; i < 3; ++i) f.AddRow(f.measurement.StdList, i, {1, 1, i + 1}, {float(i), 0, 0});
    for (int i = 0; i < 3; ++i) f.AddRow(f.measurement.UnkList, 3 + i, {2, 1, 5 + i});
    page.SamplesTab().ComboBox2->setCurrentIndex(1);
    f.measurement.CurrentSampleNo = 3;
    SAMPLE_PARAMS* measured = f.measurement.UnkList.GetItems(0);
    if (afterFailure) QVERIFY(f.sim.Control(QStringLiteral("silent 117:1")));

    QList<bool> toolBar;
    f.host.enableToolBar = [&](bool on) { toolBar << on; };
    QStringList notRefused;
    bool tried = false;
    QStringList shownBefore;
    f.page->Procedure().OnStopCheck = [&](const char* now) {
      if (tried || QString::fromLatin1(now) != step) return;
      tried = true;
      shownBefore = f.presenter.Texts();
      QCOMPARE(toolBar, QList<bool>{false});
      for (const Command& c : RowCommands()) {
        const Tables before = Snapshot(f.measurement, page);
        f.presenter.Clear();
        c.run(page);
        const bool refused = Snapshot(f.measurement, page) == before &&
                             f.presenter.Texts() == QStringList{TSampleForm::MeasurementActiveText()};
        if (!refused) notRefused << QString::fromLatin1(c.name);
      }
      // A new measurement (New, Open, Loading Method) empties no list either.
      const Tables before = Snapshot(f.measurement, page);
      if (f.page->NewMeasurement() || !(Snapshot(f.measurement, page) == before))
        notRefused << QStringLiteral("new measurement");
      f.presenter.Clear();
    };
    f.page->Procedure().MeasureSample(ListSample);
    f.host.enableToolBar = {};

    QVERIFY(tried);
    QVERIFY2(notRefused.isEmpty(), qPrintable(notRefused.join(QStringLiteral(", "))));
    // The run went on with its row and ended normally; the tool bar came
    // back only then.
    QCOMPARE(f.measurement.UnkList.Count(), 3);
    QCOMPARE(bool(measured->Measured), !afterFailure);
    QCOMPARE(shownBefore.contains(MessageText(125)), afterFailure);
    QCOMPARE(toolBar, (QList<bool>{false, true}));
    // Once it has ended, the commands work again.
    SelectSample(page, 3);
    page.SamplesTab().DeleteItem->trigger();
    QCOMPARE(f.measurement.UnkList.Count(), 2);
  }
};

QTEST_MAIN(tst_RunLocksTables)
#include "tst_RunLocksTables.moc"
