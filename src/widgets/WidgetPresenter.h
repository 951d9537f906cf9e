#pragma once
// The presenter that shows real Qt dialogs, parented to the active window.
#include "foundation/Presenter.h"

class WidgetPresenter : public IPresenter {
 public:
  int MessageBox(const QString& text, const QString& caption, unsigned style) override;
  QString GetOpenFileName(const FileDialogRequest& request) override;
  QString GetSaveFileName(const FileDialogRequest& request, int* chosenFilter) override;
  bool PrintDialog(QPrinter* printer) override;
};

// Makes the one widget presenter the default presenter (a presenter a test
// installs with SetPresenter still comes first).  Call it once the
// application object exists.
void InstallWidgetPresenter();
