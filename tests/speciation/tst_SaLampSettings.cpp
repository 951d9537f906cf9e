// The speciation settings' channel rows against the simulator: the
// lamp-state bars and the frames they send, the lamp information of a
// channel, the colour panels and the pump stop.
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <memory>

#include "foundation/Clock.h"
#include "core/Session.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/IMainWindowPanels.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/TSaParamForm.h"
#include "support/FreshState.h"
#include "support/ModalPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"
#include "stationwidgets/TZNLampInfoForm.h"

namespace {

constexpr double kLampSettingsScale = 0.1;  // 3 s reply waits last 300 ms: room for a loaded machine
constexpr int kMercury = 8;
const QString kLampError = QStringLiteral("Sending lamp current error!");

// Records the lamp panels the dialog shows or hides.
class RecordingPanels : public IMainWindowPanels {
 public:
  void SetLampPanelVisible(int channel, bool visible) override { shown[channel] = visible ? 1 : 0; }
  void RefreshChannelColors() override { ++colorRefreshes; }
  int shown[3] = {-1, -1, -1};
  int colorRefreshes = 0;
};

// Counts the sample page's Tile commands the dialog asks for.
class TileCountingHost : public ISpeciationHost {
 public:
  void TileSampleWindows() override { ++tiles; }
  int tiles = 0;
};

}  // namespace

class tst_SaLampSettings : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<SimInstrument> sim_;
  std::unique_ptr<ModalPresenter> presenter_;  // boxes run a real modal loop
  // Fresh per case, made before and freed after the case's Instrument.
  RecordingPanels panels_;
  std::unique_ptr<TSaParamForm> form_;
  std::function<int(QDialog&)> modal_;
  TileCountingHost host_;
  int& tiles_ = host_.tiles;

  // Data bytes 0..5 of the lamp-current frames (command 2).
  QList<QList<int>> LampFrames() {
    QList<QList<int>> out;
    for (const QList<int>& f : sim_->Frames(2)) out << f.mid(3, 6);
    return out;
  }
  void MakeForm(int mode) {
    sim_->Status().DetectedChannelMode = mode;
    form_ = std::make_unique<TSaParamForm>(sim_->Get(), *method_, *measurement_, panels_, host_, nullptr);
  }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ModalPresenter>();
    sim_ = std::make_unique<SimInstrument>(kLampSettingsScale);
    QVERIFY(sim_->StartForCases());
    SetModalRunner([this](QDialog& d) { return modal_ ? modal_(d) : int(QDialog::Rejected); });
  }
  void cleanupTestCase() {
    SetModalRunner({});
    form_.reset();
    sim_.reset();
  }
  void init() {
    NewState();
    QVERIFY(sim_->Control("clear"));
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    for (uint16_t& s : measurement_->LampStates) s = LampInUse;
    panels_ = RecordingPanels();
    modal_ = {};
    tiles_ = 0;
    presenter_->Clear();
    sim_->ClearFrames();
  }
  void cleanup() {
    form_.reset();
    sim_->Release();
    FreeState();
  }

  // The rows shown for each detected channel mode; a mercury channel's aux
  // current is disabled at creation; creating the dialog sends nothing.
  void channelRows() {
    struct Row {
      int mode;
      bool a, b, c;
    };
    const Row rows[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true},
                        {3, true, true, false},  {4, true, false, true},  {5, false, true, true},
                        {6, true, true, true},   {9, true, true, true}};
    method_->ChannelParams.Element[0] = 2;
    method_->ChannelParams.Element[1] = kMercury;
    method_->ChannelParams.Element[2] = 3;
    for (const Row& row : rows) {
      MakeForm(row.mode);
      const QByteArray name = QByteArray("mode ") + QByteArray::number(row.mode);
      const bool shown[3] = {row.a, row.b, row.c};
      QWidget* parts[3][5] = {
          {form_->AChannelLabel, form_->FirstElementBar, form_->ALampBtn, form_->A_LCEdit, form_->A_ALCEdit},
          {form_->BChannelLabel, form_->SecondElementBar, form_->BLampBtn, form_->B_LCEdit, form_->B_BLCEdit},
          {form_->CChannelLabel, form_->ThirdElementBar, form_->CLampBtn, form_->C_LCEdit, form_->C_CLCEdit}};
      for (int c = 0; c < 3; ++c)
        for (QWidget* w : parts[c]) QVERIFY2(w->isHidden() == !shown[c], name.constData());
      QCOMPARE(form_->B_BLCEdit->isEnabled(), !row.b);
      QCOMPARE(form_->B_BLCLabel->isEnabled(), !row.b);
      QVERIFY(form_->A_ALCEdit->isEnabled());
    }
    QCOMPARE(form_->FirstElementLabel->text(), QStringLiteral("As"));
    QCOMPARE(form_->SecondElementLabel->text(), QStringLiteral("Hg"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Param Setting"));
    // The currents and high voltage the lamps run with.
    QCOMPARE(form_->A_LCEdit->text(), QString::number(method_->LampParams.MainCurrent[0]));
    QCOMPARE(form_->HVEdit->text(), QString::number(method_->LampParams.HV));
    QCOMPARE(form_->AtomHeightEdit->text(), QStringLiteral("0.0"));
    QVERIFY(!form_->AtomHeightEdit->isEnabled());
    QVERIFY(sim_->AllFrames().isEmpty());
  }

  // A bar sends the stored currents at once: a stopped channel 0 and 0 with
  // its fields disabled and its lamp panel hidden, mercury 40 and 0 with its
  // aux field enabled, a hidden row 0 and 0.
  void barsSendStoredCurrents() {
    method_->LampParams.MainCurrent[0] = 41, method_->LampParams.MainCurrent[1] = 42, method_->LampParams.MainCurrent[2] = 43;
    method_->LampParams.AuxCurrent[0] = 11, method_->LampParams.AuxCurrent[1] = 12, method_->LampParams.AuxCurrent[2] = 13;
    method_->ChannelParams.Element[2] = kMercury;
    MakeForm(6);
    form_->A_LCEdit->setText(QStringLiteral("77"));
    QVERIFY(!form_->C_CLCEdit->isEnabled());

    form_->SecondElementBar->setValue(LampStopped);
    QCOMPARE(measurement_->LampStates[1], uint16_t(LampStopped));
    QCOMPARE(LampFrames(), (QList<QList<int>>{{41, 11, 0, 0, 40, 0}}));
    QVERIFY(!form_->B_LCEdit->isEnabled());
    QVERIFY(!form_->B_BLCEdit->isEnabled());
    QVERIFY(!form_->B_LCLabel->isEnabled());
    QCOMPARE(panels_.shown[1], 0);
    QCOMPARE(panels_.shown[0], 1);
    QVERIFY(form_->C_CLCEdit->isEnabled());
    QVERIFY(form_->C_CLCLabel->isEnabled());
    QCOMPARE(tiles_, 1);
    QVERIFY(presenter_->Texts().isEmpty());

    // Preheat lights the lamp like Use.
    sim_->ClearFrames();
    form_->SecondElementBar->setValue(LampPreheating);
    QCOMPARE(LampFrames(), (QList<QList<int>>{{41, 11, 42, 12, 40, 0}}));
    QVERIFY(form_->B_LCEdit->isEnabled());

    // Row C hidden (mode A+B): 0 and 0 for C whatever its state.
    form_.reset();
    MakeForm(3);
    sim_->ClearFrames();
    form_->FirstElementBar->setValue(LampPreheating);
    QCOMPARE(LampFrames(), (QList<QList<int>>{{41, 11, 42, 12, 0, 0}}));
  }

  // A missing reply: the same frame again 1 s after the 3 s wait; a second
  // one shows the lamp error.  The bars and Info buttons are disabled
  // while the command waits.
  void retryAndError() {
    MakeForm(6);
    QVERIFY(sim_->Control("silent 2:1"));
    FrameClock clock(sim_->Sim(), 2);
    bool barsEnabledDuringWait = true;
    bool infoEnabledDuringWait = true;
    QTimer probe;
    probe.setSingleShot(true);
    connect(&probe, &QTimer::timeout, this, [&] {
      barsEnabledDuringWait = form_->FirstElementBar->isEnabled() || form_->SecondElementBar->isEnabled();
      infoEnabledDuringWait = form_->ALampBtn->isEnabled();
    });
    probe.start(sim_->Real(1000));
    form_->ThirdElementBar->setValue(LampStopped);
    QCOMPARE(LampFrames().size(), 2);
    QCOMPARE(LampFrames()[0], LampFrames()[1]);
    const QList<int64_t> ticks = clock.Ticks();
    QCOMPARE(ticks.size(), 2);
    // About 4 s apart in the simulator's time; the two clocks scale real time
    // separately and drift apart under load, so only "well after the 3 s
    // wait" is asserted.
    QVERIFY2(ticks[1] - ticks[0] >= 3500, QByteArray::number(qint64(ticks[1] - ticks[0])).constData());
    QVERIFY(presenter_->Texts().isEmpty());
    QVERIFY(!barsEnabledDuringWait);
    QVERIFY(!infoEnabledDuringWait);
    QVERIFY(form_->FirstElementBar->isEnabled());
    QVERIFY(form_->ALampBtn->isEnabled());

    sim_->ClearFrames();
    QVERIFY(sim_->Control("silent 2:2"));
    form_->ThirdElementBar->setValue(LampInUse);
    QCOMPARE(LampFrames().size(), 2);
    QCOMPARE(presenter_->Texts(), QStringList{kLampError});
    QCOMPARE(measurement_->LampStates[2], uint16_t(LampInUse));
  }

  // Info reads the seven items of the channel; a failed item 9 or 10 shows
  // its own text; the lamp dialog opens anyway, with the Info buttons
  // disabled meanwhile.
  void lampInformation() {
    MakeForm(6);
    QPushButton* buttons[3] = {form_->ALampBtn, form_->BLampBtn, form_->CLampBtn};
    for (int channel = 1; channel <= 3; ++channel) {
      presenter_->Clear();
      sim_->ClearFrames();
      QVERIFY(sim_->Control(QStringLiteral("silent 34.%1.9:1").arg(channel)));
      QVERIFY(sim_->Control(QStringLiteral("silent 34.%1.10:1").arg(channel)));
      int shownIndex = -1;
      bool infoEnabled = true;
      modal_ = [&](QDialog& d) {
        if (auto* info = qobject_cast<TZNLampInfoForm*>(&d)) {
          shownIndex = info->Channel();
          infoEnabled = form_->ALampBtn->isEnabled() || form_->BLampBtn->isEnabled() || form_->CLampBtn->isEnabled();
        }
        return int(QDialog::Accepted);
      };
      buttons[channel - 1]->click();
      QList<int> items;
      for (const QList<int>& f : sim_->Frames(34)) {
        QCOMPARE(f[3], channel);
        items << f[4];
      }
      QCOMPARE(items, (QList<int>{0, 5, 8, 9, 10, 12, 14}));
      QCOMPARE(presenter_->Texts(),
               (QStringList{QStringLiteral("The recommended auxiliary cathode current searching failed!"),
                            QStringLiteral("The recommended negative high voltage searching failed!")}));
      QCOMPARE(shownIndex, channel - 1);
      QVERIFY(!infoEnabled);
      QVERIFY(buttons[channel - 1]->isEnabled());
    }
  }

  // The colour dialog: cancelled changes nothing; confirmed stores the
  // colour (blue-green-red) and refreshes the windows.
  void channelColors() {
    method_->SystemParams.Color[1] = 0x0000FF;
    MakeForm(6);
    QColor preset;
    modal_ = [&](QDialog& d) {
      auto* dialog = qobject_cast<QColorDialog*>(&d);
      if (!dialog) return int(QDialog::Rejected);
      preset = dialog->currentColor();
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      return int(QDialog::Rejected);
    };
    form_->ColorPanelClick(1);
    QCOMPARE(preset, QColor(Qt::red));
    QCOMPARE(method_->SystemParams.Color[1], 0x0000FF);
    QCOMPARE(panels_.colorRefreshes, 0);

    modal_ = [](QDialog& d) {
      auto* dialog = qobject_cast<QColorDialog*>(&d);
      if (!dialog) return int(QDialog::Rejected);
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      return int(QDialog::Accepted);
    };
    QTest::mouseClick(form_->SecondColorPanel, Qt::LeftButton);
    QCOMPARE(method_->SystemParams.Color[1], 0x563412);
    QCOMPARE(panels_.colorRefreshes, 1);
    QCOMPARE(form_->SecondColorPanel->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
  }

  // "Stop Pump" writes the pump stop and waits for nothing.
  void stopPump() {
    MakeForm(6);
    form_->StopBtn->click();
    const QList<QList<int>> frames = sim_->AllFrames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].mid(0, 4), (QList<int>{40, 0xFF, 90, 11}));
  }
};

QTEST_MAIN(tst_SaLampSettings)
#include "tst_SaLampSettings.moc"
