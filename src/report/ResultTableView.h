#pragma once
// The result grid of the report page: a table view over ResultTableModel
// without headers (row 0 and column 0 of the model are the grid's fixed
// title row and column), no editing, one selected cell.
//
// The grid follows the sample lists by itself: before each paint it
// compares its row count with the lists (1 + standards of the fit +
// unknowns) and corrects it, so a new reading, a deleted sample or a
// standard left out of the fit shows at the next repaint.
#include <QTableView>

class Measurement;
class Method;
class ResultTableModel;

class ResultTableView : public QTableView {
  Q_OBJECT
 public:
  static constexpr int kDefaultColumnWidth = 64;
  static constexpr int kRowHeight = 20;

  ResultTableView(Method& method, Measurement& measurement, QWidget* parent = nullptr);

  ResultTableModel* Model() const { return model_; }

  // The width of a value column: a value of five integer digits and four
  // decimals ("154.4459" and wider) in the grid's font after the cell's left
  // margin, never less than kDefaultColumnWidth.  New columns take it.
  int ValueColumnWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Every change of the selected cell repaints the whole grid.
  void ResultListGridSelectCell();

  ResultTableModel* model_ = nullptr;
};
