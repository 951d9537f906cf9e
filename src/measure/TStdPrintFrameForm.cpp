/*
 * Builds the row of channel check boxes and works out which of them start ticked. The constructor
 * makes all three boxes, clears and hides them through ShowItem, then shows and ticks those of the
 * method's channel configuration. It ends by running CheckBox1Click itself, which counts the
 * ticked boxes and locks a sole one. IsItemChecked then reads the choice back.
 */
#include "measure/TStdPrintFrameForm.h"

#include <QCheckBox>
#include <QGroupBox>

#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "widgets/Faces.h"

namespace {

constexpr char _StdPrintGroup[] = "Standard curve";
constexpr int kStdBoxLefts[3] = {16, 100, 184};

}  // namespace

TStdPrintFrameForm::TStdPrintFrameForm(Method& method, QWidget* owner) : QWidget(owner), method_(method) {
  setObjectName(QStringLiteral("StdPrintFrameForm"));
  setFont(DialogFace(11));
  resize(395, 76);
  GroupBox = new QGroupBox(QLatin1String(_StdPrintGroup), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  GroupBox->setGeometry(12, 8, 369, 57);
  const char* names[3] = {"CheckBox1", "CheckBox2", "CheckBox3"};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QCheckBox(QStringLiteral("Channel %1").arg(QChar(u'A' + i)), GroupBox);
    box->setObjectName(QLatin1String(names[i]));
    box->setGeometry(kStdBoxLefts[i], 24, 80, 20);
    box->setVisible(i == 0);
    // QCheckBox emits clicked for a user's click but not for setChecked, so the ticks set below do
    // not run the handler.
    connect(box, &QCheckBox::clicked, this, [this, box] { CheckBox1Click(box); });
    boxes_[i] = box;
  }
  CheckBox1 = boxes_[0];
  CheckBox2 = boxes_[1];
  CheckBox3 = boxes_[2];

  const int config = method_.ChannelParams.ChannelConfig;
  const std::vector<int> channels = ChannelsOfConfig(config);
  // Hiding also unticks, so a channel outside the configuration never enters the count in
  // CheckBox1Click.
  for (int c = 0; c < 3; ++c) ShowItem(c, false);
  bool anyItem = false;
  // Only the configured channels are asked: with channels 0 and 1 shown and only StdItem[2] set,
  // anyItem stays false and both boxes start ticked.
  for (int c : channels) anyItem = anyItem || method_.PrintParams.StdItem[c] != 0;
  for (int c : channels) {
    boxes_[c]->setText(ElementSymbolText(method_.ChannelParams.Element[c]));
    ShowItem(c, true);
    // One channel is always printed; several follow the print options
    // unless none of them is set.
    boxes_[c]->setChecked(channels.size() == 1 || !anyItem || method_.PrintParams.StdItem[c] != 0);
  }
  // The shown boxes close up from the left.
  auto moveTo = [](QCheckBox* box, int left) { box->move(left, box->y()); };
  switch (config) {
    case 1: moveTo(CheckBox2, 16); break;
    case 2: moveTo(CheckBox3, 16); break;
    case 4: moveTo(CheckBox3, 108); break;
    case 5: moveTo(CheckBox2, 16); moveTo(CheckBox3, 108); break;
    default: break;
  }
  // The ticked boxes as if one was just clicked: a single one cannot be
  // cleared.
  CheckBox1Click(nullptr);
  SizeCaptionsFromText(this);
}

QCheckBox* TStdPrintFrameForm::Box(int n) const { return n >= 0 && n < 3 ? boxes_[n] : nullptr; }

void TStdPrintFrameForm::ShowItem(int n, bool on) {
  QCheckBox* box = Box(n);
  if (!box) return;
  box->setChecked(on);
  box->setVisible(on);
}

bool TStdPrintFrameForm::IsItemChecked(int n) const {
  const QCheckBox* box = Box(n);
  return box && box->isChecked();
}

void TStdPrintFrameForm::CheckBox1Click(QCheckBox* clicked) {
  // With A and B ticked, clearing B leaves a count of 1 and disables A; ticking B again enables
  // every box, and the count of 2 locks none.
  if (!clicked || clicked->isChecked())
    for (QCheckBox* box : boxes_) box->setEnabled(true);
  int ticked = 0;
  QCheckBox* last = nullptr;
  for (QCheckBox* box : boxes_)
    if (box->isChecked()) {
      ++ticked;
      last = box;
    }
  // With nothing ticked, last is still null, so it is used only for a count of exactly 1.
  if (ticked == 1) {
    last->setChecked(true);
    last->setEnabled(false);
  }
}
