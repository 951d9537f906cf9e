/*
 * Asks for print settings in two steps: a small fixed-size dialog around the caller's options
 * frame, then the presenter's print dialog. The show handler fills in caption, frame and height
 * through references, and the layout is computed from them before the modal run starts.
 */
#include "widgets/PrintOptionsDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <algorithm>

#include "core/Presenter.h"
#include "widgets/ModalDialogs.h"

PrintOptionsDialog::PrintOptionsDialog(QWidget* owner) : owner_(owner) {}

bool PrintOptionsDialog::Execute(QPrinter& printer) {
  QDialog dialog(owner_);
  dialog.setObjectName(QStringLiteral("PrintOptionsDialog"));
  QString title = QStringLiteral("Print Setup");
  QWidget* frame = nullptr;
  int frameHeight = 0;
  if (OnDlgShow) OnDlgShow(title, frame, kFrameTop, frameHeight, kDialogWidth);
  dialog.setWindowTitle(title);

  if (frame) {
    frame->setParent(&dialog);
    frame->setGeometry(0, 0, kDialogWidth, kFrameTop + std::max(frameHeight, 0));
    frame->lower();
    frame->show();
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName(QStringLiteral("Buttons"));
  // A frame height of 100 puts the buttons at 8 + 100 + 10 = 118; a negative height counts as 0.
  const int buttonsTop = kFrameTop + std::max(frameHeight, 0) + 10;
  buttons->setGeometry(8, buttonsTop, kDialogWidth - 16, buttons->sizeHint().height());
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  dialog.setFixedSize(kDialogWidth, buttonsTop + buttons->sizeHint().height() + 8);

  // Cancelling the first step skips the print dialog. OnClose runs after both, while the dialog
  // still exists.
  const bool confirmed = ShowModal(dialog) == QDialog::Accepted && PresentPrintDialog(&printer);
  if (OnClose) OnClose();
  // A frame the caller did not free goes with the dialog.
  return confirmed;
}
