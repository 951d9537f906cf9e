#pragma once
// The "Standard conc." tab of the setup page: the standards table over
// ConcList, the concentration units, auto dilution, the standards' rack, the
// table's popup commands and the two checks made before the tab is left.
#include <QWidget>

#include "core/ParamRecords.h"

class ISetupPageHost;
class Measurement;
struct SampleEntryMemory;
class Method;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTableView;
class StdGridModel;

class TSetupStandardsTab : public QWidget {
  Q_OBJECT
 public:
  // `entry`: what the Set Tube dialog remembers (the setup page's); `host`:
  // told when the standards' titles change.
  TSetupStandardsTab(Method& method, Measurement& measurement, SampleEntryMemory& entry, ISetupPageHost& host,
                     QWidget* owner = nullptr);

  // The unit lists from the stock parameters and the "Auto dilute" box.
  void LoadConcUnits(STOCK_PARAMS params);
  // The unit rows of the channels of detected channel mode `mode` (0..6;
  // any other mode leaves them).
  void ShowUnitRows(int mode);
  // The constructor's column widths of the standards table.
  void SetInitialColumnWidths();
  // The rack list of rack 1..3 and its handler.
  QComboBox* RackList(int rack) const;
  void RackChange(int rack, QObject* sender);
  // The tray type of the first sample blank, else sample, on rack `rack`
  // whose tray type differs from `trayIndex`; -1 when there is none.
  int FindTrayConflict(int rack, int trayIndex) const;
  static int FindTrayConflict(const Measurement& measurement, int rack, int trayIndex);
  // The standards (ConcList) on tray `tray` of rack `rack`.
  static void PutStandardsOnTray(Measurement& measurement, int rack, int tray);
  // The standards' cups: with auto dilution every standard from the stock
  // vial at `stockPos` and the zero standard from none, else one cup each.
  static void PlaceStandardCups(Measurement& measurement, bool autoDilute, int stockPos);

  // With "Auto dilute" ticked: false when the stock concentration of a
  // channel of the configuration is 0.  True otherwise.
  bool CheckStockConcentration() const;
  // 0 without "Auto dilute" and for any kind but 2.  Kind 2: 2 when a
  // standard of a channel of the configuration exceeds that channel's stock
  // concentration, else 0.
  int CheckAutoDiluteStandards(int kind) const;
  // The two checks for a tab not built yet, whose box would show
  // `autoDilute`.
  static bool StockConcentrationsSet(const Method& method, bool autoDilute);
  static int StandardsAboveStock(const Method& method, const Measurement& measurement, bool autoDilute, int kind);

  // Handlers of the rack lists and the auto dilution box.
  void StdComboBox1Change(QObject* sender);
  void StdComboBox2Change(QObject* sender);
  void StdComboBox3Change(QObject* sender);
  void AutoStdCheckBoxClick(QObject* sender);
  void StdGridDblClick();
  // A press of `button` on the cell at (column, row); -1 outside the cells.
  void StdGridMouseDown(Qt::MouseButton button, int column, int row);
  void StdGridSelectCell(int column, int row);
  QString StdGridGetEditText(int column, int row) const;
  void StdGridSetEditText(int column, int row, const QString& text);
  void FirstStdUnitComboBoxChange();
  void ChangeStdPopupMenuPopup();
  void AddStdMenuItemClick();
  void InsertStdMenuItemClick();
  void DeleteStdMenuItemClick();
  void ClearStdMenuItemClick();
  void DefaultMenuItemClick();
  void ChangeStdPosItemClick();
  // Bound to no control: repaints the standards grid.
  void ListApplyBtnClick();

  QGroupBox* RzGroupBox4 = nullptr;
  QTableView* StdGrid = nullptr;
  StdGridModel* StdModel = nullptr;  // the table over ConcList; keeps the stock vial
  QMenu* ChangeStdPopupMenu = nullptr;
  QAction* AddStdMenuItem = nullptr;
  QAction* InsertStdMenuItem = nullptr;
  QAction* DeleteStdMenuItem = nullptr;
  QAction* ClearStdMenuItem = nullptr;
  QAction* DefaultMenuItem = nullptr;
  QAction* ChangeStdPosItem = nullptr;
  QCheckBox* AutoStdCheckBox = nullptr;
  QGroupBox* UnitGroupBox = nullptr;
  QLabel* FirstStdUnitLabel = nullptr;
  QLabel* SecondStdUnitLabel = nullptr;
  QLabel* ThirdStdUnitLabel = nullptr;
  QComboBox* FirstStdUnitComboBox = nullptr;
  QComboBox* SecondStdUnitComboBox = nullptr;
  QComboBox* ThirdStdUnitComboBox = nullptr;
  QGroupBox* RzGroupBox2 = nullptr;
  QComboBox* StdComboBox1 = nullptr;
  QComboBox* StdComboBox2 = nullptr;
  QComboBox* StdComboBox3 = nullptr;
  QLabel* StdFirstAreaImage = nullptr;
  QLabel* StdSecondAreaImage = nullptr;
  QLabel* StdThirdAreaImage = nullptr;
  // Hidden tray pictures: 32, 18, 10 and 55 tubes.
  QLabel* CanImage1 = nullptr;
  QLabel* CanImage2 = nullptr;
  QLabel* CanImage3 = nullptr;
  QLabel* CanImage5 = nullptr;

 private:
  void BuildForm();
  // The table's menu and signal bindings.
  void BuildStdPopupMenu();
  void BindStandardsTable();
  // Tray choice of the standards' rack `rack`.
  void StdRackChosen(int rack);
  // The selection's top, bottom, left and right rows and columns (the
  // current cell when nothing is selected); false when there is neither.
  bool StdSelection(int* top, int* bottom, int* left, int* right) const;
  // Current row of StdGrid (-1 when none).
  int StdCurrentRow() const;

  // The standards table's selection remembered when its menu opened.
  int stdSelTop_ = -1;
  int stdSelBottom_ = -1;
  int stdSelColumn_ = -1;

  Method& method_;
  Measurement& measurement_;
  SampleEntryMemory& entry_;
  ISetupPageHost& host_;
};
