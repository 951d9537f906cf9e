#pragma once
// The report page: the result table of the samples and the upload of
// results.  The main window creates it once and docks it into its page area.
#include <QWidget>

class QPushButton;
class QTableWidget;

class TKVReportForm : public QWidget {
  Q_OBJECT
 public:
  explicit TKVReportForm(QWidget* owner);
  ~TKVReportForm() override;

  QTableWidget* ResultGrid = nullptr;
  // Shown for instrument generation 1 only.
  QPushButton* UploadResultBtn = nullptr;
};

// The report page, or null until the main window has created it.
extern TKVReportForm* KVReportForm;
