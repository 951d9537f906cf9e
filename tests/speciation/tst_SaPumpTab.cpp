// The speciation settings' pump tab: the gradient grid's cell rule while
// typing, Add and Del, the pressure unit conversion, the pump count and the
// gradient switch.
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringLiteral>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/TSaParamForm.h"
#include "support/FreshState.h"
#include "support/ModalPresenter.h"

namespace {

GRADIENT_PARAMS StoredProgram() {
  GRADIENT_PARAMS p;
  p.RowCount = 3;
  const int times[3] = {5, 12, 20};
  for (int i = 0; i < 3; ++i) {
    p.Time[i] = times[i];
    p.PercentA[i] = 60.0f - 10 * i;
    p.PercentB[i] = 40.0f + 10 * i;
    p.Flow[i] = 1.0f + 0.5f * i;
    p.MaxPressure[i] = 3000 - 100 * i;
    p.CurveStyle[i] = 1 + i;
  }
  return p;
}

}  // namespace

class tst_SaPumpTab : public QObject, public PerCaseState {
  Q_OBJECT

  // Boxes run a real modal loop: the cell rule runs inside the editor's
  // own key handling.
  std::unique_ptr<ModalPresenter> presenter_;
  // Fresh per case, made before and freed after the case's Instrument.
  std::unique_ptr<Instrument> instrument_;  // fresh per case, not connected
  IMainWindowPanels panels_;
  ISpeciationHost host_;
  std::unique_ptr<TSaParamForm> form_;

  // Types `keys` into grid cell (column, row) through its editor, after
  // `start` was put there without typing.
  void Type(int column, int row, const QString& start, const QString& keys) {
    QTableWidget* grid = form_->GradTableGrid;
    grid->setCurrentCell(row - 1, column);
    grid->editItem(grid->item(row - 1, column));
    QLineEdit* editor = form_->GridEditor();
    QVERIFY(editor);
    editor->setText(start);
    QTest::keyClicks(editor, keys);
  }
  QStringList Row(int row) {
    QStringList out;
    for (int c = 1; c <= 6; ++c) out << form_->GridCell(c, row);
    return out;
  }
  void TwoPumpsWithGradient() {
    method_->PumpParams.PumpCount = 2;
    method_->PumpParams.UseGradTable = 1;
  }

 private slots:
  void initTestCase() { presenter_ = std::make_unique<ModalPresenter>(); }
  void init() {
    NewState();
    instrument_ = std::make_unique<Instrument>(*method_, *measurement_, *session_);
    presenter_->Clear();
  }
  void cleanup() {
    form_.reset();
    instrument_.reset();
    FreeState();
  }

  // Typing into an A% or B% cell: the other share follows, values beyond
  // 0..100 are cut without touching it, a text that is no integer is
  // refused with its text kept; other columns are left alone.
  void cellRule() {
    TwoPumpsWithGradient();
    method_->GradientParams = StoredProgram();
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    form_->show();
    struct Case {
      const char* name;
      int column;
      QString start, keys;
      QString a, b;  // expected A% and B% of row 1
      QStringList messages;
    };
    const Case cases[] = {
        {"30 in A%", 2, QString(), QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("70"), {}},
        {"25 in B%", 3, QString(), QStringLiteral("25"), QStringLiteral("75"), QStringLiteral("25"), {}},
        {"130 in A%", 2, QStringLiteral("13"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("40"), {}},
        {"-5 in A%", 2, QStringLiteral("-"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("40"), {}},
        {"2.5 in B%", 3, QStringLiteral("2."), QStringLiteral("5"), QStringLiteral("60"), QStringLiteral("2.5"),
         {QStringLiteral("Invalid entry!")}},
        {"2.5 in flow", 4, QStringLiteral("2."), QStringLiteral("5"), QStringLiteral("60"), QStringLiteral("40"), {}},
    };
    for (const Case& c : cases) {
      form_->LoadGradientTable(method_->GradientParams);
      presenter_->Clear();
      Type(c.column, 1, c.start, c.keys);
      form_->GradTableGrid->setCurrentCell(1, 1);  // commits the editor
      QCoreApplication::processEvents();          // the refusal's box
      QVERIFY2(form_->GridCell(2, 1) == c.a, c.name);
      QVERIFY2(form_->GridCell(3, 1) == c.b, c.name);
      QVERIFY2(presenter_->Texts() == c.messages, c.name);
    }
  }

  // Typing "2." into an A% cell of the shown dialog, key by key into the
  // focused editor: the refusal comes once the key has been handled, its
  // box runs a modal loop (which takes the focus and closes the editor)
  // and the dialog goes on working after the answer.
  void invalidEntryTypedIntoFocusedCell() {
    TwoPumpsWithGradient();
    method_->GradientParams = StoredProgram();
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    form_->PageControl->setCurrentWidget(form_->PumpTab);
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QTableWidget* grid = form_->GradTableGrid;
    grid->setFocus();
    grid->setCurrentCell(0, 2);
    grid->editItem(grid->item(0, 2));
    QPointer<QLineEdit> editor = form_->GridEditor();
    QVERIFY(editor);
    editor->selectAll();
    editor->setFocus();
    QTRY_VERIFY(editor && editor->hasFocus());
    const int boxes = presenter_->BoxesRun();
    for (const char key : {'2', '.'}) {
      QVERIFY(editor);
      QTest::keyClick(editor, key);
    }
    QTRY_COMPARE(presenter_->BoxesRun(), boxes + 1);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Invalid entry!")});
    QCOMPARE(form_->GridCell(2, 1), QStringLiteral("2."));
    // B% followed the "2" typed before the point.
    QCOMPARE(form_->GridCell(3, 1), QStringLiteral("98"));
    // The grid still edits.
    presenter_->Clear();
    grid->setCurrentCell(0, 3);
    grid->editItem(grid->item(0, 3));
    QVERIFY(form_->GridEditor());
    form_->GridEditor()->selectAll();
    QTest::keyClicks(form_->GridEditor(), QStringLiteral("30"));
    QCOMPARE(form_->GridCell(2, 1), QStringLiteral("70"));
    QCOMPARE(presenter_->Texts(), QStringList());
  }

  // Add with ten data rows and Del with one do nothing; Add after Del
  // restores the stored row at that position.
  void addAndDelete() {
    TwoPumpsWithGradient();
    method_->GradientParams = StoredProgram();
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    QCOMPARE(form_->GridRowCount(), 4);
    QCOMPARE(Row(2), (QStringList{"12", "50", "50", "1.5", "2900", "2"}));

    form_->SetGridCell(1, 3, QStringLiteral("99"));
    form_->DelBtn->click();
    QCOMPARE(form_->GridRowCount(), 3);
    form_->AddBtn->click();
    QCOMPARE(form_->GridRowCount(), 4);
    QCOMPARE(Row(3), (QStringList{"20", "40", "60", "2", "2800", "3"}));
    QCOMPARE(form_->GridCell(0, 3), QStringLiteral("3"));
    // Beyond the stored rows: the stored (zero) values of the position.
    form_->AddBtn->click();
    QCOMPARE(Row(4), (QStringList{"0", "0", "0", "0", "0", "0"}));

    while (form_->GridRowCount() < 11) form_->AddBtn->click();
    form_->AddBtn->click();
    QCOMPARE(form_->GridRowCount(), 11);
    while (form_->GridRowCount() > 2) form_->DelBtn->click();
    form_->DelBtn->click();
    QCOMPARE(form_->GridRowCount(), 2);
    QCOMPARE(Row(1), (QStringList{"5", "60", "40", "1", "3000", "1"}));
  }

  // psi to mpa and back on the limits and, with the gradient on, the rows'
  // upper pressures; a click on the selected unit converts nothing.
  void pressureUnit() {
    TwoPumpsWithGradient();
    method_->GradientParams = StoredProgram();
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    QVERIFY(form_->PsiBtn->isChecked());
    form_->PsiBtn->click();
    QCOMPARE(form_->MaxPressureEdit->text(), QStringLiteral("3000"));
    form_->MpaBtn->click();
    QCOMPARE(form_->MaxPressureEdit->text(), QStringLiteral("21"));
    QCOMPARE(form_->MinPressureEdit->text(), QStringLiteral("2"));
    QCOMPARE(form_->GridCell(5, 1), QStringLiteral("21"));
    QCOMPARE(form_->GridCell(5, 2), QStringLiteral("20"));
    form_->MpaBtn->click();
    QCOMPARE(form_->MaxPressureEdit->text(), QStringLiteral("21"));
    form_->PsiBtn->click();
    QCOMPARE(form_->MaxPressureEdit->text(), QStringLiteral("3045"));
    QCOMPARE(form_->MinPressureEdit->text(), QStringLiteral("290"));
    QCOMPARE(form_->GridCell(5, 1), QStringLiteral("3045"));
    QVERIFY(presenter_->Texts().isEmpty());
    // The stored limits change only when the dialog is applied.
    QCOMPARE(method_->PumpParams.MaxPressure, 3000);

    // A field that holds no integer stops the conversion there.
    form_->MinPressureEdit->setText(QStringLiteral("x"));
    form_->MpaBtn->click();
    QCOMPARE(form_->MaxPressureEdit->text(), QStringLiteral("21"));
    QCOMPARE(form_->GridCell(5, 1), QStringLiteral("3045"));
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("'x' is not a valid integer value")});
  }

  // A stored unit of mpa is loaded as it stands.
  void storedUnitLoadedAsItIs() {
    method_->PumpParams.PressureUnit = QStringLiteral("mpa");
    method_->PumpParams.MaxPressure = 21;
    method_->PumpParams.MinPressure = 2;
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    QVERIFY(form_->MpaBtn->isChecked());
    QCOMPARE(form_->MaxPressureEdit->text(), QStringLiteral("21"));
    QCOMPARE(form_->MinPressureEdit->text(), QStringLiteral("2"));
  }

  // The pump count and the gradient switch act at once; one pump disables
  // the gradient controls whatever the switch says.
  void pumpCountAndGradientSwitch() {
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    QWidget* gradient[] = {form_->GradTableGrid, form_->AddBtn, form_->DelBtn, form_->btnStyle};
    QVERIFY(form_->OnePumpBtn->isChecked());
    QVERIFY(!form_->UseGradTableBox->isEnabled());
    for (QWidget* w : gradient) QVERIFY(!w->isEnabled());

    method_->GradientParams = StoredProgram();
    form_->TwoPumpBtn->click();
    QCOMPARE(method_->PumpParams.PumpCount, uint8_t(2));
    QVERIFY(form_->UseGradTableBox->isEnabled());
    for (QWidget* w : gradient) QVERIFY(!w->isEnabled());
    form_->UseGradTableBox->click();
    QCOMPARE(method_->PumpParams.UseGradTable, uint8_t(1));
    for (QWidget* w : gradient) QVERIFY(w->isEnabled());
    QCOMPARE(form_->GridRowCount(), 4);

    form_->OnePumpBtn->click();
    QCOMPARE(method_->PumpParams.PumpCount, uint8_t(1));
    QCOMPARE(method_->PumpParams.UseGradTable, uint8_t(1));
    QVERIFY(!form_->UseGradTableBox->isEnabled());
    for (QWidget* w : gradient) QVERIFY(!w->isEnabled());

    QVERIFY(!form_->FlushGroup->isEnabled());
    form_->ChangeFlushPumpParamBox->click();
    QVERIFY(form_->FlushGroup->isEnabled());
  }

  // Every grid caption fits its column in the face in use.
  void gridCaptionsFit() {
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    QTableWidget* grid = form_->GradTableGrid;
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QString caption = grid->horizontalHeaderItem(c)->text();
      QVERIFY2(grid->columnWidth(c) > metrics.horizontalAdvance(caption), qPrintable(caption));
    }
  }

  // The pump tab is disabled while a measurement runs.
  void pumpTabWhileMeasuring() {
    measurement_->Measuring = 1;
    form_ = std::make_unique<TSaParamForm>(*instrument_, *method_, *measurement_, panels_, host_, nullptr);
    QVERIFY(!form_->PumpTab->isEnabled());
    measurement_->Measuring = 0;
  }
};

QTEST_MAIN(tst_SaPumpTab)
#include "tst_SaPumpTab.moc"
