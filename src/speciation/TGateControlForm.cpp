/*
 * Drives the accessory's eight valves over the instrument link and records in the method which
 * states were confirmed. The button handlers build a set of wanted states or pick a preset, and
 * both ways end in SendValve, which waits for one reply before the next command goes out. A state
 * enters ValveStates only after its reply, and the preset lights are worked out from ValveStates
 * rather than from what was asked. While a sequence runs, ValveCommandLock keeps the command
 * buttons disabled. Valves and presets are numbered from 1, so array accesses subtract 1.
 */
#include "speciation/TGateControlForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <vector>

#include "core/Method.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "speciation/SaLink.h"

namespace {

// Must agree with the eight entries of ValveBoxes and of the arrays passed to SendAllValves, since
// the loops here index them up to this count.
constexpr int kValveCount = 8;
constexpr int kValveWaitSeconds = 3;
constexpr int kValvePauseMs = 10;

// The valves of each preset.
const std::vector<int>& PresetValves(int preset) {
  // Valve numbers, not array indexes. Valves 1 and 8 belong to all three presets, so switching one
  // preset off also closes valves the others need. The index is not checked here: preset must be 1
  // to 3.
  static const std::vector<int> kPresets[3] = {{1, 3, 4, 8}, {1, 2, 4, 5, 8}, {1, 7, 8}};
  return kPresets[preset - 1];
}

// True when ValveStates holds 1 for each valve of the preset; other valves are ignored. With 1, 3,
// 4 and 8 on, preset 1 gives true, while preset 3 gives false because valve 7 is off.
bool PresetAllOn(const Method& method, int preset) {
  for (int v : PresetValves(preset))
    if (method.ValveStates[v - 1] != 1) return false;
  return true;
}

// The indicator pictures: 0 off, 1 on.
QIcon IndicatorIcon(bool on) {
  QPixmap pixmap(14, 14);
  // A new QPixmap has undefined content, so it is cleared before the circle is drawn; otherwise
  // the corners could show stray pixels.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::darkGray);
  painter.setBrush(on ? QColor(0, 200, 0) : QColor(160, 160, 160));
  painter.drawEllipse(1, 1, 12, 12);
  return QIcon(pixmap);
}

// The dialog's commands are locked while a valve command waits: a second
// command would take the pending wait's reply.  Each keeps the state it had.
class ValveCommandLock {
 public:
  explicit ValveCommandLock(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
      // The state is read before the widget is disabled; the other way round it would always be
      // saved as disabled.
      saved_.push_back({w, w->isEnabled()});
      w->setEnabled(false);
    }
  }
  // Runs on every way out of the scope. A preset button that was already locked before the
  // sequence stays locked, because its saved state is put back rather than a plain "enabled".
  ~ValveCommandLock() {
    for (const auto& [w, enabled] : saved_) w->setEnabled(enabled);
  }
  ValveCommandLock(const ValveCommandLock&) = delete;
  ValveCommandLock& operator=(const ValveCommandLock&) = delete;

 private:
  // The pointers are borrowed: the widgets have to outlive the lock.
  std::vector<std::pair<QWidget*, bool>> saved_;
};

}  // namespace

TGateControlForm::TGateControlForm(Instrument& instrument, Method& method, QWidget* owner)
    : QDialog(owner), instrument_(instrument), method_(method) {
  setObjectName(QStringLiteral("GateControlForm"));
  setWindowTitle(QStringLiteral("Valve Control "));
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget;
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  CheckBox9 = new QCheckBox(QStringLiteral("Custom settings"));
  CheckBox9->setObjectName(QStringLiteral("CheckBox9"));
  pageLayout->addWidget(CheckBox9);
  RzGroupBox1 = new QGroupBox;
  RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
  auto* boxes = new QGridLayout(RzGroupBox1);
  for (int i = 0; i < kValveCount; ++i) {
    // Index i holds valve i + 1. Two boxes share a grid row, so valve 5 (i = 4) sits in row 2,
    // column 0.
    ValveBoxes[i] = new QCheckBox(QStringLiteral("No.%1").arg(i + 1));
    ValveBoxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    ValveBoxes[i]->setEnabled(false);
    boxes->addWidget(ValveBoxes[i], i / 2, i % 2);
  }
  RzGroupBox1->setEnabled(false);
  pageLayout->addWidget(RzGroupBox1);
  auto* sendButtons = new QHBoxLayout;
  TurnOnBtn = new QPushButton(QStringLiteral("Turn On"));
  TurnAllOn = new QPushButton(QStringLiteral("TurnAll On"));
  TurnAllOff = new QPushButton(QStringLiteral("TurnAll Off"));
  for (QPushButton* b : {TurnOnBtn, TurnAllOn, TurnAllOff}) sendButtons->addWidget(b);
  pageLayout->addLayout(sendButtons);
  tabs->addTab(page, QStringLiteral("Valve Select"));
  layout->addWidget(tabs);

  auto* presets = new QHBoxLayout;
  RzBitBtn1 = new QPushButton(QStringLiteral("Normal"));
  RzBitBtn2 = new QPushButton(QStringLiteral("Ultraviolet"));
  RzBitBtn3 = new QPushButton(QStringLiteral("Clean"));
  CloseBtn = new QPushButton(QStringLiteral("Close"));
  for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, CloseBtn}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, so pressing Enter could
    // send a valve command.
    b->setAutoDefault(false);
    presets->addWidget(b);
  }
  layout->addLayout(presets);
  for (QPushButton* b : {TurnOnBtn, TurnAllOn, TurnAllOff}) b->setAutoDefault(false);

  connect(CheckBox9, &QCheckBox::clicked, this, [this] { CheckBox9Click(); });
  connect(TurnOnBtn, &QPushButton::clicked, this, [this] { TurnOnBtnClick(); });
  connect(TurnAllOn, &QPushButton::clicked, this, [this] { TurnAllOnClick(); });
  connect(TurnAllOff, &QPushButton::clicked, this, [this] { TurnAllOffClick(); });
  connect(RzBitBtn1, &QPushButton::clicked, this, [this] { TogglePreset(1); });
  connect(RzBitBtn2, &QPushButton::clicked, this, [this] { TogglePreset(2); });
  connect(RzBitBtn3, &QPushButton::clicked, this, [this] { TogglePreset(3); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });

  // setChecked does not emit clicked, so loading the boxes sends nothing to the instrument.
  for (int i = 0; i < kValveCount; ++i) ValveBoxes[i]->setChecked(method_.ValveStates[i] == 1);
  // With only valves 1, 3, 4 and 8 on, preset 1 lights up and the loop below disables the buttons
  // of presets 2 and 3.
  for (int p = 1; p <= 3; ++p) SetIndicator(p, PresetAllOn(method_, p));
  for (int p = 1; p <= 3; ++p)
    if (indicatorOn_[p - 1]) LockOtherPresets(p);
}

QPushButton* TGateControlForm::PresetButton(int preset) const {
  QPushButton* const buttons[3] = {RzBitBtn1, RzBitBtn2, RzBitBtn3};
  return buttons[preset - 1];
}

// Flag and icon change together here, so PresetIndicatorOn matches what the button shows.
void TGateControlForm::SetIndicator(int preset, bool on) {
  indicatorOn_[preset - 1] = on;
  PresetButton(preset)->setIcon(IndicatorIcon(on));
}

// Only disables. Unlocking is left to TurnAllOffClick and TogglePreset.
void TGateControlForm::LockOtherPresets(int preset) {
  for (int p = 1; p <= 3; ++p)
    if (p != preset) PresetButton(p)->setEnabled(false);
}

// Changes only whether the boxes can be edited; their ticks reach the valves when Turn On is
// pressed.
void TGateControlForm::CheckBox9Click() {
  const bool on = CheckBox9->isChecked();
  RzGroupBox1->setEnabled(on);
  for (QCheckBox* box : ValveBoxes) box->setEnabled(on);
}

// Leaves ValveStates alone: the caller records the state after a true result.
bool TGateControlForm::SendValve(int valve, int state) {
  return instrument_.Link()
      .Exchange([valve, state](LinkCommands& c) { return c.Accessory().SetValve(valve, state); },
                {.seconds = kValveWaitSeconds})
      .Done();
}

void TGateControlForm::SendAllValves(const std::array<int32_t, 8>& wanted) {
  QString report;
  {
    // The inner block ends before the warning is shown, so the buttons have their earlier states
    // back by then.
    ValveCommandLock lock({CheckBox9, TurnOnBtn, TurnAllOn, TurnAllOff, RzBitBtn1, RzBitBtn2, RzBitBtn3, CloseBtn});
    for (int valve = 1; valve <= kValveCount; ++valve) {
      // A failure does not stop the sequence. If valve 3 does not confirm, its stored state stays,
      // a line is added to the report, and valves 4 to 8 are still sent.
      if (SendValve(valve, wanted[valve - 1]))
        method_.ValveStates[valve - 1] = wanted[valve - 1];
      else
        report += QStringLiteral("Failed to set the valve [%1]").arg(valve) + QLatin1Char('\n');
      Clock::Delay(kValvePauseMs);
    }
  }
  if (!report.isEmpty()) PresentMessage(report, QStringLiteral("Warning"), MB_OK);
}

void TGateControlForm::TurnOnBtnClick() {
  std::array<int32_t, 8> wanted{};
  // Unticked valves are sent 0, so this also closes valves. Ticks on 2 and 5 give 0,1,0,0,1,0,0,0.
  for (int i = 0; i < kValveCount; ++i) wanted[i] = ValveBoxes[i]->isChecked() ? 1 : 0;
  SendAllValves(wanted);
}

void TGateControlForm::TurnAllOnClick() {
  std::array<int32_t, 8> wanted{};
  wanted.fill(1);
  SendAllValves(wanted);
}

void TGateControlForm::TurnAllOffClick() {
  // The empty braces make an array of eight zeros.
  SendAllValves({});
  // The boxes and the presets as the instrument confirmed them (all off
  // when every valve answered).
  for (int i = 0; i < kValveCount; ++i) ValveBoxes[i]->setChecked(method_.ValveStates[i] == 1);
  // All buttons are enabled before the next loop locks any. In a single loop, enabling preset 2
  // would undo the lock that preset 1 had just set.
  for (int p = 1; p <= 3; ++p) {
    SetIndicator(p, PresetAllOn(method_, p));
    PresetButton(p)->setEnabled(true);
  }
  for (int p = 1; p <= 3; ++p)
    if (indicatorOn_[p - 1]) LockOtherPresets(p);
}

void TGateControlForm::TogglePreset(int preset) {
  // PresetValves and PresetButton index with preset - 1 unchecked, so other numbers stop here.
  if (preset < 1 || preset > 3) return;
  // Decided once, before sending, because ValveStates changes during the loop. A partly open
  // preset is completed: with only 1 and 3 on, preset 1 sends 1 to valves 1, 3, 4 and 8. Valves
  // outside the preset get no command.
  const bool on = !PresetAllOn(method_, preset);
  {
    // Must be released before the preset buttons are set below, or its destructor would overwrite
    // their new enabled states.
    ValveCommandLock lock({CheckBox9, TurnOnBtn, TurnAllOn, TurnAllOff, RzBitBtn1, RzBitBtn2, RzBitBtn3, CloseBtn});
    for (int v : PresetValves(preset)) {
      if (SendValve(v, on ? 1 : 0))
        method_.ValveStates[v - 1] = on ? 1 : 0;
      else
        ShowError(QStringLiteral("Setup valve %1 failed!").arg(v));
    }
  }
  // What the instrument confirmed: the indicator is on only when every
  // valve of the preset is.
  const bool nowOn = PresetAllOn(method_, preset);
  // If preset 1 is switched off and valve 4 does not confirm, valve 4 keeps its tick, but the
  // light goes out and the other presets are unlocked, since the preset is no longer complete.
  SetIndicator(preset, nowOn);
  for (int v : PresetValves(preset)) ValveBoxes[v - 1]->setChecked(method_.ValveStates[v - 1] == 1);
  for (int p = 1; p <= 3; ++p)
    if (p != preset) PresetButton(p)->setEnabled(!nowOn);
}

void TGateControlForm::CloseBtnClick() { accept(); }
