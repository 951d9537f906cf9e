#pragma once
// A button that draws one of four pictures: normal, hover, pressed and
// disabled.  The hover picture follows the mouse through a 10 ms timer; a
// button once drawn disabled never shows the hover picture again.
#include <QAbstractButton>
#include <QImage>
#include <QTimer>

class SkinButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  explicit SkinButton(const QString& text, QWidget* parent = nullptr);

  // An empty disabled picture leaves that state to the background.
  void SetPictures(const QImage& normal, const QImage& hover, const QImage& pressed,
                   const QImage& disabled = QImage());

  // The picture the owner-draw request chooses: with the focus, pressed when
  // selected, else hover when hover is set, else normal; without the focus,
  // normal; disabled over all, which also ends hover handling for good.
  static int ChooseState(bool focus, bool selected, bool hover, bool disabled, bool* hoverEnabled);

  int CurrentState() const { return state_; }
  bool Hover() const { return hover_; }
  bool HoverEnabled() const { return hoverEnabled_; }
  QSize sizeHint() const override;

  // The hover timer's test: is the cursor still over the button?
  virtual bool CursorInside() const;
  // One tick of the hover timer.
  void HoverTick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void OwnerDraw();
  void HoverMove();

  int state_ = kNormal;
  bool hover_ = false;
  bool hoverEnabled_ = true;
  QImage pictures_[4];
  QTimer timer_;
};
