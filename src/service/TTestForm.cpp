#include "service/TTestForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QVBoxLayout>

TTestForm* TestForm = nullptr;

TTestForm::TTestForm() : QWidget(nullptr, Qt::Tool) {
  setObjectName(QStringLiteral("TestForm"));
  setWindowTitle(QStringLiteral("Channel interference"));
  auto* layout = new QVBoxLayout(this);
  for (int c = 0; c < 3; ++c) {
    auto* box = new QCheckBox(QStringLiteral("Channel %1").arg(QChar(u'A' + c)), this);
    box->setObjectName(QStringLiteral("Channel%1CheckBox").arg(QChar(u'A' + c)));
    connect(box, &QCheckBox::toggled, this, [this] { UpdateMask(); });
    ChannelBoxes[c] = box;
    layout->addWidget(box);
  }
}

TTestForm::~TTestForm() {
  if (TestForm == this) TestForm = nullptr;
}

void TTestForm::UpdateMask() {
  int32_t mask = 0;
  for (int c = 0; c < 3; ++c)
    if (ChannelBoxes[c]->isChecked()) mask |= 1 << c;
  InterferenceLightOffMask = mask;
}

void TTestForm::ShowTopmost() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
  InterferenceTestMode = 1;
}

void TTestForm::closeEvent(QCloseEvent* event) {
  InterferenceTestMode = 0;
  QWidget::closeEvent(event);
  if (OnClosed) OnClosed();
}
