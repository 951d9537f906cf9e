#pragma once
// "Sample blank settings": up to five sample blanks of the method, each
// ticked in a check list with its rack, tray type and vial position.  The
// ticked rows always form a prefix.  Apply checks the rows against the
// standards' racks (one rack holds one tray type: a differing type is
// corrected, a message asks to apply again and nothing else changes), then
// deletes the sample blanks of the unticked rows (one question names the
// measured ones first; No leaves every blank and the dialog open), creates
// the records of newly ticked rows, writes their places and flags every sample of UnkList to have all sample blanks
// deducted.  Cancel changes nothing.
//
// Use: construct (the rows come from UnkBlankList and, with no sample
// blanks yet, from the standards' racks), ShowModal.
#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;

class Method;
class Measurement;

class TSampleBlankForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRows = 5;

  // The standards' racks as the setup page's standards table has them: the
  // tray type (0 none, 1..4) of racks 1, 2, 3 and the vial position of the
  // last standard.
  struct StandardRacks {
    std::array<int, 3> trays{0, 0, 0};
    int lastPosition = 0;
  };
  // The standards' racks: from `standardRacks` (the setup page's), or while
  // it is empty from the measurement's concentration rows (the tray of each
  // standard's rack, the last row's position).
  StandardRacks CurrentStandardRacks() const;

  TSampleBlankForm(Method& method, Measurement& measurement, std::function<StandardRacks()> standardRacks = {},
                   QWidget* owner = nullptr);

  // Number of ticked rows whose tray type was corrected to the standards'.
  int CheckRackTypes();
  void ApplyBtnClick();
  void CheckList_addChange(int item);
  void Blank1AreaComboBoxChange();
  void Blank1DiskComboBoxChange();
  void Blank1PosEditChange();

  bool Ticked(int row) const;
  void SetTicked(int row, bool on);

  QListWidget* CheckList_add = nullptr;
  QComboBox* AreaComboBox[kRows] = {};
  QComboBox* DiskComboBox[kRows] = {};
  QSpinBox* PosEdit[kRows] = {};
  QPushButton* ApplyBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void LoadRows();
  void EnableRows();
  bool loading_ = false;
  Method& method_;
  Measurement& measurement_;
  std::function<StandardRacks()> standardRacks_;
};
