#pragma once
// The settings dialog of the speciation accessory.  The main window creates
// it once with itself as owner; it is freed with the main window.
#include <QDialog>
#include <cstdint>

// The current speciation sample (1 at start).
extern int32_t SaCurrentSampleNo;

class TSaParamForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSaParamForm(QWidget* owner);
  ~TSaParamForm() override;
};

// The speciation settings dialog, or null until the main window created it.
extern TSaParamForm* SaParamForm;
