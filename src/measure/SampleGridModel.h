#pragma once
// The result grid of the sample page as an item model over the four sample
// lists: row 0 the titles, then every carrier blank, standard, sample blank
// and sample in this order; column 0 the number or name, columns 1 to 3
// rack, rack type and position, then one column per channel of the
// configuration.  Texts and colours are read from the lists at every
// request; only the row and column counts are held (SyncRowCount brings the
// rows in line with the lists).  While the standard or the sample list does
// not exist, nothing is shown.
#include "core/SizedTableModel.h"
#include <QColor>
#include <functional>

#include "core/SampleRecords.h"

class Method;
class Measurement;

class SampleGridModel : public SizedTableModel {
  Q_OBJECT
 public:
  static inline const QColor kStandardColor{192, 220, 192};
  static inline const QColor kSampleColor{252, 248, 199};
  static inline const QColor kMarkerColor{255, 70, 70};
  static inline const QColor kCurrentColor{0, 0, 255};
  static inline const QColor kSelectedColor{166, 202, 240};

  // Extra roles: the row of the next measurement (bool), a title cell
  // (bool).
  enum Role { MarkerRole = Qt::UserRole + 1, TitleRole };

  SampleGridModel(Method& method, Measurement& measurement, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The tab whose values the channel columns show (0..4).
  void SetTab(int tab);
  int Tab() const { return tab_; }
  // Editing of the correction factor on the "D.L" tab.
  void SetEditing(bool on) { editing_ = on; }
  bool Editing() const { return editing_; }
  // Called with (column, row, text) when an edited cell is committed.
  std::function<void(int column, int row, const QString& text)> OnSetEditText;
  // The text an edit starts with, (column, row).
  std::function<QString(int column, int row)> OnGetEditText;

  // 1 + the records of the four lists.
  int WantedRowCount() const;
  bool SyncRowCount();
  void SetColumnCount(int count);

  // The record of table row `row` by position (carrier blanks first, then
  // standards, sample blanks, samples); null for row 0 and outside.  `type`
  // receives the list (0..3) when not null.
  SAMPLE_PARAMS* RecordAtRow(int row, int* type = nullptr) const;
  // The row of the next measurement: the row numbered CurrentSampleNo, or
  // when no row bears that number the row just measured; -1 while
  // CurrentSampleNo is 0.
  int MarkedRow() const;
  // The title of column `column` on tab `tab`.
  QString TitleText(int tab, int column) const;
  // The text a data cell shows (the cell text, with "--" as rack and rack
  // type of blanks and standards at position 0).
  QString ShownText(int row, int column) const;
  // The background of a cell by its row's list (the title row button face).
  QColor Background(int row, int column) const;

 private:
  Method& method_;
  Measurement& measurement_;
  int tab_ = 0;
  bool editing_ = false;
};
