// The "Continue to measure?" prompt: its countdown, the continuation by
// itself, and the close box that stops the run after the standards.
#include <QLabel>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <optional>
#include <QTimer>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/SampleRows.h"
#include "link/Instrument.h"
#include "measure/MeasurementRun.h"
#include "measure/TAutoSelectForm.h"
#include "measure/TSampleForm.h"
#include "widgets/ModalDialogs.h"
#include "support/FreshState.h"

class tst_AutoSelectForm : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  FakeSamplePageHost host_;

 private slots:
  void init() {
    NewState();
  }
  void cleanup() {
    FreeState();
  }
  void countdownContinues() {
    // The second argument is the length of a tick. Sixty ticks of 5 ms take about 0.3 s, while the
    // label still counts in seconds.
    TAutoSelectForm form(nullptr, 5);
    QCOMPARE(form.windowTitle(), QStringLiteral("Operation Selection"));
    QCOMPARE(form.lasttime->text(), QStringLiteral("60 s"));
    QStringList shown;
    // Slots run in the order they were connected. This one comes after the form's own, so it reads
    // the label already counted down, and the first text is 59 s.
    connect(form.tmr, &QTimer::timeout, &form, [&] { shown << form.lasttime->text(); });
    form.show();
    QTRY_COMPARE_WITH_TIMEOUT(form.result(), int(QDialog::Accepted), 20000);
    QCOMPARE(shown.size(), 59);
    QCOMPARE(shown.first(), QStringLiteral("59 s"));
    QCOMPARE(shown.last(), QStringLiteral(" 1 s"));
    QVERIFY(!form.tmr->isActive());
    QVERIFY(form.isHidden());
  }

  void stopButton() {
    // With a tick this long the countdown cannot end the prompt before the click does.
    TAutoSelectForm form(nullptr, 100000);
    form.show();
    form.btnNo->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
  }

  // The page's run: after the last standard the prompt opens; closing it by
  // its close box halts the run.
  void closeBoxHaltsRun() {
    AddSampleRow(measurement_->StdBlankList, 0);
    // Both rows count as measured by default, so no standard is left to measure.
    SAMPLE_PARAMS* last = AddSampleRow(measurement_->StdList, 1);
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.AutoSelectTickMs = 100000;
    int prompts = 0;
    SetModalRunner([&](QDialog& dialog) {
      if (!qobject_cast<TAutoSelectForm*>(&dialog)) return int(QDialog::Rejected);
      ++prompts;
      // The close is queued so that it arrives inside the event loop of exec, once the prompt is
      // really open.
      QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
      return dialog.exec();
    });
    method_->MeasureParams.IsAutoRepeat = 1;
    const bool more = page.Run().AdvanceSequence(1, last);
    // Removed before the checks: a failing check leaves the slot at once, and the runner would
    // then keep a reference to the dead counter.
    SetModalRunner({});
    QCOMPARE(prompts, 1);
    QVERIFY(!more);
    QVERIFY(measurement_->Run.StopRequest);
    // The standards count as done even though the run is halted.
    QVERIFY(measurement_->Run.StandardsDone);
  }
};

QTEST_MAIN(tst_AutoSelectForm)
#include "tst_AutoSelectForm.moc"
