#pragma once
// The shared "Please Wait..." notice: a text and, once a progress is set, a
// progress bar.  It is placed centred horizontally with its top at one third
// of the free screen height.  The caller makes it stay on top when it wants
// and frees it.
#include <QWidget>

class QLabel;
class QProgressBar;

class TManualWarnForm : public QWidget {
  Q_OBJECT
 public:
  // With `stayOnTop` the notice stays above the other windows.
  explicit TManualWarnForm(QWidget* owner = nullptr, bool stayOnTop = false);

  // Replaces the text and shows the notice (not modal).
  void ShowText(const QString& text);
  // Shows the progress bar when hidden and sets it to fraction x 100 percent
  // (truncated, kept within 0..100).
  void SetProgress(double fraction);

  QString Text() const;
  // -1 while the progress bar is hidden.
  int Progress() const;

 private:
  void PlaceOnScreen();

  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
};
