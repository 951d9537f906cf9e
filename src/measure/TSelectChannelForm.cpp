/*
 * Lets the analyst pick which channels take over newly measured readings. The constructor builds
 * the boxes, clears the caller's three flags, and lets EnableChannels set the boxes for the
 * method's configuration. Each toggle runs UpdateOk, which gates the OK button. The dialog writes
 * straight into the caller's array, so that array must outlive it.
 */
#include "measure/TSelectChannelForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Method.h"
#include "foundation/Presenter.h"

TSelectChannelForm::TSelectChannelForm(Method& method, QWidget* owner, uint8_t (&replace)[3])
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), replace_(replace), method_(method) {
  setObjectName(QStringLiteral("SelectChannelForm"));
  setWindowTitle(QStringLiteral("Select channel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Please choose the channel which you want to replace"), this));
  auto* group = new QGroupBox(QStringLiteral("Channel option"), this);
  auto* boxes = new QVBoxLayout(group);
  FirstChannelCheckBox = new QCheckBox(QStringLiteral("A Channel"), group);
  FirstChannelCheckBox->setObjectName(QStringLiteral("FirstChannelCheckBox"));
  SecondChannelCheckBox = new QCheckBox(QStringLiteral("B Channel"), group);
  SecondChannelCheckBox->setObjectName(QStringLiteral("SecondChannelCheckBox"));
  ThirdChannelCheckBox = new QCheckBox(QStringLiteral("C Channel"), group);
  ThirdChannelCheckBox->setObjectName(QStringLiteral("ThirdChannelCheckBox"));
  for (QCheckBox* box : {FirstChannelCheckBox, SecondChannelCheckBox, ThirdChannelCheckBox}) boxes->addWidget(box);
  layout->addWidget(group);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
  connect(OKBtn, &QPushButton::clicked, this, &TSelectChannelForm::OKBtnClick);
  // OK with no channel would drop the new readings without a word.
  for (QCheckBox* box : {FirstChannelCheckBox, SecondChannelCheckBox, ThirdChannelCheckBox})
    connect(box, &QCheckBox::toggled, this, &TSelectChannelForm::UpdateOk);
  // Cleared before anything can be chosen, so the caller reads "replace nothing" unless OK is
  // pressed.
  for (uint8_t& r : replace_) r = 0;
  EnableChannels(method_.ChannelParams.ChannelConfig);
}

void TSelectChannelForm::EnableChannels(int config) {
  // Channel bits of the configurations A, B, C, A+B, A+C, B+C, A+B+C.
  static constexpr int kBits[7] = {1, 2, 4, 3, 5, 6, 7};
  // Bit 0 is A, bit 1 is B, bit 2 is C: config 4 gives 5, binary 101, which enables A and C. An
  // index outside 0..6 gives 0 and disables all three boxes.
  const int bits = config >= 0 && config < 7 ? kBits[config] : 0;
  const bool single = config >= 0 && config <= 2;
  QCheckBox* boxes[3] = {FirstChannelCheckBox, SecondChannelCheckBox, ThirdChannelCheckBox};
  for (int c = 0; c < 3; ++c) {
    const bool on = (bits >> c) & 1;
    boxes[c]->setEnabled(on);
    boxes[c]->setChecked(single && on);
  }
  // Needed besides the toggled signal, which is not sent when a box's tick stays the same.
  UpdateOk();
}

void TSelectChannelForm::UpdateOk() {
  bool any = false;
  for (QCheckBox* box : {FirstChannelCheckBox, SecondChannelCheckBox, ThirdChannelCheckBox})
    any = any || (box->isEnabled() && box->isChecked());
  OKBtn->setEnabled(any);
}

void TSelectChannelForm::OKBtnClick() {
  // Guards direct calls of this public method, which bypass the button's disabled state.
  if (!OKBtn->isEnabled()) return;
  replace_[0] = FirstChannelCheckBox->isChecked() ? 1 : 0;
  replace_[1] = SecondChannelCheckBox->isChecked() ? 1 : 0;
  replace_[2] = ThirdChannelCheckBox->isChecked() ? 1 : 0;
  accept();
}

QString TSelectChannelForm::DiscardQuestion() {
  return QStringLiteral("No channel is chosen: the readings just measured replace nothing and are discarded. "
                        "Discard them?");
}

void TSelectChannelForm::reject() {
  // Any answer but Yes leaves the dialog open with its ticks untouched.
  if (PresentMessage(DiscardQuestion(), windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  for (uint8_t& r : replace_) r = 0;
  QDialog::reject();
}
