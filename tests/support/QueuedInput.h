#pragma once
// User input queued the way the platform queues it: a mouse click enters the
// window system's event queue and is delivered by the next event processing
// that takes user input.  QTest's mouse functions deliver at once, and an
// event posted with QCoreApplication::postEvent is delivered by any event
// processing, so neither can show that a wait took no user input.
//
// The queue is reached through the asynchronous entry point of Qt's window
// system interface.  Its header is not installed here (Qt's private
// headers), so the one function used is declared below; Qt 6 exports it
// from QtGui.
//
//   QueuedInput::Click(button);      // nothing delivered yet
//   Clock::PauseWithoutInput(100);   // the click still waits
//   QCoreApplication::processEvents();  // now the button is clicked
#include <QEvent>
#include <QPointF>
#include <QWidget>
#include <QWindow>

class QWindowSystemInterface {
 public:
  struct AsynchronousDelivery {};
  template <typename Delivery>
  static bool handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                               Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods,
                               Qt::MouseEventSource source);
};

namespace QueuedInput {

// Queues a left-button press and release at the centre of `widget`, which
// must be shown.  False when it has no window to receive them.
inline bool Click(QWidget* widget) {
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  if (!window) return false;
  const QPointF local = widget->mapTo(top, widget->rect().center());
  const QPointF global = widget->mapToGlobal(widget->rect().center());
  using Queue = QWindowSystemInterface::AsynchronousDelivery;
  QWindowSystemInterface::handleMouseEvent<Queue>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                  QEvent::MouseButtonPress, Qt::NoModifier,
                                                  Qt::MouseEventNotSynthesized);
  QWindowSystemInterface::handleMouseEvent<Queue>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                  QEvent::MouseButtonRelease, Qt::NoModifier,
                                                  Qt::MouseEventNotSynthesized);
  return true;
}

}  // namespace QueuedInput
