#pragma once
// "Export data settings": which result kinds the sample-table export
// writes.  Every check box of ExportGroupBox stands for the export flag
// SystemParams.ExportItem[Tag] of its "Tag" property (0 IF, 1 Conc, 2 SD,
// 3 RSD).  Apply stores the boxes and closes with OK; Cancel closes
// without storing.
#include <QDialog>

#include "core/ParamRecords.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

class Method;

class TExportDataForm : public QDialog {
  Q_OBJECT
 public:
  explicit TExportDataForm(Method& method, QWidget* owner = nullptr);

  // Ticks each box whose flag is on in `params`, clears the others.
  void LoadOptions(const SYSTEM_PARAMS& params);
  // Each box's state into its flag of SystemParams; true when stored.
  bool SaveOptions();
  void AcceptBtnClick();
  void CancelClick();

  QGroupBox* ExportGroupBox = nullptr;
  QCheckBox* ExportAbsCheckBox = nullptr;
  QCheckBox* ExportConcCheckBox = nullptr;
  QCheckBox* ExportSDCheckBox = nullptr;
  QCheckBox* ExportRSDCheckBox = nullptr;
  QPushButton* AcceptBtn = nullptr;
  QPushButton* Cancel = nullptr;

 private:
  // The option boxes with their flag index (the Tag), in the group.
  QList<QPair<QCheckBox*, int>> TaggedBoxes() const;
  Method& method_;
};
