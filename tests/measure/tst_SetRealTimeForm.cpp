// "Real time settings": typed scan times and the interval checked on Apply,
// the values taken only when both pass, Cancel changing nothing.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringLiteral>
#include <QTest>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/TSetRealTimeForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"

// Drives the dialog through its own edits and buttons, with no event loop running. Qt Test calls
// init() before every test function and every data row, so a value stored by one row cannot leak
// into the next. The tests load the edits with ShowSettings, change them, click or step, then
// check the widgets, the dialog result or method_.
class tst_SetRealTimeForm : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  void init() {
    NewState();
    // No row types 1800, so a refused scan time that was stored anyway would show up.
    method_->ScanTime = 1800;
    method_->ScanInterval = 30;
  }
  void cleanup() {
    FreeState();
  }

  // An empty message marks a row that Apply accepts; apply() derives the expected result and
  // interval from it.
  void apply_data() {
    QTest::addColumn<QString>("scanTime");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("storedTime");
    QTest::newRow("0") << "0" << 30 << "Scanning time error, please input again!" << 1800;
    QTest::newRow("4000") << "4000" << 30 << "Scanning time error, please input again!" << 1800;
    QTest::newRow("abc") << "abc" << 30 << "Input error, please input again!" << 1800;
    // Below the interval: a scan without a row period.
    QTest::newRow("1") << "1" << 30 << "Scanning time error, please input again!" << 1800;
    // 60 is a permitted interval, yet it must not be stored alone: after the refusal method_ still
    // holds 1800 and 30.
    QTest::newRow("59 at 60") << "59" << 60 << "Scanning time error, please input again!" << 1800;
    QTest::newRow("3600") << "3600" << 30 << "" << 3600;
    // Equality passes: the scan time may be as short as one interval.
    QTest::newRow("60 at 60") << "60" << 60 << "" << 60;
  }
  void apply() {
    QFETCH(QString, scanTime);
    QFETCH(int, interval);
    QFETCH(QString, message);
    QFETCH(int, storedTime);
    ScriptedPresenter presenter;
    TSetRealTimeForm form(*method_);
    form.ShowSettings(method_->ScanTime, method_->ScanInterval);
    form.ScanTimeEdit->setText(scanTime);
    form.ScanIntervalEdit->setValue(interval);
    form.ApplyBtn->click();
    QCOMPARE(presenter.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // 0 is also QDialog::Rejected, so a refused row shows only that the dialog was not accepted.
    QCOMPARE(form.result(), message.isEmpty() ? int(QDialog::Accepted) : 0);
    QCOMPARE(method_->ScanTime, storedTime);
    QCOMPARE(method_->ScanInterval, message.isEmpty() ? interval : 30);
    QVERIFY(form.ApplyBtn->isEnabled());
  }

  void intervalOnlyThirtyOrSixty() {
    TSetRealTimeForm form(*method_);
    form.ShowSettings(600, 30);
    QCOMPARE(form.ScanTimeEdit->text(), QStringLiteral("600"));
    form.ScanIntervalEdit->stepUp();
    QCOMPARE(form.ScanIntervalEdit->value(), 60);
    // Already at the top value, so this step must neither pass 60 nor wrap to 30.
    form.ScanIntervalEdit->stepUp();
    QCOMPARE(form.ScanIntervalEdit->value(), 60);
    form.ScanIntervalEdit->stepDown();
    QCOMPARE(form.ScanIntervalEdit->value(), 30);
    // The spin box keeps its line edit as a child; read-only, it leaves no way to type a value
    // such as 45.
    QVERIFY(form.ScanIntervalEdit->findChild<QLineEdit*>()->isReadOnly());
  }

  void cancelChangesNothing() {
    ScriptedPresenter presenter;
    TSetRealTimeForm form(*method_);
    form.ShowSettings(method_->ScanTime, method_->ScanInterval);
    // Both edits now differ from method_, so a Cancel that stored either would fail below.
    form.ScanTimeEdit->setText(QStringLiteral("300"));
    form.ScanIntervalEdit->setValue(60);
    form.CancelBtn->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(method_->ScanTime, 1800);
    QCOMPARE(method_->ScanInterval, 30);
    QVERIFY(presenter.Texts().isEmpty());
  }
};

QTEST_MAIN(tst_SetRealTimeForm)
#include "tst_SetRealTimeForm.moc"
