#pragma once
// The options frame of the sample page's print dialog: one check box per
// result kind of the printed measurement table (IF, Conc., SD, RSD; the
// correction-factor box stays hidden and unticked).  At least one box stays
// ticked: the last ticked box is disabled.
#include <QList>
#include <QWidget>

class QCheckBox;
class QGroupBox;

class Method;

class TSamplePrintFrameForm : public QWidget {
  Q_OBJECT
 public:
  // Ticks the boxes from the print options (PrintParams.TableItem); "IF"
  // when none of the shown kinds is set.
  explicit TSamplePrintFrameForm(Method& method, QWidget* owner = nullptr);

  // The state of box n; false for n outside 0..4.
  bool IsItemChecked(int n) const;

  // Any box was clicked: a box just ticked enables all boxes; a single
  // ticked box is disabled so that it cannot be cleared.
  void CheckBox1Click(QCheckBox* clicked);

  QGroupBox* GroupBox = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QCheckBox* CheckBox4 = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  // The five boxes in order.
  QList<QCheckBox*> Items;

 private:
  Method& method_;
};
