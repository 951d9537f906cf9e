#pragma once
// The printer-setup dialog of every print command: printer, paper size,
// orientation, OK and Cancel, and room for an options form of the caller.
//
// Before the dialog shows, it raises
//   OnDlgShow(Sender, hDlgWnd, Title, Frame, FrameTop, FrameHeight, DlgWidth)
// with Title its caption, Frame empty, FrameTop the top of the OK button,
// FrameHeight 0 and DlgWidth its client width.  A returned Frame becomes a
// child filling the client area behind the dialog's own controls (the
// caller lays its group boxes out from FrameTop down).  With FrameHeight
// > 0 every button with the OK button's top and size moves to FrameTop +
// FrameHeight + 10 and the dialog grows by FrameHeight + 10.  The caption
// becomes Title in every case.
//
// OnClose runs when the dialog closes by OK or Cancel; the caller reads its
// options back and frees its form there.  Execute() runs the dialog through
// ShowModal and returns true on OK, which makes the chosen printer, paper
// and orientation the program's printer.  GUI thread only.
#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QPushButton;
class QRadioButton;

class TVtPrintDlgEx : public QDialog {
  Q_OBJECT
 public:
  using DlgShowHandler = std::function<void(QObject* Sender, QWidget* hDlgWnd, QString& Title, QWidget*& Frame,
                                            int FrameTop, int& FrameHeight, int DlgWidth)>;

  explicit TVtPrintDlgEx(QWidget* owner);

  DlgShowHandler OnDlgShow;
  std::function<void()> OnClose;

  bool Execute();

  // The entry of the printer list that stands for the PDF printer of the
  // QELTO_PRINT_PDF hook.
  static QString PdfPrinterName();

  QComboBox* PrinterBox = nullptr;
  QComboBox* PaperBox = nullptr;
  QRadioButton* PortraitBtn = nullptr;
  QRadioButton* LandscapeBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DoShow();
  void TakeProgramPrinter();
  void ApplyToProgramPrinter() const;

  QPointer<QWidget> frame_;
};
