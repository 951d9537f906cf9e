// The valve control dialog against the simulator: the presets with their
// indicators and mutual locking, the states kept between openings, the
// all-valves commands with their one warning, and a failing valve.
#include <QCheckBox>
#include <QGroupBox>
#include <QPair>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "speciation/TGateControlForm.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/TSaParamForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr double kScale = 0.1;  // 3 s reply waits last 300 ms

using States = QList<int>;

States ValveStateList(const Method& method) {
  States out;
  for (int32_t s : method.ValveStates) out << s;
  return out;
}

}  // namespace

class tst_GateControl : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<SimInstrument> sim_;
  std::unique_ptr<ScriptedPresenter> presenter_;
  // Fresh per case, made before and freed after the case's Instrument.

  // (valve, state) of every valve frame (module 40, command 3) received.
  QList<QPair<int, int>> ValveFrames() {
    QList<QPair<int, int>> out;
    for (const QList<int>& f : sim_->AllFrames())
      if (f[0] == 40 && f[2] == 40 && f[3] == 3) out << qMakePair(f[4], f[5]);
    return out;
  }
  static QList<bool> Indicators(const TGateControlForm& f) {
    return {f.PresetIndicatorOn(1), f.PresetIndicatorOn(2), f.PresetIndicatorOn(3)};
  }
  static QList<bool> PresetsEnabled(const TGateControlForm& f) {
    return {f.RzBitBtn1->isEnabled(), f.RzBitBtn2->isEnabled(), f.RzBitBtn3->isEnabled()};
  }
  static QList<bool> Boxes(const TGateControlForm& f) {
    QList<bool> out;
    for (const QCheckBox* b : f.ValveBoxes) out << b->isChecked();
    return out;
  }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ScriptedPresenter>();
    sim_ = std::make_unique<SimInstrument>(kScale);
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() { sim_.reset(); }
  void init() {
    NewState();
    QVERIFY(sim_->Control("clear"));
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    presenter_->Clear();
    sim_->ClearFrames();
  }
  void cleanup() {
    sim_->Release();
    FreeState();
  }

  // The presets switch their valves, show their indicators and lock each
  // other; the states and indicators outlive the dialog.
  void presets() {
    {
      TGateControlForm form(sim_->Get(), *method_);
      QCOMPARE(form.windowTitle(), QStringLiteral("Valve Control "));
      QVERIFY(!form.RzGroupBox1->isEnabled());
      QVERIFY(!form.ValveBoxes[0]->isEnabled());
      form.RzBitBtn1->click();
      QCOMPARE(ValveStateList(*method_), (States{1, 0, 1, 1, 0, 0, 0, 1}));
      QCOMPARE(ValveFrames(), (QList<QPair<int, int>>{{1, 1}, {3, 1}, {4, 1}, {8, 1}}));
      QCOMPARE(Indicators(form), (QList<bool>{true, false, false}));
      QCOMPARE(PresetsEnabled(form), (QList<bool>{true, false, false}));
      QCOMPARE(Boxes(form), (QList<bool>{true, false, true, true, false, false, false, true}));

      sim_->ClearFrames();
      form.RzBitBtn1->click();
      QCOMPARE(ValveStateList(*method_), States(8, 0));
      QCOMPARE(ValveFrames(), (QList<QPair<int, int>>{{1, 0}, {3, 0}, {4, 0}, {8, 0}}));
      QCOMPARE(Indicators(form), (QList<bool>{false, false, false}));
      QCOMPARE(PresetsEnabled(form), (QList<bool>{true, true, true}));

      form.RzBitBtn3->click();
      QVERIFY(presenter_->Texts().isEmpty());
    }
    {
      TGateControlForm form(sim_->Get(), *method_);
      QCOMPARE(Indicators(form), (QList<bool>{false, false, true}));
      QCOMPARE(PresetsEnabled(form), (QList<bool>{false, false, true}));
      QCOMPARE(Boxes(form), (QList<bool>{true, false, false, false, false, false, true, true}));

      sim_->ClearFrames();
      form.TurnAllOn->click();
      QCOMPARE(ValveStateList(*method_), States(8, 1));
      QCOMPARE(ValveFrames().size(), 8);
      QCOMPARE(Boxes(form), (QList<bool>{true, false, false, false, false, false, true, true}));
    }
    {
      TGateControlForm form(sim_->Get(), *method_);
      QCOMPARE(Indicators(form), (QList<bool>{true, true, true}));
      QCOMPARE(PresetsEnabled(form), (QList<bool>{false, false, false}));
      form.TurnAllOff->click();
      QCOMPARE(ValveStateList(*method_), States(8, 0));
      QCOMPARE(Indicators(form), (QList<bool>{false, false, false}));
      QCOMPARE(PresetsEnabled(form), (QList<bool>{true, true, true}));
      QCOMPARE(Boxes(form), QList<bool>(8, false));
    }
  }

  // "Turn On" sends the boxes; the boxes change only with "Custom settings";
  // a failing valve gives one warning holding its line; the commands are
  // locked while a valve waits.
  void turnOnAndFailures() {
    TGateControlForm form(sim_->Get(), *method_);
    form.CheckBox9->click();
    QVERIFY(form.ValveBoxes[1]->isEnabled());
    form.ValveBoxes[1]->click();
    form.ValveBoxes[5]->click();
    QVERIFY(sim_->Control("silent 40/3:1"));  // the first valve does not answer
    bool lockedMeanwhile = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
      if (!form.TurnAllOn->isEnabled() && !form.RzBitBtn1->isEnabled() && !form.CloseBtn->isEnabled())
        lockedMeanwhile = true;
    });
    probe.start(1);
    form.TurnOnBtn->click();
    probe.stop();
    QVERIFY(lockedMeanwhile);
    QVERIFY(form.TurnAllOn->isEnabled());
    QVERIFY(form.RzBitBtn1->isEnabled());
    QCOMPARE(ValveStateList(*method_), (States{0, 1, 0, 0, 0, 1, 0, 0}));
    QCOMPARE(ValveFrames().size(), 8);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Failed to set the valve [1]\n")});
    QCOMPARE(presenter_->Messages().first().caption, QStringLiteral("Warning"));
    QCOMPARE(presenter_->Messages().first().style, unsigned(MB_OK));

    // Valve 3 silent during "Turn On": one box, one line.
    presenter_->Clear();
    QVERIFY(sim_->Control("silent 40/3.3:1"));
    form.TurnOnBtn->click();
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Failed to set the valve [3]\n")});
    form.CheckBox9->click();
    QVERIFY(!form.ValveBoxes[1]->isEnabled());
  }

  // A preset with two silent valves: one box for each, in sending order;
  // only the valve that answered counts as on.
  void presetFailures() {
    TGateControlForm form(sim_->Get(), *method_);
    QVERIFY(sim_->Control("silent 40/3.1:1"));
    QVERIFY(sim_->Control("silent 40/3.7:1"));
    form.RzBitBtn3->click();
    QCOMPARE(presenter_->Texts(),
             (QStringList{QStringLiteral("Setup valve 1 failed!"), QStringLiteral("Setup valve 7 failed!")}));
    QCOMPARE(ValveStateList(*method_), (States{0, 0, 0, 0, 0, 0, 0, 1}));
    QVERIFY(!form.PresetIndicatorOn(3));
    QCOMPARE(Boxes(form), (QList<bool>{false, false, false, false, false, false, false, true}));
  }

  // "TurnAll On" with no valve answering stores nothing: the dialog opened
  // again shows the valves as they were.
  void unansweredValvesAreNotStored() {
    {
      TGateControlForm form(sim_->Get(), *method_);
      QVERIFY(sim_->Control("silent 40/3"));
      form.TurnAllOn->click();
      QVERIFY(sim_->Control("clear"));
      QCOMPARE(presenter_->Texts().size(), 1);
      QCOMPARE(ValveStateList(*method_), States(8, 0));
    }
    TGateControlForm again(sim_->Get(), *method_);
    QCOMPARE(Boxes(again), QList<bool>(8, false));
    QCOMPARE(Indicators(again), (QList<bool>{false, false, false}));
  }

  // The "Valve" button of the speciation settings opens a fresh dialog.
  void valveButtonOpensTheDialog() {
    IMainWindowPanels panels;
    ISpeciationHost host;
    TSaParamForm settings(sim_->Get(), *method_, *measurement_, panels, host, nullptr);
    int opened = 0;
    SetModalRunner([&](QDialog& d) {
      if (qobject_cast<TGateControlForm*>(&d)) ++opened;
      return int(QDialog::Accepted);
    });
    settings.gateBtn->click();
    SetModalRunner({});
    QCOMPARE(opened, 1);
  }
};

QTEST_MAIN(tst_GateControl)
#include "tst_GateControl.moc"
