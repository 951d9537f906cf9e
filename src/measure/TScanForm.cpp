/*
 * Builds an empty titled dialog and clears the global pointer when that instance dies.
 */
#include "measure/TScanForm.h"

TScanForm* ScanForm = nullptr;

TScanForm::TScanForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("ScanForm"));
  setWindowTitle(QStringLiteral("Scan"));
}

TScanForm::~TScanForm() {
  if (ScanForm == this) ScanForm = nullptr;
}
