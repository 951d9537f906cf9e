#include "speciation/TSaParamForm.h"

TSaParamForm* SaParamForm = nullptr;
int32_t SaCurrentSampleNo = 1;

TSaParamForm::TSaParamForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SaParamForm"));
  setWindowTitle(QStringLiteral("Speciation settings"));
}

TSaParamForm::~TSaParamForm() {
  if (SaParamForm == this) SaParamForm = nullptr;
}
