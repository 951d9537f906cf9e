/*
 * Edits the plot limits, automatic scaling, grid lines and read time kept in the method. The
 * constructor builds all three channel rows, fills them through ShowSettings and then shows and
 * places just those of the channel configuration. The three check box handlers write to the method
 * at once, and the grid ones also refresh the page. Apply goes through StoreRanges first, and only
 * after that succeeds are the page's axes reset, the read time stored and the dialog closed.
 */
#include "measure/TSaveMapForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"

namespace {

constexpr int kMsgInvalidData = 0;
// Both ends are allowed, for the ranges as well as for the read time from 0 to 3600.
constexpr double kRangeMin = -100;
constexpr double kRangeMax = 3000;
constexpr int kReadTimeMax = 3600;
// Designed tops (edit / label) of the three channel rows and of the grid
// boxes.
constexpr int kRowEditTop[3] = {39, 82, 125};
constexpr int kRowLabelTop[3] = {43, 85, 128};
constexpr int kGridTop = 170;
constexpr int kSingleGridTop = 140;

// The gap in the text leaves room for the edit, which lies on top of the label; the unit then
// shows to its right.
const char* const kHeightLabelTexts[3] = {"Maximum A :                                   IF",
                                          "Maximum B :                                   IF",
                                          "Maximum C :                                   IF"};
const char* const kLowLabelTexts[3] = {"Minimum A :                                   IF",
                                       "Minimum B :                                   IF",
                                       "Minimum C :                                   IF"};

}  // namespace

TSaveMapForm::TSaveMapForm(Instrument& instrument, Method& method, Measurement& measurement, TSampleForm* page,
                           QWidget* owner)
    : QDialog(owner), instrument_(instrument), method_(method), measurement_(measurement), page_(page) {
  setObjectName(QStringLiteral("SaveMapForm"));
  setWindowTitle(QStringLiteral("Spectrum  settings"));
  setFixedSize(540, 300);
  GraphGroupBox = new QGroupBox(QStringLiteral("Spectrum  settings "), this);
  GraphGroupBox->setObjectName(QStringLiteral("GraphGroupBox"));
  GraphGroupBox->setGeometry(8, 8, 524, 240);

  // Addresses of the member pointers, so that one loop can create the widgets of all three
  // channels. Each edit is created after its label and therefore stacks above it.
  QLabel** heights[3] = {&AHeightLabel, &BHeightLabel, &CHeightLabel};
  QLabel** lows[3] = {&ALowLabel, &BLowLabel, &CLowLabel};
  QLineEdit** highEdits[3] = {&AHighEdit, &BHighEdit, &CHighEdit};
  QLineEdit** lowEdits[3] = {&ALowEdit, &BLowEdit, &CLowEdit};
  QWidget** panels[3] = {&ABackColorPanel, &BBackColorPanel, &CBackColorPanel};
  for (int c = 0; c < 3; ++c) {
    const QChar letter(u'A' + c);
    *heights[c] = new QLabel(QString::fromLatin1(kHeightLabelTexts[c]), GraphGroupBox);
    (*heights[c])->setObjectName(QStringLiteral("%1HeightLabel").arg(letter));
    *lows[c] = new QLabel(QString::fromLatin1(kLowLabelTexts[c]), GraphGroupBox);
    (*lows[c])->setObjectName(QStringLiteral("%1LowLabel").arg(letter));
    *highEdits[c] = new QLineEdit(GraphGroupBox);
    (*highEdits[c])->setObjectName(QStringLiteral("%1HighEdit").arg(letter));
    *lowEdits[c] = new QLineEdit(GraphGroupBox);
    (*lowEdits[c])->setObjectName(QStringLiteral("%1LowEdit").arg(letter));
    *panels[c] = new QWidget(GraphGroupBox);
    (*panels[c])->setObjectName(QStringLiteral("%1BackColorPanel").arg(letter));
    (*panels[c])->hide();
    // PlaceRow uses all five widgets of the row, so it can run only once they exist.
    PlaceRow(c, kRowEditTop[c], kRowLabelTop[c]);
  }
  AutoCheckBox = new QCheckBox(QStringLiteral("Auto radar after scanning"), GraphGroupBox);
  AutoCheckBox->setObjectName(QStringLiteral("AutoCheckBox"));
  AutoCheckBox->setGeometry(16, 16, 240, 20);
  HorzGridCheckBox = new QCheckBox(QStringLiteral("Horizontal axis"), GraphGroupBox);
  HorzGridCheckBox->setObjectName(QStringLiteral("HorzGridCheckBox"));
  HorzGridCheckBox->setGeometry(16, kGridTop, 160, 20);
  VertGridCheckBox = new QCheckBox(QStringLiteral("Vertical axis"), GraphGroupBox);
  VertGridCheckBox->setObjectName(QStringLiteral("VertGridCheckBox"));
  VertGridCheckBox->setGeometry(270, kGridTop, 160, 20);
  ReadTimeLabel = new QLabel(QStringLiteral("ReadTime :                                    s"), GraphGroupBox);
  ReadTimeLabel->setObjectName(QStringLiteral("ReadTimeLabel"));
  ReadTimeLabel->setGeometry(16, 206, 240, 20);
  ReadTimeEdit = new QLineEdit(GraphGroupBox);
  ReadTimeEdit->setObjectName(QStringLiteral("ReadTimeEdit"));
  ReadTimeEdit->setGeometry(100, 202, 80, 21);

  AcceptBtn = new QPushButton(QStringLiteral("Apply"), this);
  AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
  AcceptBtn->setGeometry(340, 258, 88, 28);
  Canncel = new QPushButton(QStringLiteral("Cancel"), this);
  Canncel->setObjectName(QStringLiteral("Canncel"));
  Canncel->setGeometry(440, 258, 88, 28);
  connect(AutoCheckBox, &QCheckBox::clicked, this, &TSaveMapForm::AutoCheckBoxClick);
  connect(HorzGridCheckBox, &QCheckBox::clicked, this, &TSaveMapForm::HorzGridCheckBoxClick);
  connect(VertGridCheckBox, &QCheckBox::clicked, this, &TSaveMapForm::VertGridCheckBoxClick);
  connect(AcceptBtn, &QPushButton::clicked, this, &TSaveMapForm::AcceptBtnClick);
  connect(Canncel, &QPushButton::clicked, this, [this] {
    CanncelClick();
    reject();
  });

  // Needs every control in place, since it fills them and runs the box handlers.
  ShowSettings();
  ArrangeChannelRows();
}

// The channel must be 0, 1 or 2; it is not checked here or in LowEdit.
QLineEdit* TSaveMapForm::HighEdit(int channel) const {
  QLineEdit* const edits[3] = {AHighEdit, BHighEdit, CHighEdit};
  return edits[channel];
}

QLineEdit* TSaveMapForm::LowEdit(int channel) const {
  QLineEdit* const edits[3] = {ALowEdit, BLowEdit, CLowEdit};
  return edits[channel];
}

void TSaveMapForm::PlaceRow(int channel, int editTop, int labelTop) {
  QLabel* const heights[3] = {AHeightLabel, BHeightLabel, CHeightLabel};
  QLabel* const lows[3] = {ALowLabel, BLowLabel, CLowLabel};
  QWidget* const panels[3] = {ABackColorPanel, BBackColorPanel, CBackColorPanel};
  heights[channel]->setGeometry(16, labelTop, 240, 20);
  HighEdit(channel)->setGeometry(100, editTop, 80, 21);
  lows[channel]->setGeometry(270, labelTop, 240, 20);
  LowEdit(channel)->setGeometry(354, editTop, 80, 21);
  panels[channel]->setGeometry(450, editTop, 21, 21);
}

// The handlers are called by hand because setChecked sends no clicked signal. They write the box
// states back to the method, so any non-zero flag becomes 1, and they set the look of the edits
// and the page's grid.
void TSaveMapForm::ShowSettings() {
  AutoCheckBox->setChecked(method_.SystemParams.AutoDraw != 0);
  for (int c = 0; c < 3; ++c) {
    HighEdit(c)->setText(FormatFloat(QStringLiteral("0.0"), method_.SystemParams.High[c]));
    LowEdit(c)->setText(FormatFloat(QStringLiteral("0.0"), method_.SystemParams.Low[c]));
  }
  HorzGridCheckBox->setChecked(method_.SystemParams.ShowHorzGrid != 0);
  VertGridCheckBox->setChecked(method_.SystemParams.ShowVertGrid != 0);
  ReadTimeEdit->setText(QString::number(method_.MeasureParams.ReadTime));
  // Setting the boxes runs their handlers.
  AutoCheckBoxClick();
  HorzGridCheckBoxClick();
  VertGridCheckBoxClick();
}

void TSaveMapForm::ArrangeChannelRows() {
  const int config = method_.ChannelParams.ChannelConfig;
  bool shown[3] = {false, false, false};
  // Configurations 0 to 2 are single channels and 3 to 5 the pairs AB, AC and BC; any other value
  // shows all three.
  switch (config) {
    case 0: shown[0] = true; break;
    case 1: shown[1] = true; break;
    case 2: shown[2] = true; break;
    case 3: shown[0] = shown[1] = true; break;
    case 4: shown[0] = shown[2] = true; break;
    case 5: shown[1] = shown[2] = true; break;
    default: shown[0] = shown[1] = shown[2] = true; break;
  }
  QLabel* const heights[3] = {AHeightLabel, BHeightLabel, CHeightLabel};
  QLabel* const lows[3] = {ALowLabel, BLowLabel, CLowLabel};
  for (int c = 0; c < 3; ++c) {
    heights[c]->setVisible(shown[c]);
    lows[c]->setVisible(shown[c]);
    HighEdit(c)->setVisible(shown[c]);
    LowEdit(c)->setVisible(shown[c]);
  }
  auto gridAt = [this](int top) {
    HorzGridCheckBox->move(HorzGridCheckBox->x(), top);
    VertGridCheckBox->move(VertGridCheckBox->x(), top);
  };
  // A single row sits in the middle with the grid boxes moved up to 140. A pair takes the tops 68
  // and 97, and three rows keep their designed places; in both cases the grid boxes are not moved.
  switch (config) {
    case 0: PlaceRow(0, 81, 85); gridAt(kSingleGridTop); break;
    case 1: PlaceRow(1, kRowEditTop[1], kRowLabelTop[1]); gridAt(kSingleGridTop); break;
    case 2: PlaceRow(2, 81, 85); gridAt(kSingleGridTop); break;
    case 3: PlaceRow(0, 68, 72); PlaceRow(1, 97, 101); break;
    case 4: PlaceRow(0, 68, 72); PlaceRow(2, 97, 101); break;
    case 5: PlaceRow(1, 68, 72); PlaceRow(2, 97, 101); break;
    default: break;
  }
}

void TSaveMapForm::AutoCheckBoxClick() {
  const bool automatic = AutoCheckBox->isChecked();
  method_.SystemParams.AutoDraw = automatic ? 1 : 0;
  for (int c = 0; c < 3; ++c) {
    for (QLineEdit* edit : {HighEdit(c), LowEdit(c)}) {
      // With automatic scaling the limits cannot be edited and take the button colour as
      // background. Their text stays and is still checked and stored by Apply.
      edit->setEnabled(!automatic);
      QPalette palette = edit->palette();
      palette.setColor(QPalette::Base, automatic ? palette.color(QPalette::Button) : QColor(Qt::white));
      edit->setPalette(palette);
    }
  }
}

void TSaveMapForm::HorzGridCheckBoxClick() {
  method_.SystemParams.ShowHorzGrid = HorzGridCheckBox->isChecked() ? 1 : 0;
  // The page reads the new flag from the method, so the flag has to be set before this call.
  if (page_) page_->ApplyPlotColors();
}

void TSaveMapForm::VertGridCheckBoxClick() {
  method_.SystemParams.ShowVertGrid = VertGridCheckBox->isChecked() ? 1 : 0;
  if (page_) page_->ApplyPlotColors();
}

bool TSaveMapForm::ReadRange(const QLineEdit* edit, double* value) {
  bool ok = false;
  const double v = edit->text().trimmed().toDouble(&ok);
  if (!ok || !(v >= kRangeMin && v <= kRangeMax)) return false;
  *value = v;
  return true;
}

bool TSaveMapForm::ReadSeconds(const QLineEdit* edit, int* value) {
  bool ok = false;
  const int v = edit->text().trimmed().toInt(&ok);
  // Text such as "12.5" already fails in toInt, so only whole seconds get this far.
  if (!ok || v < 0 || v > kReadTimeMax) return false;
  *value = v;
  return true;
}

bool TSaveMapForm::StoreRanges() {
  // Everything is read into locals first, so a bad text in the last field leaves the method
  // untouched. Hidden rows are read as well; they hold what ShowSettings put there.
  double low[3] = {};
  double high[3] = {};
  int readTime = 0;
  bool ok = ReadSeconds(ReadTimeEdit, &readTime);
  // The loops stop at the first bad text, so the message appears once.
  for (int c = 0; c < 3 && ok; ++c) ok = ReadRange(LowEdit(c), &low[c]);
  for (int c = 0; c < 3 && ok; ++c) ok = ReadRange(HighEdit(c), &high[c]);
  if (!ok) {
    ShowMessageByCode(kMsgInvalidData);
    return false;
  }
  for (int c = 0; c < 3; ++c) {
    method_.SystemParams.Low[c] = low[c];
    method_.SystemParams.High[c] = high[c];
  }
  return true;
}

void TSaveMapForm::AcceptBtnClick() {
  // On a bad field the dialog stays open and nothing below runs.
  if (!StoreRanges()) return;
  if (!instrument_.Connected()) measurement_.Live().EndScan();
  // Comes after StoreRanges, so the new limits are already in the method when the axes are reset.
  if (page_) page_->ResetAxes();
  int readTime = 0;
  ReadSeconds(ReadTimeEdit, &readTime);  // checked by StoreRanges
  // The checked range of 0 to 3600 fits the 16-bit field, so the cast loses nothing.
  method_.MeasureParams.ReadTime = static_cast<uint16_t>(readTime);
  if (page_) {
    // The time axis runs to 50 units per second: a read time of 60 gives 60 * 1000 * 0.05 = 3000.
    // It is set after ResetAxes so that this range is the one that stands.
    for (int c = 0; c < 3; ++c)
      if (TMyPlot* plot = page_->Plot(c)) plot->BottomAxis()->SetMinMax(0, readTime * 1000 * 0.05);
  }
  accept();
}
