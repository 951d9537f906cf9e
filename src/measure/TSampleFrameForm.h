#pragma once
// The sample table frame of the sample page: a pasted frame holding the
// result grid of the samples with its tabs and the list of the current
// sample's repeat readings.
#include <functional>

#include "measure/TPasteFrameForm.h"

class QTabBar;
class QTableWidget;
class QTreeWidget;

class TSampleFrameForm : public TPasteFrameForm {
  Q_OBJECT
 public:
  explicit TSampleFrameForm(QWidget* parent);

  // Export of the result table (the export dialog); nothing yet.
  void ExportResults() {}
  // Gives the grid and the repeat list their popup menus back after a run
  // took them away; nothing yet.
  void RestorePopupMenus() {}

  QTableWidget* Grid = nullptr;
  QTabBar* TabSet = nullptr;
  QTreeWidget* RepeatList = nullptr;
  // Remeasure and dilute requests for the row of key `key` (grid row - 1).
  std::function<void(int key)> OnRemeasure;
  std::function<void(int key)> OnDilute;
};
