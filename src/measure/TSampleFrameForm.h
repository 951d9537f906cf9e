#pragma once
// The sample table frame of the sample page: the string grid of the samples
// and the list of the current sample's repeat readings.
#include <QFrame>

class QTableWidget;
class QTreeWidget;

class TSampleFrameForm : public QFrame {
  Q_OBJECT
 public:
  explicit TSampleFrameForm(QWidget* parent);

  QTableWidget* Grid = nullptr;
  QTreeWidget* RepeatList = nullptr;
};
