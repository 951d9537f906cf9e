#pragma once
// The hourglass over the whole program while an operation runs: shown when
// the guard is made, the previous cursor again when it ends, on every way
// out.  Nothing happens without a GUI application (a test's core
// application has no cursor).
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_;
};
