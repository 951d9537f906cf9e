#pragma once
// What every page and dialog of the document manager shares: the grey
// background and an Esc key that never closes or hides anything.
#include <QDialog>
#include <QWidget>

class QLabel;

// True for an Esc key press, which every window of the program swallows.
bool IsEscPress(const QEvent* event);

class PageBase : public QWidget {
  Q_OBJECT
 public:
  explicit PageBase(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // A plain label at a dialog-unit position of the page.
  QLabel* AddLabel(const QString& text, int x, int y, int w, int h);
};

// Gives `widget` the program's grey background.
void SetGreyBackground(QWidget* widget);
