#pragma once
// The print preview window of every print command.  It shows one page at a
// time on a white sheet shaped like the program's printer page, with a
// shadow and a page counter; a click on the sheet toggles the enlarged
// view; Print, Previous, Next and Close sit on the tool bar.
//
// The preview draws nothing of its own: the page routine of a source kind,
// the same routine that prints, draws each page.  The caller registers the
// routines of the kinds it shows:
//   0 measurement-data page, 1 sample results table, 2 standard-curve page
//   (always one page), 3 report (the layout by channels or by single
//   channel, chosen by the method's PrintParams.Sel_Print at every paint).
// A routine gets (canvas, control, width, height, preview, page, count),
// width and height being those of the printed page at the screen's
// resolution whatever the window's size (the canvas is scaled to the
// window's sheet), so the pages and their count follow the printed page:
// with count 1 it lays out every page and returns their number; with count
// 0 it draws the requested page (wiping the pages before it with
// DrawPreviewSheet) and returns 0.  Kind 2 gets page 0 and count 0 and its
// result is not used.  Any other kind leaves the sheet blank.
//
// ShowPreview(kind) returns 1 when Print closed the window and 2 otherwise;
// the caller prints when it got 1.  IsZoomed() says whether the enlarged
// view shows (it only magnifies the sheet).  GUI thread only; the
// window runs through ShowModal.
#include <QCursor>
#include <QDialog>
#include <functional>

class Method;
class QPainter;
class QScrollArea;
class QStatusBar;
class QToolButton;

using PreviewDrawRoutine =
    std::function<int(QPainter& canvas, QWidget* control, int width, int height, int preview, int page, int count)>;

// The preview sheet: (0, 0, w, h) in `background`, a black shadow from
// (4, 4), a black frame two pixels wide to (w - 4, h - 4) and white inside.
// Draw routines wipe a page they pass over with it.
void DrawPreviewSheet(QPainter& canvas, int width, int height, const QColor& background);

class TPreviewBox : public QDialog {
  Q_OBJECT
 public:
  TPreviewBox(Method& method, QWidget* owner);

  // The routine that draws the pages of `kind` (0 to 3; for 3 both report
  // layouts).
  void SetPageSource(int kind, PreviewDrawRoutine draw);
  // Kind 3: the report laid out by channels side by side and by single
  // channel.
  void SetReportSources(PreviewDrawRoutine byChannels, PreviewDrawRoutine bySingleChannel);

  // Fits the sheet to the printer page and shows the window: 1 closed by
  // Print, 2 otherwise, 0 when the printer's page could not be read (the
  // window is then not shown).
  int ShowPreview(int kind);

  int CurrentPage() const { return page_; }
  int PageCount() const { return count_; }
  bool IsZoomed() const { return zoomed_; }
  QString StatusText() const;

  void Palette1Paint(QPainter& canvas);
  void Palette1MouseDown();
  void ScrollBoxResize();
  void NextPageBtnClick();
  void BackPageBtnClick();
  void PrintBtnClick();
  void CloseBtnClick();

  QScrollArea* ScrollBox = nullptr;
  QWidget* Palette = nullptr;   // the page surface
  QWidget* Palette1 = nullptr;  // a 1 x 1 paint box beside it
  QStatusBar* StatusBar = nullptr;
  QToolButton* PrintBtn = nullptr;
  QToolButton* BackPageBtn = nullptr;
  QToolButton* NextPageBtn = nullptr;
  QToolButton* CloseBtn = nullptr;

 signals:
  // The window asked for the page to be painted again.
  void PageRepaintRequested();

 public slots:
  // The window's close box and Esc: modal result 2.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ZoomIn();
  void ZoomOut();
  void RepaintPage();
  void ShowPageStatus();
  // Puts the page surface at (left, top) with the current size and makes
  // the scrolled area hold it.
  void PlacePage();
  PreviewDrawRoutine RoutineOfKind() const;

  Method& method_;
  PreviewDrawRoutine sources_[3];
  PreviewDrawRoutine reportByChannels_;
  PreviewDrawRoutine reportBySingleChannel_;
  QCursor zoomInCursor_;
  QCursor zoomOutCursor_;
  int kind_ = -1;
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  // The printed page at kSheetDpi: every page is laid out on it and the
  // painter scaled to the window's sheet.
  static constexpr int kSheetDpi = 96;
  QSize sheet_{1, 1};
  int left_ = 4;
  int top_ = 4;
  int width_ = 0;
  int height_ = 0;
  int zoomLevel_ = 0;
  int page_ = 1;
  int count_ = 1;
  bool zoomed_ = false;
  bool firstPaint_ = true;
  float aspect_ = 1.0f;
};
