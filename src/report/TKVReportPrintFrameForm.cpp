/*
 * Lets the user choose what a report print contains, as a panel placed in the print dialog. There
 * is no OK step: each tick is stored at once, either in the method's PrintParams or in the flags
 * of the print run. The constructor therefore connects the handlers, then hides the channels that
 * the configuration lacks, and only then restores the stored ticks. The sample range works
 * differently: it stays in the panel as text and mode until the owner asks for it. The preview is
 * handed to the owner through OnPreview.
 */
#include "report/TKVReportPrintFrameForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include "core/Method.h"
#include "report/ReportPrintRun.h"
#include "report/TKVReportInfoForm.h"
#include "widgets/Faces.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr char _ParamInfoGroup[] = "Option of parameters display";
constexpr char _InfoCheck[] = "Measurement info";
constexpr char _ParamCheck[] = "Working parameters";
constexpr char _CurveCheck[] = "Calibration curve";
constexpr char _InfoButton[] = "Settings";
constexpr char _SDCheck[] = "SD";
constexpr char _RSDCheck[] = "RSD(%)";
constexpr char _ChannelGroup[] = "Selection of channel data";
constexpr char _SelfCheck[] = "Print by single channel";
constexpr char _RangeGroup[] = "SampleRange option";
constexpr char _AllBtn[] = "Print all";
constexpr char _RangeBtn[] = "Defined range";
constexpr char _RangeHint[] = "Please input sample no. and divide them with comma\u3002(example\uFF1A1,2,3-7,8,9)";
constexpr char _PreviewBtn[] = "Preview";

// Designed tops of the group boxes; the print dialog moves them.
constexpr int kParamGroupTop = 8;
// Comes to 8 + 110 + 3 = 121: the parameter group's top and height plus a gap of 3. The 110
// repeats the height given to the two upper group boxes in the constructor, so change them
// together.
constexpr int kRangeGroupTop = kParamGroupTop + 110 + 3;

// T needs a constructor taking a text and a parent, as the Qt buttons, labels and group boxes
// have. The caption is decoded as UTF-8 because the range hint holds full-width punctuation.
template <typename T>
T* Make(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height) {
  T* widget = new T(QString::fromUtf8(caption), parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

// The lambda keeps a reference to the flag, so the flag must live as long as the box. The box is
// also the context object, which ends the connection when it is destroyed. toggled comes only on a
// change: setting a box to the state it has stores nothing.
void StoreOnToggle(QCheckBox* box, uint8_t& flag) {
  QObject::connect(box, &QCheckBox::toggled, box, [&flag](bool on) { flag = on ? 1 : 0; });
}

// A separate overload for the print run's flags, since a bool reference cannot bind to a uint8_t
// field.
void StoreOnToggle(QCheckBox* box, bool& flag) {
  QObject::connect(box, &QCheckBox::toggled, box, [&flag](bool on) { flag = on; });
}

}  // namespace

// `run` and `method` are kept by reference and written to from here on, so both must outlive the
// panel.
TKVReportPrintFrameForm::TKVReportPrintFrameForm(Instrument& instrument, Method& method, Session& session,
                                                 ReportPrintRun& run, QWidget* owner)
    : QWidget(owner), instrument_(instrument), method_(method), session_(session), run_(run) {
  setObjectName(QStringLiteral("KVReportPrintFrameForm"));
  setWindowFlag(Qt::FramelessWindowHint);
  setFont(DialogFace(11));
  resize(kClientWidth, kClientHeight);

  ParamInfoGroupBox = Make<QGroupBox>(this, "ParamInfoGroupBox", _ParamInfoGroup, 13, kParamGroupTop, 245, 110);
  InfoCheckBox = Make<QCheckBox>(ParamInfoGroupBox, "InfoCheckBox", _InfoCheck, 19, 20, 125, 17);
  ParamCheckBox = Make<QCheckBox>(ParamInfoGroupBox, "ParamCheckBox", _ParamCheck, 19, 50, 125, 17);
  CurveCheckBox = Make<QCheckBox>(ParamInfoGroupBox, "CurveCheckBox", _CurveCheck, 19, 80, 125, 17);
  InfoButton = Make<QPushButton>(ParamInfoGroupBox, "InfoButton", _InfoButton, 154, 16, 75, 25);
  SDCheckBox = Make<QCheckBox>(ParamInfoGroupBox, "SDCheckBox", _SDCheck, 147, 50, 90, 17);
  RSDCheckBox = Make<QCheckBox>(ParamInfoGroupBox, "RSDCheckBox", _RSDCheck, 147, 80, 90, 17);

  ChannelItemGroupBox = Make<QGroupBox>(this, "ChannelItemGroupBox", _ChannelGroup, 270, kParamGroupTop, 150, 110);
  ACheckBox = Make<QCheckBox>(ChannelItemGroupBox, "ACheckBox", "Channel A", 19, 20, 120, 17);
  BCheckBox = Make<QCheckBox>(ChannelItemGroupBox, "BCheckBox", "Channel B", 19, 41, 120, 17);
  CCheckBox = Make<QCheckBox>(ChannelItemGroupBox, "CCheckBox", "Channel C", 19, 62, 120, 17);
  SelfCheckBox = Make<QCheckBox>(ChannelItemGroupBox, "SelfCheckBox", _SelfCheck, 19, 84, 128, 17);

  SampleRangeBox = Make<QGroupBox>(this, "SampleRangeBox", _RangeGroup, 13, kRangeGroupTop, 407, 103);
  AllBtn = Make<QRadioButton>(SampleRangeBox, "AllBtn", _AllBtn, 16, 18, 100, 17);
  RangeBtn = Make<QRadioButton>(SampleRangeBox, "RangeBtn", _RangeBtn, 16, 38, 100, 17);
  RangeEdit = new QLineEdit(SampleRangeBox);
  RangeEdit->setObjectName(QStringLiteral("RangeEdit"));
  RangeEdit->setGeometry(121, 36, 188, 21);
  RangeLabel = Make<QLabel>(SampleRangeBox, "RangeLabel", _RangeHint, 33, 65, 283, 33);
  RangeLabel->setWordWrap(true);
  PreviewBtn = Make<QPushButton>(SampleRangeBox, "PreviewBtn", _PreviewBtn, 338, 72, 65, 25);

  // Handlers first: the ticking below runs them as a click would.
  StoreOnToggle(InfoCheckBox, method_.PrintParams.Info_Print);
  StoreOnToggle(ParamCheckBox, method_.PrintParams.Param_Print);
  StoreOnToggle(CurveCheckBox, method_.PrintParams.Curve_Print);
  StoreOnToggle(SelfCheckBox, method_.PrintParams.Sel_Print);
  StoreOnToggle(SDCheckBox, run_.ReportPrintSD);
  StoreOnToggle(RSDCheckBox, run_.ReportPrintRSD);
  QCheckBox* channels[3] = {ACheckBox, BCheckBox, CCheckBox};
  // `ch` is captured by value, because the handler runs long after the loop has ended.
  for (int ch = 0; ch < 3; ++ch)
    connect(channels[ch], &QCheckBox::toggled, this, [this, ch] { ChannelBoxToggled(ch); });
  // The two radio buttons share a parent and exclude each other, so one click toggles both. Only
  // the button going on acts; the other's signal is ignored.
  connect(AllBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) SetRangeMode(false);
  });
  connect(RangeBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) SetRangeMode(true);
  });
  connect(InfoButton, &QPushButton::clicked, this, [this] { InfoButtonClick(); });
  connect(PreviewBtn, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });

  // A new box is unticked, so a stored 0 triggers nothing. Any other stored value ticks the box,
  // and its handler writes 1 back to the same flag.
  InfoCheckBox->setChecked(method_.PrintParams.Info_Print != 0);
  CurveCheckBox->setChecked(method_.PrintParams.Curve_Print != 0);
  ParamCheckBox->setChecked(method_.PrintParams.Param_Print != 0);
  // The report covers standards and samples, never blanks.
  method_.PrintParams.StdBlank_Print = 0;
  // These four go into the method's own PrintParams as soon as the panel is built, whatever the
  // user does next.
  method_.PrintParams.UnkBlank_Print = 0;
  method_.PrintParams.Std_Print = 1;
  method_.PrintParams.Unk_Print = 1;
  // Must come before the three channel ticks are restored, because ChannelBoxToggled stores 0 for
  // a hidden box. With configuration 3 (A and B) and a stored CData_Print of 1, the restore runs
  // the handler for the hidden C and its flag becomes 0.
  ShowChannelBoxes(method_.ChannelParams.ChannelConfig);
  ACheckBox->setChecked(method_.PrintParams.AData_Print != 0);
  BCheckBox->setChecked(method_.PrintParams.BData_Print != 0);
  CCheckBox->setChecked(method_.PrintParams.CData_Print != 0);
  SelfCheckBox->setChecked(method_.PrintParams.Sel_Print != 0);
  // Unlike the other choices these are not remembered: each new panel starts with both off,
  // matching its unticked boxes.
  run_.ReportPrintSD = false;
  run_.ReportPrintRSD = false;
  SetRangeMode(false);
  SizeCaptionsFromText(this);
}

// Configurations 0 to 2 leave one channel, 3 to 5 the pairs A+B, A+C and B+C. The boxes that stay
// are moved down to fill the group, keeping their x position.
void TKVReportPrintFrameForm::ShowChannelBoxes(int config) {
  QCheckBox* boxes[3] = {ACheckBox, BCheckBox, CCheckBox};
  auto only = [&](int ch) {
    for (int other = 0; other < 3; ++other) {
      if (other == ch) continue;
      boxes[other]->hide();
      boxes[other]->setChecked(false);
    }
    boxes[ch]->move(boxes[ch]->x(), 32);
    // Runs ChannelBoxToggled, which stores 1 for this channel. With configuration 1 and a stored
    // BData_Print of 0, the flag is 1 by the time the constructor restores the ticks, so B stays
    // ticked.
    boxes[ch]->setChecked(true);
    boxes[ch]->setEnabled(false);
    SelfCheckBox->move(SelfCheckBox->x(), 70);
  };
  // Only places the boxes, at an even step of 23 (28, 51, 74). The ticks are left to the
  // constructor's restore.
  auto pair = [&](int first, int second, int hidden) {
    boxes[hidden]->hide();
    boxes[first]->move(boxes[first]->x(), 28);
    boxes[second]->move(boxes[second]->x(), 51);
    SelfCheckBox->move(SelfCheckBox->x(), 74);
  };
  switch (config) {
    case 0: only(0); break;
    case 1: only(1); break;
    case 2: only(2); break;
    case 3: pair(0, 1, 2); break;
    case 4: pair(0, 2, 1); break;
    case 5: pair(1, 2, 0); break;
    default: break;  // all three as designed
  }
}

void TKVReportPrintFrameForm::ChannelBoxToggled(int channel) {
  UpdateChannelBoxes();
  QCheckBox* boxes[3] = {ACheckBox, BCheckBox, CCheckBox};
  PRINT_PARAMS& print = method_.PrintParams;
  // The flag needs a box that is ticked and not hidden. isHidden is the right test here: isVisible
  // would still be false during construction, as the panel has not been shown yet.
  uint8_t* flags[3] = {&print.AData_Print, &print.BData_Print, &print.CData_Print};
  *flags[channel] = boxes[channel]->isChecked() && !boxes[channel]->isHidden() ? 1 : 0;
}

// Disables a box while it holds the only tick, so that a click cannot remove it. With A and B
// ticked both are enabled; unticking B leaves a count of 1 and disables A, and ticking B again
// frees it.
void TKVReportPrintFrameForm::UpdateChannelBoxes() {
  QCheckBox* boxes[3] = {ACheckBox, BCheckBox, CCheckBox};
  int ticked = 0;
  for (QCheckBox* box : boxes) ticked += box->isChecked() ? 1 : 0;
  for (QCheckBox* box : boxes) box->setEnabled(!(ticked == 1 && box->isChecked()));
}

void TKVReportPrintFrameForm::SetRangeText(const QString& text) { RangeEdit->setText(text); }

QString TKVReportPrintFrameForm::GetRangeText() const { return RangeEdit->text(); }

// Called by the code and by the radio buttons' handlers. setChecked calls back into this method
// once; the button is then already checked, so the inner call goes straight to the edit and the
// recursion ends.
void TKVReportPrintFrameForm::SetRangeMode(bool defined) {
  if (defined) {
    if (!RangeBtn->isChecked()) RangeBtn->setChecked(true);
  } else if (!AllBtn->isChecked()) {
    AllBtn->setChecked(true);
  }
  // Read from the button rather than from `defined`, so the edit follows what the buttons really
  // show.
  const bool range = RangeBtn->isChecked();
  RangeEdit->setEnabled(range);
  QPalette colours = RangeEdit->palette();
  // Base is the edit's background. With "Print all" it takes the panel's button colour, so the
  // field looks inactive as well as being disabled.
  colours.setColor(QPalette::Base, palette().color(range ? QPalette::Base : QPalette::Button));
  RangeEdit->setPalette(colours);
  RangeLabel->setEnabled(range);
}

bool TKVReportPrintFrameForm::IsRangeMode() const { return !AllBtn->isChecked(); }

// The result is not needed: the dialog writes to the method itself when it is accepted.
void TKVReportPrintFrameForm::InfoButtonClick() {
  TKVReportInfoForm info(instrument_, method_, session_, this);
  ShowModal(info);
}

// The flag is set before the callback, so that the preview already finds it when it starts.
void TKVReportPrintFrameForm::PreviewBtnClick() {
  run_.PreviewFromPrintDialog = true;
  if (OnPreview) OnPreview();
}
