#pragma once
// What a long operation (link/LongOperation.h) shows while it runs: the
// window of src/widgets (TLongOperationForm) or a dialog of its own.  The
// view takes the analyst's Stop (its button, Esc, its close box) and passes
// it to the action it was made with; it never ends the operation itself.
//
// GUI thread only.
#include <QString>

class ILongOperationView {
 public:
  virtual ~ILongOperationView() = default;
  // The step under way ("Tube wash (70 s)...").
  virtual void ShowStep(const QString& text) = 0;
  // The share of a timed step done, 0..1.
  virtual void ShowProgress(double fraction) { (void)fraction; }
  // The Stop was taken: the operation's wait ends and its safe state is
  // being sent; a second Stop changes nothing.
  virtual void ShowStopping(const QString& text) = 0;
  // The operation has ended; `text` says what it left where after a stop
  // (empty when it ran to its end).
  virtual void ShowEnded(const QString& text) = 0;
};
