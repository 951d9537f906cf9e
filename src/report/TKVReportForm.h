#pragma once
// The report page (page 4 of the main window): the result table of the
// current measurement and the buttons that print it, export it and upload
// the results to the laboratory database.  The page owns no data: the grid
// reads the sample lists (report/ResultTableModel.h).  The main window
// creates it once and docks it into its page area.
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "report/ReportLayout.h"
#include "report/ReportPrintRun.h"
#include "widgets/LazyWidget.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class ResultTableView;
class TKVReportPrintFrameForm;
class Instrument;
class LabDatabaseClient;
class Measurement;
class Method;
class Session;
class IMainWindowPanels;

class TKVReportForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kChineseLocaleId = 2052;

  // `labDatabase`: where the upload sends the results.  `panels`: the main
  // window's panels (busy texts and gauge of the print, the exports and the
  // upload).
  TKVReportForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                LabDatabaseClient& labDatabase, IMainWindowPanels& panels, QWidget* owner = nullptr);
  ~TKVReportForm() override;

  // Column count of the grid from the method's channel configuration:
  // 5 for configurations 0..2, 8 for 3..5, 11 for 6; any other value leaves
  // it as it is.  The setup page calls it whenever the configuration may
  // have changed.
  void UpdateResultColumns();

  // Button commands.  Print reads the instrument's serial number for the
  // report header (message 92 when it does not come, the print goes on)
  // and runs PrintReport; the upload sends the measured unknowns' results
  // to the laboratory database.
  void NewPrintButtonClick();
  // The print run: right 8 and a printer, the print dialog with the options
  // panel until OK with a valid range (message 36 otherwise) or Cancel, then
  // the report on the program's printer by the method's PrintParams.Sel_Print.
  void PrintReport();
  // The report preview (kind 3).  Started from the options panel it takes
  // the panel's range first, and its Print returns to the open dialog;
  // started by the page command its Print runs PrintReport.  An invalid
  // range shows message 36 and no preview.
  void PreviewReport();
  // The print dialog's show and close: a fresh options panel below the
  // dialog's controls, and the range read back when it closes.
  void PrintDlgShow(QObject* sender, QWidget* dialog, QString& title, QWidget*& frame, int frameTop,
                    int& frameHeight, int dlgWidth);
  void PrintDlgClose();
  void ExportDataBtnClick();
  void UploadResultBtnClick();
  // The writers of the result export (report/ResultExport.h), each with the
  // name chosen in the save dialog; the format's extension replaces its own.
  void ExportToWord(const QString& fileName);
  void ExportToExcel(const QString& fileName);
  void ExportToText(const QString& fileName);

  // The measurement report with the channels side by side on `canvas`
  // (report/ReportLayout.h): the printer (control null, preview false; the
  // job is opened and closed here) or the preview's page surface `control`.
  // Returns the page count when previewing with countOnly, otherwise 0
  // (-1 when the print job could not be opened).
  int DrawReport(QPainter& canvas, QWidget* control, int width, int height, bool preview, int page,
                 bool countOnly);
  // The same report one channel after the other, each on pages of its own.
  int DrawReportBySingleChannel(QPainter& canvas, QWidget* control, int width, int height, bool preview, int page,
                                bool countOnly);

  // Checks a range text against UnkList and fills PrintRangeList
  // (report/PrintRange.h); false for an invalid text.
  bool ParsePrintRange(const QString& text);
  // True when sample `index` of UnkList is printed: always with "print all"
  // (ReportRangeStyle 0), else when its number is in PrintRangeList.
  bool IsSampleInPrintRange(int index) const;

  // The flags of the page's print runs (options panel, layouts, preview).
  ReportPrintRun& PrintRun() { return printRun_; }

  // The sample number texts selected by the last range check.
  QStringList PrintRangeList;
  // The options panel while the print dialog is open, else null.
  QPointer<TKVReportPrintFrameForm> PrintFrame;
  // The standards page's channel frames for the report's curve block; the
  // main window sets it.
  ReportCurveFrames CurveFrames;

  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;       // the page background (tiled on locale 2052 only)
  QPixmap Image2;                 // the background tile
  QTabWidget* RzPageControl1 = nullptr;
  QWidget* ResultListTabSheet = nullptr;
  ResultTableView* ResultListGrid = nullptr;
  // Under the grid: what its Conc. values include (the sample page shows
  // the measured solution's).
  QLabel* ConcNote = nullptr;
  QPushButton* NewPrintButton = nullptr;
  QPushButton* ExportDataBtn = nullptr;
  // Shown for instrument generation 1 only.
  QPushButton* UploadResultBtn = nullptr;

 private:
  void PaintBackground();

  // Where the previewed pages begin, per layout (side by side, single
  // channel), kept from the count pass for the paints that follow.
  ReportPageStarts pageStarts_[2];
  ReportPrintRun printRun_;

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  LabDatabaseClient& labDatabase_;
  IMainWindowPanels& panels_;
};

