#pragma once
// Dorvi's splash window: a small borderless picture with the product name and
// a waiting message.  The launcher keeps at most one, made hidden before the
// login and shown when a login succeeds.
#include <QWidget>

class QFrame;
class QLabel;

class TLoadingFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TLoadingFrame(bool workstationMode);

  bool FWorkstationMode = false;
  QLabel* rzfrmshpBg = nullptr;
  QLabel* ProductName = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* msg = nullptr;
};

// Frees a splash window that exists and makes a new hidden one for the mode.
void CreateSplash(bool workstationMode);
// Shows the splash window, when there is one, and paints it at once.
void ShowSplash();
// Hides and frees the splash window; nothing when there is none.
void CloseSplash();
// The splash window, or null.
TLoadingFrame* SplashWindow();
