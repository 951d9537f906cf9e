#pragma once
// The two name-to-id lists of the document manager (industry categories
// and element categories), loaded once at start-up, and the rule by which
// every page fills its two choice boxes from them.
#include <QString>

#include "NameIdMap.h"

class QComboBox;

// The text of index 0 of every choice box: nothing chosen.
inline const QString kNothingChosen = QStringLiteral("未选择");
// The caption of the program's plain message boxes.
inline const QString kApplicationName = QStringLiteral("Lumiscribe");

class DocumentLists {
 public:
  // Reads both lists through one connection.  No database: both stay empty
  // and nothing is shown.  A read error shows its text in a box; the rows
  // read before it stay.
  void LoadLists();
  // Empties both boxes, adds "未选择" (selected) and then every name in
  // list order.
  void FillChoiceBoxes(QComboBox* categoryBox, QComboBox* elementBox) const;

  NameIdMap categoryIds;
  NameIdMap elementIds;
};
