#pragma once
// The print command's dialog with an options frame of the caller: the
// caller's frame is shown first in a small dialog of its own, then the
// presenter's print dialog chooses the printer.  It keeps the contract of
// the extended print dialog the print commands are written against:
//
//   OnDlgShow(title, frame, frameTop, frameHeight, dlgWidth): the caller
//     creates its options frame, lays out its group box from frameTop down
//     within dlgWidth, returns it with the height it used and the caption;
//   OnClose(): runs when the dialog closes (OK or Cancel); the caller reads
//     its options back and frees the frame;
//   Execute(): true when the user confirmed both steps.
//
// GUI thread only.  Both steps run through ShowModal and the presenter, so
// tests answer them without a modal loop.
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

class PrintOptionsDialog {
 public:
  using ShowHandler =
      std::function<void(QString& title, QWidget*& frame, int frameTop, int& frameHeight, int dlgWidth)>;

  explicit PrintOptionsDialog(QWidget* owner);

  ShowHandler OnDlgShow;
  std::function<void()> OnClose;

  // Shows the options, then the print dialog for `printer`.
  bool Execute(QPrinter& printer);

  // The width and the top of the frame area the options step offers.
  static constexpr int kDialogWidth = 420;
  static constexpr int kFrameTop = 8;

 private:
  QWidget* owner_;
};
