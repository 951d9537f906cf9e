#pragma once
// The sample table of the method as a grid model over UnkList: row 0 is the
// header, row r (1..n) sample r - 1.  Columns 0..7 are "No.", "Name",
// "Type", "W/V(V/V)", "Rack No.", "Rack Type", "Pos." and "Blank
// correction"; from column 8 on one unit column per channel of the channel
// configuration, in A, B, C order.
//
// The cells are read from the lists at every request; the model holds only
// its row and column counts (Repaint brings the rows in line with UnkList:
// n + 1, and 2 while the list is empty).  Nothing is ever editable.
#include <QColor>
#include <QString>

#include "core/SampleRecords.h"
#include "core/SizedTableModel.h"

class Measurement;
class Method;

class SampleTableModel : public SizedTableModel {
  Q_OBJECT
 public:
  static constexpr int kFixedColumns = 8;
  static constexpr int kNameColumn = 1;
  static constexpr int kKindColumn = 2;
  static constexpr int kDilutionColumn = 3;
  static constexpr int kPositionColumn = 6;
  static constexpr int kBlankColumn = 7;
  static constexpr int kFirstUnitColumn = 8;
  static constexpr int kUnitColumnWidth = 75;

  SampleTableModel(Method& method, Measurement& measurement, QObject* parent = nullptr);

  // 8 + the number of channels; set by the page from the configuration.
  void SetColumnCount(int count);
  // The grid's current row: its "No." cell is painted blue.
  void SetCurrentRow(int row);
  int CurrentRow() const { return currentRow_; }

  // The sample shown in table row `row` (1..n); null for the header and
  // outside the list.
  SAMPLE_PARAMS* SampleAtRow(int row) const;
  // The channel (0 A, 1 B, 2 C) whose unit a column shows under the channel
  // configuration; -1 for the fixed columns and columns without a channel.
  int ChannelOfColumn(int column) const;

  // Unit name of index `unit` for a liquid (kind 0) or solid (kind 1)
  // sample; empty for an index the kind has no name for.
  static QString UnitName(int kind, int unit);

  // What a cell shows and how it is painted.
  QString CellText(int row, int column) const;
  QColor CellBackground(int row, int column) const;
  QColor CellTextColor(int row, int column) const;
  bool CellBold(int row) const { return row == 0; }

  // Brings the row count in line with UnkList and repaints every cell.
  void Repaint();

  static QColor Blue() { return QColor(0, 0, 255); }
  static QColor Cream() { return QColor(252, 248, 199); }
  static QColor SkyBlue() { return QColor(166, 202, 240); }
  static QColor ButtonFace();

  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  static int WantedRows(const Measurement& measurement);
  Method& method_;
  Measurement& measurement_;
  int currentRow_ = -1;
};
