#pragma once
// The shared "Please Wait..." window of every long operation: a text, a
// small animation and, once a progress is set, a progress bar, on a blue
// rounded panel without a window border (client 267 x 182).  It is placed
// centred horizontally with its top at one third of the free screen height.
// It is not modal: the operation that shows it goes on and updates it; the
// caller makes it stay on top when it wants, and closes or frees it.
#include <QWidget>

class QPlainTextEdit;
class QProgressBar;
class QTimer;

class TManualWarnForm : public QWidget {
  Q_OBJECT
 public:
  // With `stayOnTop` the window stays above the other windows.
  explicit TManualWarnForm(QWidget* owner = nullptr, bool stayOnTop = false);

  // Replaces the text with `text` as its only line, shows the window (not
  // modal) and gives the focus to the animation.
  void ShowText(const QString& text);
  // Shows the progress bar when hidden and sets it to fraction x 100 percent
  // (truncated, kept within 0..100).
  void SetProgress(double fraction);

  QString Text() const;
  // -1 while the progress bar is hidden.
  int Progress() const;
  // The animation's current picture (0-based).
  int AnimationFrame() const { return frame_; }

  // Background colour of the panel and of the text (0x00BBGGRR 14389587).
  static QColor PanelColor();
  static constexpr int kClientWidth = 267;
  static constexpr int kClientHeight = 182;

 protected:
  // Adds `widget` below the text and the progress bar (a Stop button) and
  // makes the window that much taller.
  void AddToPanel(QWidget* widget);
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class Animation;
  void PlaceOnScreen();
  void NextFrame();

  QWidget* panel_ = nullptr;
  Animation* animator_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  // The text was set by ShowText (centred), not the first "Please Wait...".
  bool textCentred_ = false;
  QProgressBar* bar_ = nullptr;
  QTimer* timer_ = nullptr;
  // The animation ran when the window was hidden: it goes on when shown.
  bool animateWhenShown_ = false;
  int frame_ = 0;
};
