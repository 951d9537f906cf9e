#pragma once
// The bar-code window of the sample page.  The main window creates it once
// with itself as owner; it lives until the program ends.
#include <QDialog>

class TScanForm : public QDialog {
  Q_OBJECT
 public:
  explicit TScanForm(QWidget* owner);
  ~TScanForm() override;
};

// The bar-code window, or null until the main window has created it.
extern TScanForm* ScanForm;
