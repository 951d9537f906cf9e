#pragma once
// The result grid of the sample page: a table view over SampleGridModel
// without headers (row 0 and column 0 of the model are the fixed title row
// and column), rows 18 pixels high, columns 0 to 2 80 pixels wide, range
// selection.  Before each paint it brings its row count in line with the
// lists, so a new row, a deleted sample or a loaded file shows at the next
// repaint.
#include <QTableView>

class Method;
class Measurement;
class SampleGridModel;

class SampleGridView : public QTableView {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 18;
  static constexpr int kFixedColumnWidth = 80;

  SampleGridView(Method& method, Measurement& measurement, QWidget* parent = nullptr);
  SampleGridModel* Model() const { return model_; }
  // Row count and column widths brought up to date, then a repaint.
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void SyncLayout();
  SampleGridModel* model_ = nullptr;
};
