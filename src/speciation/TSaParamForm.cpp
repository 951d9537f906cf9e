// The speciation settings dialog: building the two tabs, loading them from
// the method, and the channel layout.
#include "speciation/TSaParamForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "link/Instrument.h"
#include "speciation/TGateControlForm.h"
#include "widgets/ModalDialogs.h"


namespace {

// The dialog's size in the Latin face.
constexpr int kDesignWidth = 750;
// Width and height are lower limits: FitRowsToFace enlarges the dialog when its layout needs more
// room.
constexpr int kDesignHeight = 546;
// The filament brightness the hidden field takes.
constexpr int kMinBrightness = 50;
// Both limits are inclusive. LoadValuesInForce leaves the field's text as it was when the method's
// brightness lies outside them, so 40 is not shown but 50 is.
constexpr int kMaxBrightness = 250;

// The hint is only a tooltip; no validator is attached, so the field accepts text outside the
// stated range. The name matters beyond lookup: FieldTexts skips line edits without one and uses
// it to tell fields apart. The edit has no parent until a layout takes it.
QLineEdit* SaNumberEdit(const QString& hint, const QString& text, const char* name) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setToolTip(hint);
  return edit;
}

QLabel* SaLabel(const QString& text, const char* name = nullptr) {
  auto* label = new QLabel(text);
  if (name) label->setObjectName(QString::fromLatin1(name));
  return label;
}

// An index outside ElementSymbols, such as -1, gives an empty string, so a channel without a valid
// element shows a blank label.
QString SaElementSymbol(const Method& method, int channel) {
  const int index = method.ChannelParams.Element[channel];
  return index >= 0 && index < int(ElementSymbols.size()) ? QString::fromLatin1(ElementSymbols[index]) : QString();
}

}  // namespace

// Builds the widgets first, then loads them, because the loading methods write straight through
// the member pointers that the tab builders fill. The instrument, method, measurement, panels and
// host are held by reference and must outlive the dialog.
TSaParamForm::TSaParamForm(Instrument& instrument, Method& method, Measurement& measurement,
                           IMainWindowPanels& panels, ISpeciationHost& host, QWidget* owner)
    : QDialog(owner),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      panels_(panels),
      host_(host) {
  setObjectName(QStringLiteral("SaParamForm"));
  setWindowTitle(QStringLiteral("Param Setting"));
  setFixedSize(kDesignWidth, kDesignHeight);

  auto* outer = new QVBoxLayout(this);
  MainPanel = new QWidget;
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  auto* panelLayout = new QVBoxLayout(MainPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  PageControl = new QTabWidget;
  PageControl->addTab(BuildAfTab(), QStringLiteral("AF Parameters"));
  PumpTab = BuildPumpTab();
  PageControl->addTab(PumpTab, QStringLiteral("PumpParams"));
  panelLayout->addWidget(PageControl);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkBtn = new QPushButton(QStringLiteral("Ok"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  ApplyBtn = new QPushButton(QStringLiteral("Apply"));
  gateBtn = new QPushButton(QStringLiteral("Valve"));
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  gateBtn->setObjectName(QStringLiteral("gateBtn"));
  for (QPushButton* b : {OkBtn, CancelBtn, ApplyBtn, gateBtn}) {
    // Keeps Enter in a number field from pressing one of these buttons, which a QDialog would
    // otherwise do with an auto-default button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  panelLayout->addLayout(buttons);
  outer->addWidget(MainPanel);
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
  connect(gateBtn, &QPushButton::clicked, this, [this] { gateBtnClick(); });

  // Loading, in this order.
  LoadValuesInForce();
  LoadPumpTab();
  LoadColorPanels();
  // Setting a bar emits valueChanged, which is connected to ElementBarChange. The flag is raised
  // around the loop to mark these moves as loading, not as the user's.
  loading_ = true;
  QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  for (int c = 0; c < 3; ++c) bars[c]->setValue(measurement_.LampStates[c]);
  loading_ = false;
  PumpTab->setEnabled(measurement_.Measuring.load() == 0);
  Applied = false;
  // Taken after the loads above, because Edited compares against it: a field filled later would
  // count as an edit. FitRowsToFace changes sizes only, so it may follow.
  shownFields_ = FieldTexts();
  FitRowsToFace();
}

// Raises the fields' minimum heights, then fixes the dialog at the larger of the design size and
// the layout's minimum in each direction. A need of 700 x 600 gives 750 x 600. It can be called
// again, and the constructor and ShowSettings both do so.
void TSaParamForm::FitRowsToFace() {
  // The design size holds for the Latin face; a face with a taller line
  // (the Chinese one) makes the rows taller and the dialog with them,
  // rather than squeezing the fields until their digits are cut.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setMinimumHeight(edit->sizeHint().height());
  // Makes the layout take in the new minimum heights before its minimum size is read.
  layout()->activate();
  const QSize need = layout()->minimumSize();
  const QSize size(std::max(kDesignWidth, need.width()), std::max(kDesignHeight, need.height()));
  // Both limits are compared because setFixedSize sets minimum and maximum alike; an unchanged
  // size is not set again.
  if (minimumSize() != size || maximumSize() != size) setFixedSize(size);
}

// Nothing to free by hand: the widgets belong to Qt's parent chain and the references are not
// owned.
TSaParamForm::~TSaParamForm() {
}

// The same dialog object can be shown repeatedly, so the state of the previous showing is reset
// here before the modal loop starts. Text left in the fields LoadValuesInForce writes is replaced
// by the method's values.
int TSaParamForm::ShowSettings() {
  Applied = false;
  // The channels, elements and values may have changed since the last
  // showing (a connection, a method, the setup page).  The bars take the
  // lamp states in force without commanding the lamps again.
  LoadValuesInForce();
  QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  for (int c = 0; c < 3; ++c) {
    // Blocks valueChanged for this one bar until the end of the loop pass, so ElementBarChange is
    // not called. The current fields are still enabled correctly, because ShowChannels ran within
    // LoadValuesInForce and reads LampStates, not the bars.
    const QSignalBlocker quiet(bars[c]);
    bars[c]->setValue(measurement_.LampStates[c]);
  }
  PumpTab->setEnabled(measurement_.Measuring.load() == 0);
  // A new baseline for Edited, taken once the fields hold the values of this showing.
  shownFields_ = FieldTexts();
  refusedField_ = nullptr;
  FitRowsToFace();
  return ShowModal(*this);
}

// Copies the method's values into the AF tab, overwriting what was typed there. It needs the
// widgets of BuildAfTab to exist and does not move the lamp bars; the constructor and ShowSettings
// set those themselves.
void TSaParamForm::LoadValuesInForce() {
  FirstElementLabel->setText(SaElementSymbol(method_, 0));
  SecondElementLabel->setText(SaElementSymbol(method_, 1));
  ThirdElementLabel->setText(SaElementSymbol(method_, 2));
  CarrierGasEdit->setText(QString::number(method_.SamplingParams.GasAmt));
  SupportGasEdit->setText(QString::number(method_.SamplingParams.PBGasAmt));
  TemperatureEdit->setText(QString::number(method_.SamplingParams.Temperature));
  ShowChannels();
  // The currents and the high voltage the lamps run with (the setup page's).
  HVEdit->setText(QString::number(method_.LampParams.HV));
  // Hidden and disabled channels are filled too, so their fields hold the method's currents rather
  // than the texts given when they were built.
  QLineEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  QLineEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  for (int c = 0; c < 3; ++c) {
    mains[c]->setText(QString::number(method_.LampParams.MainCurrent[c]));
    auxes[c]->setText(QString::number(method_.LampParams.AuxCurrent[c]));
  }
  // The reading time in whole minutes as this dialog sets it; a reading
  // time in force that is no such value leaves the field empty, which
  // keeps it.
  const int readTime = method_.MeasureParams.ReadTime;
  // A reading time of m minutes is stored as m * 60 + 3, so 15 minutes is 903. 903 shows "15"
  // whether or not SaReadTime agrees, since (903 - 3) / 60 = 15. 600 leaves 597, which is not a
  // multiple of 60, so the field is emptied; a value of 3 or less empties it too unless the first
  // test matches.
  if (method_.SaReadTime > 0 && readTime == method_.SaReadTime * 60 + 3)
    ReadTimeEdit->setText(QString::number(method_.SaReadTime));
  else if (readTime > 3 && (readTime - 3) % 60 == 0)
    ReadTimeEdit->setText(QString::number((readTime - 3) / 60));
  else
    ReadTimeEdit->clear();
  // setChecked does not emit clicked, so SetAtomHeightBoxClick does not run and the label and
  // field have to be disabled here. Height setting therefore starts switched off after each load.
  SetAtomHeightBox->setChecked(false);
  AtomHeightLabel->setEnabled(false);
  AtomHeightEdit->setEnabled(false);
  // Shown with one decimal, so a height of 12 reads "12.0".
  AtomHeightEdit->setText(QString::number(double(method_.SaAtomizerHeight), 'f', 1));
  // The hidden fields send what is in force.
  if (method_.FilamentBrightness >= kMinBrightness && method_.FilamentBrightness <= kMaxBrightness)
    BrightnessEdit->setText(QString::number(method_.FilamentBrightness));
  // Up to six significant digits without trailing zeros: 0.01 reads "0.01".
  FilterEdit->setText(QString::number(method_.FilterParams.Filter.load(), 'g', 6));
}

// Makes a comparable picture of the inputs: "HVEdit=280" for a named line edit, "chkCooling=1" for
// a ticked box, then the grid cells. findChildren also returns hidden widgets, so the invisible
// fields take part. Sliders are not collected, so moving a lamp bar does not count as an edit.
QStringList TSaParamForm::FieldTexts() const {
  QStringList out;
  for (const QLineEdit* edit : findChildren<QLineEdit*>())
    if (!edit->objectName().isEmpty()) out << edit->objectName() + QLatin1Char('=') + edit->text();
  // Ordinary push buttons are not checkable and drop out here; tick boxes remain.
  for (const QAbstractButton* button : findChildren<QAbstractButton*>())
    if (button->isCheckable()) out << button->objectName() + (button->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0"));
  // By name: showing a tab reorders the widgets, which is no edit.
  out.sort();
  // The cells are added after the sort because their texts carry no name. Sorted in with the rest,
  // swapping 10 and 20 between two cells would give the same list and go unnoticed. Row 0 and
  // column 0 are left out.
  for (int row = 1; row < GridRowCount(); ++row)
    for (int column = 1; column < GradTableGrid->columnCount(); ++column) out << GridCell(column, row);
  return out;
}

// Compares text, not numbers: typing 280 over 280 is no edit, but changing it to 280.0 is. Added
// or removed grid rows also change the list.
bool TSaParamForm::Edited() const { return FieldTexts() != shownFields_; }

void TSaParamForm::gateBtnClick() {
  // Lives on the stack, so it is gone when its modal loop returns. This matters to FieldTexts:
  // findChildren searches recursively, and a valve form left alive as a child would add its tick
  // boxes to the list and make Edited true.
  TGateControlForm form(instrument_, method_, this);
  ShowModal(form);
}

// Creates the AF page and fills the member pointers the loading methods use. The page has no
// parent until addTab takes it. Numbers given to the fields here are only starting texts;
// LoadValuesInForce replaces them, apart from a brightness it finds out of range.
QWidget* TSaParamForm::BuildAfTab() {
  auto* tab = new QWidget;
  auto* layout = new QGridLayout(tab);

  // Channel rows.
  auto* channelGroup = new QGroupBox(QStringLiteral("Channel"));
  auto* channels = new QGridLayout(channelGroup);
  const char* captions[3] = {"Element A:", "Element B:", "Element C:"};
  const char* captionNames[3] = {"AChannelLabel", "BChannelLabel", "CChannelLabel"};
  const char* symbolNames[3] = {"FirstElementLabel", "SecondElementLabel", "ThirdElementLabel"};
  const char* infoNames[3] = {"ALampBtn", "BLampBtn", "CLampBtn"};
  const char* colorNames[3] = {"FirstColorPanel", "SecondColorPanel", "ThirdColorPanel"};
  const char* barNames[3] = {"FirstElementBar", "SecondElementBar", "ThirdElementBar"};
  // Addresses of the member pointers, so the loop can create a channel's widgets and store them in
  // the members. Index c means the same channel in all these arrays, so their orders must match.
  QLabel** captionLabels[3] = {&AChannelLabel, &BChannelLabel, &CChannelLabel};
  QLabel** symbols[3] = {&FirstElementLabel, &SecondElementLabel, &ThirdElementLabel};
  QPushButton** infos[3] = {&ALampBtn, &BLampBtn, &CLampBtn};
  QLabel** colors[3] = {&FirstColorPanel, &SecondColorPanel, &ThirdColorPanel};
  QSlider** bars[3] = {&FirstElementBar, &SecondElementBar, &ThirdElementBar};
  auto* stateCaptions = new QHBoxLayout;
  for (const char* text : {"Use", "Preheat", "Stop"}) stateCaptions->addWidget(SaLabel(QString::fromLatin1(text)));
  // The captions take grid row 0 above the bars, which is why channel c is placed in row c + 1.
  // Their order follows the bar values 1, 2 and 3.
  channels->addLayout(stateCaptions, 0, 4);
  // The colour fields are labels, and QLabel has no clicked signal, so the dialog is installed as
  // their event filter and eventFilter turns a mouse release into ColorPanelClick.
  for (int c = 0; c < 3; ++c) {
    *captionLabels[c] = SaLabel(QString::fromLatin1(captions[c]), captionNames[c]);
    *symbols[c] = SaLabel(QString(), symbolNames[c]);
    *infos[c] = new QPushButton(QStringLiteral("Info"));
    (*infos[c])->setObjectName(QString::fromLatin1(infoNames[c]));
    (*infos[c])->setAutoDefault(false);
    *colors[c] = SaLabel(QString(), colorNames[c]);
    (*colors[c])->setAutoFillBackground(true);
    (*colors[c])->setFixedSize(40, 20);
    (*colors[c])->setFrameShape(QFrame::Box);
    (*colors[c])->installEventFilter(this);
    *bars[c] = new QSlider(Qt::Horizontal);
    (*bars[c])->setObjectName(QString::fromLatin1(barNames[c]));
    (*bars[c])->setRange(1, 3);
    (*bars[c])->setPageStep(1);
    (*bars[c])->setValue(1);
    (*bars[c])->setTickPosition(QSlider::TicksBelow);
    channels->addWidget(*captionLabels[c], c + 1, 0);
    channels->addWidget(*symbols[c], c + 1, 1);
    channels->addWidget(*infos[c], c + 1, 2);
    channels->addWidget(*colors[c], c + 1, 3);
    channels->addWidget(*bars[c], c + 1, 4);
    // Connected after the range and starting value are set, so building the bars does not call
    // ElementBarChange while the current fields further down do not exist yet.
    connect(*bars[c], &QSlider::valueChanged, this, [this] { ElementBarChange(); });
  }
  connect(ALampBtn, &QPushButton::clicked, this, [this] { ALampBtnClick(); });
  connect(BLampBtn, &QPushButton::clicked, this, [this] { BLampBtnClick(); });
  connect(CLampBtn, &QPushButton::clicked, this, [this] { CLampBtnClick(); });
  layout->addWidget(channelGroup, 0, 0, 1, 2);

  // Lamp currents and high voltage.
  auto* currentGroup = new QGroupBox(QStringLiteral("Lamp Current"));
  auto* currents = new QGridLayout(currentGroup);
  const QString currentHint = QStringLiteral("0~100");
  A_LCLabel = SaLabel(QStringLiteral("Lamp A Main Current(mA):"), "A_LCLabel");
  B_LCLabel = SaLabel(QStringLiteral("Lamp B Main Current(mA):"), "B_LCLabel");
  C_LCLabel = SaLabel(QStringLiteral("Lamp C Main Current(mA):"), "C_LCLabel");
  A_ALCLabel = SaLabel(QStringLiteral("Lamp A Support Current(mA):"), "A_ALCLabel");
  B_BLCLabel = SaLabel(QStringLiteral("Lamp B Support Current(mA):"), "B_BLCLabel");
  C_CLCLabel = SaLabel(QStringLiteral("Lamp C Support Current(mA):"), "C_CLCLabel");
  A_LCEdit = SaNumberEdit(currentHint, QStringLiteral("40"), "A_LCEdit");
  B_LCEdit = SaNumberEdit(currentHint, QStringLiteral("40"), "B_LCEdit");
  C_LCEdit = SaNumberEdit(currentHint, QStringLiteral("40"), "C_LCEdit");
  A_ALCEdit = SaNumberEdit(currentHint, QStringLiteral("40"), "A_ALCEdit");
  B_BLCEdit = SaNumberEdit(currentHint, QStringLiteral("40"), "B_BLCEdit");
  C_CLCEdit = SaNumberEdit(currentHint, QStringLiteral("40"), "C_CLCEdit");
  QLabel* mainLabels[3] = {A_LCLabel, B_LCLabel, C_LCLabel};
  QLabel* auxLabels[3] = {A_ALCLabel, B_BLCLabel, C_CLCLabel};
  QLineEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  QLineEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  // Main and support current of a channel share a row: channel C uses row 2, which leaves row 3
  // for the high voltage.
  for (int c = 0; c < 3; ++c) {
    currents->addWidget(mainLabels[c], c, 0);
    currents->addWidget(mains[c], c, 1);
    currents->addWidget(auxLabels[c], c, 2);
    currents->addWidget(auxes[c], c, 3);
  }
  HVEdit = SaNumberEdit(QStringLiteral("200~400"), QStringLiteral("280"), "HVEdit");
  currents->addWidget(SaLabel(QStringLiteral("Negative High Voltage ")), 3, 0);
  currents->addWidget(HVEdit, 3, 1);
  layout->addWidget(currentGroup, 1, 0, 1, 2);

  // Gas flows.
  auto* flowGroup = new QGroupBox(QStringLiteral("Flow rate"));
  auto* flows = new QGridLayout(flowGroup);
  // On loading, the carrier field takes GasAmt and the support field takes PBGasAmt.
  CarrierGasEdit = SaNumberEdit(QStringLiteral("100~1000"), QStringLiteral("300"), "CarrierGasEdit");
  SupportGasEdit = SaNumberEdit(QStringLiteral("100~1000"), QStringLiteral("600"), "SupportGasEdit");
  flows->addWidget(SaLabel(QStringLiteral("Carrier Gas flow rate(ml/min):")), 0, 0);
  flows->addWidget(CarrierGasEdit, 0, 1);
  flows->addWidget(SaLabel(QStringLiteral("Support Gas flow rate(ml/min):")), 1, 0);
  flows->addWidget(SupportGasEdit, 1, 1);
  layout->addWidget(flowGroup, 2, 0);

  // Atomizer.
  auto* atomGroup = new QGroupBox(QStringLiteral("Atomizer"));
  auto* atom = new QGridLayout(atomGroup);
  SetAtomHeightBox = new QCheckBox(QStringLiteral("Setting Height"));
  SetAtomHeightBox->setObjectName(QStringLiteral("SetAtomHeightBox"));
  AtomHeightLabel = SaLabel(QStringLiteral("Height"), "AtomHeightLabel");
  AtomHeightEdit = SaNumberEdit(QStringLiteral("0~22"), QStringLiteral("0"), "AtomHeightEdit");
  TemperatureEdit = SaNumberEdit(QStringLiteral("50~220"), QStringLiteral("200"), "TemperatureEdit");
  atom->addWidget(SetAtomHeightBox, 0, 0, 1, 2);
  atom->addWidget(AtomHeightLabel, 1, 0);
  atom->addWidget(AtomHeightEdit, 1, 1);
  atom->addWidget(SaLabel(QStringLiteral("Temperature")), 2, 0);
  atom->addWidget(TemperatureEdit, 2, 1);
  // clicked reports only the user's action, so the setChecked(false) in LoadValuesInForce does not
  // come through here.
  connect(SetAtomHeightBox, &QCheckBox::clicked, this, [this] { SetAtomHeightBoxClick(); });
  layout->addWidget(atomGroup, 2, 1);

  // Other.
  auto* otherGroup = new QGroupBox(QStringLiteral("Other"));
  auto* other = new QGridLayout(otherGroup);
  ReadTimeEdit = SaNumberEdit(QStringLiteral("0~60"), QStringLiteral("15"), "ReadTimeEdit");
  BrightnessLabel = SaLabel(QStringLiteral("Brightness of furnace filament :"), "BrightnessLabel");
  BrightnessEdit = SaNumberEdit(QStringLiteral("50~250"), QStringLiteral("250"), "BrightnessEdit");
  FilterLabel = SaLabel(QStringLiteral("Filtering coefficient :"), "FilterLabel");
  FilterEdit = SaNumberEdit(QStringLiteral("0~1"), QStringLiteral("0.01"), "FilterEdit");
  // Both tick boxes start on. LoadValuesInForce does not write them, unlike the number fields of
  // this group.
  chkCooling = new QCheckBox(QStringLiteral("Enabled"));
  chkCooling->setObjectName(QStringLiteral("chkCooling"));
  chkCooling->setChecked(true);
  chkStirring = new QCheckBox(QStringLiteral("Enabled"));
  chkStirring->setObjectName(QStringLiteral("chkStirring"));
  chkStirring->setChecked(true);
  other->addWidget(SaLabel(QStringLiteral("Reading Time(min):")), 0, 0);
  other->addWidget(ReadTimeEdit, 0, 1);
  other->addWidget(BrightnessLabel, 1, 0);
  other->addWidget(BrightnessEdit, 1, 1);
  other->addWidget(FilterLabel, 2, 0);
  other->addWidget(FilterEdit, 2, 1);
  other->addWidget(SaLabel(QStringLiteral("Use Cooling:")), 3, 0);
  other->addWidget(chkCooling, 3, 1);
  other->addWidget(SaLabel(QStringLiteral("Use Stirring:")), 4, 0);
  other->addWidget(chkStirring, 4, 1);
  // Hidden, not left out: LoadValuesInForce writes to the two edits and FieldTexts reads them, so
  // they must exist.
  for (QWidget* w : {static_cast<QWidget*>(BrightnessLabel), static_cast<QWidget*>(BrightnessEdit),
                     static_cast<QWidget*>(FilterLabel), static_cast<QWidget*>(FilterEdit)})
    w->setVisible(false);
  layout->addWidget(otherGroup, 3, 0, 1, 2);
  return tab;
}

// Sets which channel rows are visible and which current fields can be edited. It uses the detected
// mode, the lamp states and the elements, not the fields' contents, so it can run before the
// currents are loaded.
void TSaParamForm::ShowChannels() {
  // Rows shown per detected channel mode (A, B, C); another mode leaves
  // them as they are.
  static constexpr bool kShown[7][3] = {{true, false, false}, {false, true, false}, {false, false, true},
                                        {true, true, false},  {true, false, true},  {false, true, true},
                                        {true, true, true}};
  // The mode is the row index of the table: 4 shows channels A and C and hides B. It is read once
  // so that the three channels are judged by the same value.
  const int mode = instrument_.Status().DetectedChannelMode.load();
  // The widgets that appear and disappear together for one channel. Unused places are null and are
  // skipped by the loop below.
  QWidget* rows[3][11] = {
      {AChannelLabel, FirstElementLabel, ALampBtn, FirstColorPanel, FirstElementBar, A_LCLabel, A_LCEdit, A_ALCLabel,
       A_ALCEdit, nullptr, nullptr},
      {BChannelLabel, SecondElementLabel, BLampBtn, SecondColorPanel, SecondElementBar, B_LCLabel, B_LCEdit,
       B_BLCLabel, B_BLCEdit, nullptr, nullptr},
      {CChannelLabel, ThirdElementLabel, CLampBtn, ThirdColorPanel, ThirdElementBar, C_LCLabel, C_LCEdit, C_CLCLabel,
       C_CLCEdit, nullptr, nullptr},
  };
  QLabel* auxLabels[3] = {A_ALCLabel, B_BLCLabel, C_CLCLabel};
  QLineEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  QLabel* mainLabels[3] = {A_LCLabel, B_LCLabel, C_LCLabel};
  QLineEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  for (int c = 0; c < 3; ++c) {
    // A mode outside 0 to 6 must not index the table; it makes all three channels visible.
    const bool shown = mode >= 0 && mode <= 6 ? kShown[mode][c] : true;
    for (QWidget* w : rows[c])
      if (w) w->setVisible(shown);
    // A hidden channel keeps the enabled states it had; they are worked out again when
    // ShowChannels runs with the channel visible.
    if (!shown) continue;
    // A stopped lamp's currents are off; a mercury lamp has no aux current.
    const bool running = measurement_.LampStates[c] != LampStopped;
    mainLabels[c]->setEnabled(running);
    mains[c]->setEnabled(running);
    // A running mercury lamp has its main current enabled and its support current greyed out; a
    // stopped lamp has both greyed out. Disabling does not clear the number in the field.
    const bool aux = running && method_.ChannelParams.Element[c] != kMercuryElement;
    auxLabels[c]->setEnabled(aux);
    auxes[c]->setEnabled(aux);
  }
}

// Only switches the height label and field; the number in the field is kept when the box is
// unticked.
void TSaParamForm::SetAtomHeightBoxClick() {
  const bool on = SetAtomHeightBox->isChecked();
  AtomHeightLabel->setEnabled(on);
  AtomHeightEdit->setEnabled(on);
}

// Receives the events of the three colour labels. It acts on the release of a mouse button,
// whichever button it was, and finds the channel by comparing the watched object with the labels.
bool TSaParamForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    QLabel* panels[3] = {FirstColorPanel, SecondColorPanel, ThirdColorPanel};
    for (int c = 0; c < 3; ++c)
      if (watched == panels[c]) {
        ColorPanelClick(c);
        // True ends the handling of this event, so the label itself does not get it.
        return true;
      }
  }
  // Other events, and releases on other objects, take QDialog's normal path; without this call
  // they would lose the base class's filtering.
  return QDialog::eventFilter(watched, event);
}
