/*
 * Lets the user pick which channels' lamps are switched off, and passes that choice to the
 * measurement through two of its fields. The boxes write a bit mask on each click, while showing
 * and closing the window set and clear the mode. The form holds the measurement by reference, so
 * the measurement must outlive it.
 */
#include "service/TTestForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "core/Measurement.h"


TTestForm::TTestForm(Measurement& measurement) : QWidget(nullptr, Qt::Tool), measurement_(measurement) {
  setObjectName(QStringLiteral("TestForm"));
  setWindowTitle(QStringLiteral("Channel Interference Measuring Mode"));
  resize(323, 125);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  Group = new QGroupBox(QStringLiteral("Turn off the sample measuring light source dynamically"), this);
  auto* boxes = new QHBoxLayout(Group);
  // The clicked signal comes from user clicks and not from setChecked, so ticking a box in code
  // leaves the mask unchanged until chkClick runs.
  auto box = [this](const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, Group);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QCheckBox::clicked, this, [this] { chkClick(); });
    return b;
  };
  chkA = box("chkA", QStringLiteral("Channel A"));
  chkB = box("chkB", QStringLiteral("Channel B"));
  chkC = box("chkC", QStringLiteral("Channel C"));
  for (QCheckBox* b : {chkA, chkB, chkC}) boxes->addWidget(b);
  layout->addWidget(Group);
  Note = new QLabel(QStringLiteral("Notice: Don't close this windows in the measurement process."), this);
  layout->addWidget(Note);
}

TTestForm::~TTestForm() {
}

void TTestForm::chkClick() {
  // Rebuilt from all three boxes each time: A and C ticked give 1 | 4 = 5, none gives 0.
  int32_t mask = 0;
  if (chkA->isChecked()) mask |= 1;
  if (chkB->isChecked()) mask |= 2;
  if (chkC->isChecked()) mask |= 4;
  measurement_.InterferenceLightOffMask = mask;
}

void TTestForm::ShowTopmost() {
  // Changing a window flag hides a visible widget, so show() must come after it.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
  measurement_.InterferenceTestMode = 1;
}

void TTestForm::closeEvent(QCloseEvent* event) {
  // Cleared before OnClosed runs, so the callback already sees the mode off.
  measurement_.InterferenceTestMode = 0;
  QWidget::closeEvent(event);
  if (OnClosed) OnClosed();
}
