#include "setup/TMeterFrameForm_1.h"

TMeterFrameForm_1* MeterFrameForm_1 = nullptr;

TMeterFrameForm_1::TMeterFrameForm_1(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("MeterFrameForm_1"));
}

TMeterFrameForm_1::~TMeterFrameForm_1() {
  if (MeterFrameForm_1 == this) MeterFrameForm_1 = nullptr;
}
