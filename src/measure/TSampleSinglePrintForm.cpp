/*
 * Offers three exclusive print options and a preview, working directly on the frame it was given.
 * The constructor shows the frame's current PrintOption, each click writes the new one back, and
 * the preview button calls the frame's PrintPreview, which draws with that value. No copy of the
 * option is kept here.
 */
#include "measure/TSampleSinglePrintForm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "measure/TSampleFrameForm.h"
#include "widgets/Faces.h"

TSampleSinglePrintForm::TSampleSinglePrintForm(TSampleFrameForm* frame) : QWidget(nullptr), frame_(frame) {
  setObjectName(QStringLiteral("SampleSinglePrintForm"));
  setFont(DialogFace(11));
  setWindowFlags(Qt::FramelessWindowHint);
  resize(395, 76);
  GroupBox = new QGroupBox(QStringLiteral("Print options"), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  GroupBox->setGeometry(12, 8, 369, 57);
  auto radio = [this](const char* name, const char* caption, int left) {
    auto* button = new QRadioButton(QLatin1String(caption), GroupBox);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 24, 64, 17);
    // The clicked signal comes from the user and not from setChecked, so selecting the initial
    // button below does not write to the frame.
    connect(button, &QRadioButton::clicked, this, &TSampleSinglePrintForm::RadioButton1Click);
    return button;
  };
  RadioButton1 = radio("RadioButton1", "RSD", 16);
  RadioButton2 = radio("RadioButton2", "DL", 88);
  RadioButton3 = radio("RadioButton3", "SCAN", 160);
  RadioButton1->setChecked(true);
  PreviewBtn = new QPushButton(QStringLiteral("Preview"), GroupBox);
  PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
  PreviewBtn->setGeometry(295, 24, 65, 25);
  connect(PreviewBtn, &QPushButton::clicked, this, &TSampleSinglePrintForm::PreviewBtnClick);

  // Without a frame the panel shows RSD, and both click handlers do nothing.
  const int option = frame_ ? frame_->PrintOption : 0;
  if (option == 1)
    RadioButton2->setChecked(true);
  else if (option == 2)
    RadioButton3->setChecked(true);
  else if (option == 0)
    RadioButton1->setChecked(true);
  SizeCaptionsFromText(this);
}

void TSampleSinglePrintForm::RadioButton1Click() {
  if (!frame_) return;
  // The buttons share the group box as parent, so Qt keeps them exclusive and one handler can
  // serve all three.
  if (RadioButton1->isChecked())
    frame_->PrintOption = 0;
  else if (RadioButton2->isChecked())
    frame_->PrintOption = 1;
  else if (RadioButton3->isChecked())
    frame_->PrintOption = 2;
}

void TSampleSinglePrintForm::PreviewBtnClick() {
  if (frame_) frame_->PrintPreview();
}
