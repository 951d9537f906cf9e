#pragma once
// The results frame of the sample page: a pasted frame holding the result
// grid of every row of the measurement (carrier blanks, standards, sample
// blanks, samples) under five tabs (IF, Conc, SD, RSD(%), D.L) and, beside
// it, the repeat readings of the selected row.  The frame keeps no copy of
// the results: it reads and changes the measurement's lists in place, and
// asks the sample page for anything that measures.
//
// Through the grid's menu the analyst remeasures, dilutes, leaves standards
// out of the calibration fit, deletes measured samples, retests the carrier
// blank and exports; through the repeat list's menu a single reading is
// deleted and the row recalculated.  Every change of the results is
// reported through the measurement's ResultsChanged.
#include <functional>

#include "core/SampleRecords.h"
#include "measure/TPasteFrameForm.h"

class QAction;
class QMenu;
class QPainter;
class QLabel;
class QTabBar;
class QTreeWidget;
class IMainWindowPanels;
class Measurement;
class Method;
class Session;
class SampleGridView;
class TSampleForm;
class TSampleSinglePrintForm;

class TSampleFrameForm : public TPasteFrameForm {
  Q_OBJECT
 public:
  // `page`: the sample page whose run and plots the frame uses; null for a
  // frame on its own (nothing runs then and no plot is drawn).
  // `panels`: the main window's panels (the busy text of the print).
  TSampleFrameForm(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                   QWidget* parent, TSampleForm* page = nullptr);

  // The text of a cell: tab 0..4, the row's record, grid column 0..6.  The
  // exports of the result table and the printed measurement table use it.
  static QString GetSampleCellText(Method& method, Measurement& measurement, int tab, const SAMPLE_PARAMS* s,
                                   int column);

  // ---- Grid ----
  // Columns of the grid (4 + channels of the configuration).
  void SetColumnCount(int count);
  int CurrentRow() const;
  // Makes (column, row) the current cell; runs the selection.
  void SetCurrentCell(int column, int row);
  // Row count brought in line with the lists and a repaint.
  void RepaintGrid();
  // A cell became current: clears the plots (not while measuring), switches
  // the correction-factor editing on for sample rows of the "D.L" tab, and
  // otherwise shows the row's readings and its first trace.
  void GridSelectCell(int column, int row);
  // Editing of the correction factor on the "D.L" tab.
  QString GridGetEditText(int column, int row) const;
  void GridSetEditText(int column, int row, const QString& text);

  // ---- Grid menu ----
  // Enables the items for the current row.
  void GridPopupMenuPopup();
  void RemeasureItemClick();
  void DiluteItemClick();
  void DoFitItemClick();
  void DeleteItemClick();
  void ReTestStdBlankClick();
  // Both need right 7.
  void ExportItemClick();
  // "Export data settings" (TExportDataForm), modal.
  void SetExportParamItemClick();
  // The export of the sample table: the main window installs the routine
  // (the export lives with the other exports); nothing without it.
  void ExportResults();
  std::function<void()> OnExportResults;
  // Gives the grid and the repeat list their menus back after a run.
  void RestorePopupMenus();

  // ---- Repeat readings ----
  // The row's readings into the repeat list (up to the first all-zero
  // reading), one column per channel of the configuration.
  void FillRepeatList(const SAMPLE_PARAMS& s);
  // The row's first `shown` readings (0..20) into the repeat list.
  void FillRepeatList(const SAMPLE_PARAMS& s, int shown);
  // One stored trace on the sample page's three plots.
  void DrawStoredCurve(const TDoubleChannelDataList& trace);
  // The trace of the clicked reading.
  void RepeatListClick();
  // Deletes the selected reading (the last one while DiscardLastReading is
  // set) from the row shown and recalculates it.
  void DelItemClick();
  // ---- Print of the repeat readings ----
  // Right 8 and a printer, then the print dialog with the RSD/DL/SCAN
  // panel, then the pages on the program's printer.  Nothing while the
  // dialog of this command is open (a preview opened from its panel).
  void PrintItemClick();
  // The dialog's show and close: the panel in and out.
  void PrintDlgShow(QString& title, QWidget*& frame, int frameTop, int& frameHeight, int dlgWidth);
  void PrintDlgClose();
  // The preview of the repeat readings (source kind 1); prints through
  // PrintItemClick when the preview's Print closed it.
  void PrintPreview();
  // The page routine of the print and of the preview (see TPreviewBox):
  // `preview` 0 draws every page on the printer canvas; in the preview
  // `count` 1 returns the number of pages, else draws page `page` and
  // returns 0.  The page is `width` x `height`.
  int PrintResults(QPainter& canvas, QWidget* control, int width, int height, int preview, int page, int count);
  // 0 RSD, 1 DL, 2 SCAN; 0 for every new frame.
  int PrintOption = 0;
  // The panel of the open print dialog, else null.
  TSampleSinglePrintForm* SinglePrintFrame = nullptr;
  // Signal, concentration, SD and RSD of row `index` of `list` from its
  // readings; `measurement` (which holds the list) tells ResultsChanged.
  static void RecalcSample(Method& method, Measurement& measurement, TSampleList* list, int index);
  // Per channel column c of the repeat list, start[c - 1] := the first
  // index of the window of 7 (RSD) or 11 (SD) readings with the smallest
  // spread; the caller's value stays when no window is examined.
  void FindMinRsdWindow(int start[]);
  void FindMinSdWindow(int start[]);

  SampleGridView* Grid = nullptr;
  QTabBar* TabSet = nullptr;
  // Beside the tabs on the Conc tab: what its values leave out (the report
  // page's result table applies the dilution, amount and volume).
  QLabel* ConcNote = nullptr;
  QTreeWidget* RepeatList = nullptr;
  QMenu* GridPopupMenu = nullptr;
  QAction* DoFitItem = nullptr;
  QAction* DeleteItem = nullptr;
  QAction* DiluteItem = nullptr;
  QAction* RemeasureItem = nullptr;
  QAction* ExportItem = nullptr;
  QAction* SetExportParamItem = nullptr;
  QAction* ReTestStdBlank = nullptr;
  QMenu* RepeatPopupMenu = nullptr;
  QAction* DelItem = nullptr;
  QAction* PrintItem = nullptr;

  // Resize hit code of the last pointer position over the border, -1 none.
  int HitCode = -1;
  // Number of the row whose readings the repeat list shows.
  int SelectedKey = 0;
  // Remeasure and dilute requests for the row of key `key` (grid row - 1).
  std::function<void(int key)> OnRemeasure;
  std::function<void(int key)> OnDilute;

 private:
  void FindMinWindows(int w, bool rsd, int start[]);
  void ShowGridMenu(const QPoint& pos);
  void ClearPlots();
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
  TSampleForm* page_ = nullptr;
  bool printDialogOpen_ = false;
};
