#pragma once
// The standards table of the method as a grid model: row 0 is the header,
// row 1 the stock solution, row 2 + i standard i of ConcList.  Columns 0..3
// are "No.", "Rack No.", "Rack type" and "Position"; from column 4 on one
// concentration column per channel of the channel configuration, in A, B, C
// order.
//
// The model reads ConcList, StockParams, ChannelParams and the channel
// colours directly, and keeps the stock vial (rack, tray type and position
// of the stock solution; stored in no file).  Whether auto dilution is on
// comes from the page's "Auto dilute" box.  The row count the view knows
// follows ConcList at every Repaint.
#include "core/SizedTableModel.h"
#include <QColor>
#include <functional>

class Measurement;
class Method;

class StdGridModel : public SizedTableModel {
  Q_OBJECT
 public:
  static constexpr int kFirstChannelColumn = 4;
  static constexpr int kStockRow = 1;
  static constexpr int kFirstStandardRow = 2;

  StdGridModel(Method& method, Measurement& measurement, QObject* parent = nullptr);

  // The stock vial: 1, 1, 1 at program start and after "Default conc".
  int StockRack = 1;
  int StockTray = 1;
  static constexpr int kFirstStockPos = 1;
  int StockPos = kFirstStockPos;

  // Where the auto-dilution state comes from (the page's check box).
  void SetAutoDiluteSource(std::function<bool()> source);
  bool AutoDilute() const;

  // 4 + the number of channels; set by the page from the configuration.
  void SetColumnCount(int count);
  // The grid's current row: its "No." cell is painted blue.
  void SetCurrentRow(int row);
  int CurrentRow() const { return currentRow_; }

  // Cell editing is on between a double-click on a concentration cell and
  // the next stored edit.
  bool EditingEnabled = false;

  // The channel (0 A, 1 B, 2 C) of a column under the current
  // configuration; -1 for columns 0..3 and for columns without a channel.
  int ChannelOfColumn(int column) const;

  // What a cell shows and how it is painted.
  QString CellText(int row, int column) const;
  QColor CellBackground(int row, int column) const;
  QColor CellTextColor(int row, int column) const;
  bool CellBold(int row) const;

  // The editor's starting text of a cell: row 1 the stock values, rows 2
  // and later the standard's values.
  QString EditText(int column, int row) const;
  // Stores an edited concentration (the auto-dilution rule applies) and
  // switches editing off.  Text that is no number shows message 00 and
  // stores nothing; so does auto dilution over a zero stock (after the
  // edited channel took its value).
  void StoreEditText(int column, int row, const QString& text);

  // Brings the view's row count in line with ConcList and repaints every
  // cell.
  void Repaint();

  // Colours of the table.
  static QColor Blue() { return QColor(0, 0, 255); }
  static QColor MoneyGreen() { return QColor(192, 220, 192); }
  static QColor SkyBlue() { return QColor(166, 202, 240); }
  static QColor ButtonFace();

  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Rows the model holds for ConcList: its count + 2.
  static int WantedRows(const Measurement& measurement);

  Method& method_;
  Measurement& measurement_;

  std::function<bool()> autoDilute_;
  int currentRow_ = -1;
};
