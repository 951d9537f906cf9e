#pragma once
// A numeric edit with stepping: the text is free (any text can be typed and
// is refused later by the page's checks), while the Up and Down keys and the
// mouse wheel step the integer value within Minimum..Maximum.  Text written
// by code or typed by the user emits textChanged like any line edit.
#include <QLineEdit>

class TSpinEdit : public QLineEdit {
  Q_OBJECT
 public:
  TSpinEdit(int minimum, int maximum, QWidget* parent = nullptr);

  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  void SetMinimum(int minimum) { minimum_ = minimum; }
  void SetMaximum(int maximum) { maximum_ = maximum; }

  // Steps the value by `steps` (negative: down), kept within the range; a
  // text that is no integer starts from Minimum.
  void Step(int steps);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int minimum_;
  int maximum_;
};
