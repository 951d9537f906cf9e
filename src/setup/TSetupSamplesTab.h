#pragma once
// The "Sample settings" tab of the setup page: the sample table over
// UnkList, the three sample racks, the table's popup commands, keys and
// double-clicks, and the sample-blank and barcode buttons.
#include <QWidget>
#include <functional>

class Measurement;
struct SampleEntryMemory;
class Method;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class SampleTableModel;
class TScanForm;
struct RunState;

// The object "Loading Method" passes as the sender of the sample-rack
// handlers, so that they skip the interactive part of a tray change.
// Created on first use and kept for the life of the program.
QObject* ProgrammaticChangeMarker();

// True, after saying so, while a measurement runs: the commands that
// insert, delete or reorder rows of the sample or standards table refuse
// then, so no row the run holds goes.
bool RefusedDuringRun(Measurement& measurement);

class TSetupSamplesTab : public QWidget {
  Q_OBJECT
 public:
  // The delete commands keep the run's position and its reference to its
  // current row (the measurement's run state) valid.
  // `entry`: what the sample entry dialogs remember (the setup page's).
  TSetupSamplesTab(Method& method, Measurement& measurement, SampleEntryMemory& entry, QWidget* owner = nullptr);

  // The tray type the standards' rack list shows for rack `rack` (1..3;
  // -1 when it shows none); unset, the standards use no rack.
  std::function<int(int rack)> StandardsTray;
  // The bar-code window the "Barcode" button starts (the main window's, built
  // when first asked for); none while unset.
  std::function<TScanForm*()> ScanWindow;

  // The constructor's column widths: column 0 of SampleGrid 55 pixels, the
  // others shares of the grid's width (again when the grid is first shown).
  void SetInitialColumnWidths();
  // Sets the model's column count and repaints.
  void SetColumnCount(int columns);
  // The rack list of rack 1..3 and its handler.
  QComboBox* RackList(int rack) const;
  void RackChange(int rack, QObject* sender);
  // True (after its message, with the sample's row selected) when a sample
  // sits on a vial position beyond its tray.
  bool CheckRackCapacity();

  void SampleGridSelectCell(int column, int row);
  // A press of `button` on the cell at (column, row); -1 outside the cells.
  void SampleGridMouseDown(Qt::MouseButton button, int column, int row);
  void SampleGridDblClick();
  // Delete and Enter (other keys do nothing); true when the key was used.
  bool SampleGridKeyDown(int key);
  void ChangeUnkPopupMenuPopup();
  void ChangeNameItemClick();
  void LiquidItemClick();
  void SolidItemClick();
  void ChangeDilutionRatioItemClick();
  void ChangePosItemClick();
  void DeductBlankItemClick();
  void mgL1Click() { SetSelectedSampleUnits(0); }
  void ugL1Click() { SetSelectedSampleUnits(1); }
  void ugmL1Click() { SetSelectedSampleUnits(2); }
  void ngmL1Click() { SetSelectedSampleUnits(3); }
  void ngg1Click() { SetSelectedSampleUnits(4); }
  void InsertItemClick();
  void DeleteItemClick();
  void ClearItemClick();
  void SetBlankButtonClick();
  void ScanButtonClick();
  void ComboBox1Change(QObject* sender);
  void ComboBox2Change(QObject* sender);
  void ComboBox3Change(QObject* sender);
  // Vials of rack `rack` on tray type `trayType` taken before the samples:
  // the standards (or the stock vial with auto dilution) and the distinct
  // positions of the sample blanks on that rack and tray.
  int CountUsedRackPositions(int rack, int trayType) const;
  // Unit index `unit` for the channel of the remembered column, on the
  // remembered rows (ng/g only on solid samples).
  void SetSelectedSampleUnits(int unit);
  // The sample table's selection remembered when its menu opened or a key
  // was pressed: table rows and column.
  int UnkSelTop() const { return unkSelTop_; }
  int UnkSelBottom() const { return unkSelBottom_; }
  int UnkSelColumn() const { return unkSelColumn_; }

  QTableView* SampleGrid = nullptr;
  SampleTableModel* SampleModel = nullptr;  // the table over UnkList
  QGroupBox* RzGroupBox1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QLabel* FirstAreaImage = nullptr;
  QLabel* SecondAreaImage = nullptr;
  QLabel* ThirdAreaImage = nullptr;
  QPushButton* SetBlankButton = nullptr;
  QPushButton* ScanButton = nullptr;

  QMenu* ChangeUnkPopupMenu = nullptr;
  QAction* ChangeNameItem = nullptr;           // "Modify name"
  QAction* ModalityItem = nullptr;             // "Modify modality"
  QAction* LiquidItem = nullptr;
  QAction* SolidItem = nullptr;
  QAction* ChangeDilutionRatioItem = nullptr;  // "Modify dilution ratio"
  QAction* ChangePosItem = nullptr;            // "Change position"
  QAction* DeductBlankItem = nullptr;          // "Deduction of blank"
  QAction* UnitItem = nullptr;                 // "Modify unit"
  QAction* mgL1 = nullptr;
  QAction* ugL1 = nullptr;
  QAction* ugmL1 = nullptr;
  QAction* ngmL1 = nullptr;
  QAction* ngg1 = nullptr;
  QAction* InsertItem = nullptr;               // "Instert sample"
  QAction* DeleteItem = nullptr;               // "Delate sample"
  QAction* ClearItem = nullptr;                // "Delete all"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  void BuildSamplePopupMenu();
  void BindSampleTable();
  void SetSampleColumnWidths();
  void SampleRackChosen(int rack, QObject* sender);
  int StandardsTrayOf(int rack) const;
  bool SampleSelection(int* top, int* bottom, int* left, int* right) const;
  bool RememberSampleSelection();
  int SampleCurrentRow() const;
  // Opens the Set Tube dialog on names and renames rows top..bottom.
  bool RenameSampleRows(int top, int bottom, const QString& preset);
  void SetSamplePosition(int row);
  void SetSampleKinds(int kind);
  // Deletes sample `index` of UnkList when it is unmeasured, after moving
  // the run off it; true when it was deleted.
  bool DeleteUnmeasuredSample(int index);
  // Repaints this table and the sample page's, and marks the results
  // changed when `changed`.
  void SampleTableChanged(bool changed);
  RunState* CurrentRunState() const;

  int unkSelTop_ = -1;
  int unkSelBottom_ = -1;
  int unkSelColumn_ = -1;
  bool sampleWidthsSet_ = false;

  Method& method_;
  Measurement& measurement_;
  SampleEntryMemory& entry_;
};
