// The setup page's sample table in the main window: a tray chosen for a
// sample rack opens the sample-entry dialog, and the samples it adds show
// in the setup page's table and in the sample page's result table.
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringLiteral>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "measure/SampleGridModel.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "stationwidgets/TSampleInfoForm.h"
#include "setup/SampleTableModel.h"
#include "setup/TSetupForm.h"
#include "shell/FileCommands.h"
#include "shell/MainForm.h"
#include "shell/MainFormFixture.h"
#include "shell/PageCommands.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

// Drives the real main window through one path: choosing a tray on the setup page opens the
// sample-entry dialog, a scripted runner fills it in, and the new samples must reach the
// measurement's unknown list. Both tables are then checked against that list, first the setup
// page's and then the sample page's. The order matters, because the runner has to be installed
// before the tray is chosen.
class tst_SetupSampleTable : public QObject {
  Q_OBJECT

 private slots:
  // Runs after the test even when a failed check returns early; the runner captures the test's
  // local list by reference, so it must not outlive it.
  void cleanup() { SetModalRunner({}); }

  void samplesAddedOnTheSetupPageShowOnTheSamplePage() {
    ScriptedPresenter presenter;
    MainFormFixture f;
    f.Window().resize(1300, 900);
    // isVisible() is true only when the parent windows are shown too, so the page checks below
    // need the window on screen.
    f.Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Window()));
    TPageCommands* commands = Parts(f.Window()).PageCommands;
    commands->SelectPage(PageSetup);
    QVERIFY(Parts(f.Window()).SetupForm && Parts(f.Window()).SetupForm->isVisible());
    Parts(f.Window()).SetupForm->PageControl->setCurrentIndex(TSetupForm::UnkSampleTab);
    QVERIFY(Parts(f.Window()).SetupForm->SamplesTab().SampleGrid->isVisible());

    QStringList dialogs;
    // Any dialog other than the entry dialog is rejected, but its name is still recorded, so an
    // unexpected one fails the comparison of names below.
    SetModalRunner([&](QDialog& d) {
      dialogs << d.objectName();
      auto* entry = dynamic_cast<TSampleInfoForm*>(&d);
      if (!entry) return int(QDialog::Rejected);
      entry->SampleNumberEdit->setValue(3);
      entry->NameEdit->setText(QStringLiteral("River"));
      entry->Button1Click();
      return entry->result();
    });
    QComboBox* rack = Parts(f.Window()).SetupForm->SamplesTab().ComboBox1;
    const int tenTubes = rack->findText(QStringLiteral("10 Tubes"));
    rack->setCurrentIndex(tenTubes);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is raised by
    // hand.
    emit rack->activated(tenTubes);
    QCOMPARE(dialogs, QStringList{"SampleInfoForm"});

    QCOMPARE(f.GetMeasurement().UnkList.Count(), 3);
    QCOMPARE(f.GetMeasurement().UnkList.GetItems(0)->GetName(), QStringLiteral("River1"));
    QCOMPARE(f.GetMeasurement().UnkList.GetItems(2)->Area, uint16_t(1));
    // The standards' rack 1 keeps its tray.
    QCOMPARE(int(f.GetMeasurement().UnkList.GetItems(2)->Disk),
             Parts(f.Window()).SetupForm->StandardsTab().StdComboBox1->currentIndex() > 0
                 ? Parts(f.Window()).SetupForm->StandardsTab().StdComboBox1->currentIndex()
                 : tenTubes);
    const SampleTableModel* table = Parts(f.Window()).SetupForm->SamplesTab().SampleModel;
    // Row 0 is not a sample: 1 + 3 samples gives 4 rows, and River3 is in row 3.
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->data(table->index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("River3"));
    QCOMPARE(table->data(table->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("1"));

    commands->SelectPage(PageSample);
    QVERIFY(Parts(f.Window()).SampleForm->isVisible());
    SampleGridView* grid = Parts(f.Window()).SampleForm->SampleFrame()->Grid;
    QTRY_COMPARE(grid->model()->rowCount(),
                 1 + f.GetMeasurement().StdBlankList.Count() + f.GetMeasurement().StdList.Count() +
                     f.GetMeasurement().UnkBlankList.Count() + f.GetMeasurement().UnkList.Count());
    const int lastRow = grid->model()->rowCount() - 1;
    // The unknowns come last in the grid, so its last row must hold the third sample, the very
    // record in the list.
    QCOMPARE(grid->Model()->RecordAtRow(lastRow), f.GetMeasurement().UnkList.GetItems(2));
    QVERIFY(!grid->model()->data(grid->model()->index(lastRow, 0)).toString().isEmpty());
  }
};

QTEST_MAIN(tst_SetupSampleTable)
#include "tst_SetupSampleTable.moc"
