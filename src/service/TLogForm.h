#pragma once
// The operation-log viewer "LogForm": a tree of periods (all the log, last
// month, yesterday, today) and the list of the chosen period's entries,
// sortable by each column, with a Clear command.
//
// Use: create it, run it with ShowModal, free it.  It lists "today" when it
// is made, as the rows were added (oldest first).  The list reads the
// period's rows a page at a time as it scrolls (OperationLogModel), so a
// log of years opens at once.  A click on a column header has the
// database order the period by that column; the date and the time order by
// the moment (day and time together), and the first click on "Date" lists
// the newest first.  The chosen order holds for every period listed
// afterwards.  "Today" comes from the log clock (SetLogToday), so tests can
// fix the date.  GUI thread only.
#include <QDate>
#include <QDialog>
#include <array>
#include <functional>

#include "platform/OperationLogDatabase.h"

class QLabel;
class QMenu;
class QAction;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class OperationLogModel;

// The date the viewer takes for today; an empty function restores the
// system date.
void SetLogToday(std::function<QDate()> today);
QDate LogToday();

// The rows that the tree node at `node` (0 all, 1 last month, 2 yesterday,
// 3 today) lists on `today`; false for any other node.
bool LogPeriodOfNode(int node, const QDate& today, OperationLogPeriod* period);

class TLogForm : public QDialog {
  Q_OBJECT
 public:
  enum Node : int { NodeAll = 0, NodeLastMonth = 1, NodeYesterday = 2, NodeToday = 3 };
  enum : int { ColumnCount = 4 };
  // Header images: none, sorted descending, sorted ascending.
  enum : int { NoImage = -1, ImageDescending = 2, ImageAscending = 3 };

  explicit TLogForm(QWidget* owner = nullptr);
  ~TLogForm() override;

  // ---- Handlers ----
  void SelectToday();
  // Lists the period of the selected node.
  void LogTreeChange();
  // A click on the header of `column` (or the Display item of that column).
  void LogListColumnClick(int column);
  // The Display item at `index` (0 date, 1 time, 2 user, 3 text).
  void SortbyDateClick(int index);
  // Ticks the Display item of the current sort column.
  void ViewMenuPopup();
  void ClearItemClick();
  void CloseItemClick();
  void OperateBtnClick();
  void ViewBtnClick();

  // ---- State ----
  int SortColumn() const { return sortColumn_; }
  bool SortAscending(int column) const { return column >= 0 && column < ColumnCount && direction_[column]; }
  int HeaderImage(int column) const;
  // The texts of row `row`: date, time, user, log.
  QStringList RowTexts(int row) const;
  // The rows listed so far (the list reads more as it scrolls).
  int RowCount() const;
  QString PanelText() const;
  QString TodayPanelText() const;
  QString FilePanelText() const;

  // ---- Controls ----
  QToolButton* OperateBtn = nullptr;
  QToolButton* ViewBtn = nullptr;
  QMenu* OperateMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QAction* ClearItem = nullptr;
  QAction* CloseItem = nullptr;
  std::array<QAction*, ColumnCount> SortItems{};
  QTabWidget* PageControl = nullptr;
  QTreeWidget* LogTree = nullptr;
  std::array<QTreeWidgetItem*, 4> Nodes{};
  QLabel* LogPanel = nullptr;
  QTreeView* LogList = nullptr;
  OperationLogModel* LogRows = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* TodayPanel = nullptr;
  QLabel* FilePanel = nullptr;

 private:
  void SetHeaderImage(int column, int image);
  void SortList();
  int SelectedNode() const;

  int sortColumn_ = 0;
  // The date column starts ascending, as the unsorted listing runs: its
  // first click turns it to the newest first.
  std::array<bool, ColumnCount> direction_{true, false, false, false};
  // A column was chosen: the listings follow its order.
  bool sorted_ = false;
  std::array<int, ColumnCount> images_{NoImage, NoImage, NoImage, NoImage};
};
