#pragma once
// The result table as an item model: row 0 the titles, then the standards of
// the calibration fit, then the unknown samples; columns No., Name and, per
// channel of the method's configuration (A, B, C order), IF, Conc. and Unit.
//
// Texts, colours and fonts are read from the lists at every request
// (report/ResultCellTexts.h); only the row and column counts are held, so
// that the views stay consistent: SyncRowCount brings the row count in line
// with the lists, SetColumnCount changes the column count.
#include "core/SizedTableModel.h"
#include <QColor>

class Measurement;
class Method;

class ResultTableModel : public SizedTableModel {
  Q_OBJECT
 public:
  // Cell backgrounds.
  static inline const QColor kStandardColor{192, 220, 192};
  static inline const QColor kUnknownColor{252, 248, 199};
  static inline const QColor kSelectedColor{166, 202, 240};
  static inline const QColor kTitleColor{0, 0, 255};
  // Tool tip of the concentration columns.
  static constexpr const char* kConcToolTip =
      "Concentration of the original sample: the measured solution's concentration x dilution multiple "
      "x volume / amount, in the sample's unit";

  ResultTableModel(Method& method, Measurement& measurement, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The row count the lists ask for: 1 + standards of the fit + unknowns.
  int WantedRowCount() const;
  // Inserts or removes rows at the end until the row count is the wanted
  // one; true when it changed.
  bool SyncRowCount();
  // Inserts or removes columns at the end (new columns take the views'
  // default width, existing ones keep theirs).
  void SetColumnCount(int count);

  // The text of a cell (also for cells outside the counts).
  QString CellText(int row, int column) const;

 private:
  // The channel of a column 2.. of the current configuration and the
  // column's kind (0 IF, 1 Conc., 2 Unit); false when the configuration has
  // no such column.
  bool ChannelColumn(int column, int* channel, int* kind) const;

  Method& method_;
  Measurement& measurement_;
};
