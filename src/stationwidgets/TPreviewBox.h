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
// A routine of kinds 0, 1 and 3 gets (canvas, control, width, height,
// preview, page, count) exactly as the print gives them: width and height
// are the printer's page in its device units and the canvas has the
// printer's resolution (scaled to the window's sheet and placed where the
// printable part lies on the paper; the control is the page surface), so a
// page is measured and laid out as on paper and the pages and their count
// are the printed ones.  With count 1 it lays out every page and returns
// their number; with count 0 it draws the requested page and returns 0
// (a page drawn over earlier ones wipes them with DrawPreviewSheet over the
// whole page).  Kind 2 gets the window's
// sheet, page 0 and count 0 and its result is not used.  Any other kind
// leaves the sheet blank.
//
// ShowPreview(kind) returns 1 when Print closed the window and 2 otherwise;
// the caller prints when it got 1.  IsZoomed() says whether the enlarged
// view shows (it only magnifies the sheet).  GUI thread only; the
// window runs through ShowModal.
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QRect>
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
  // Draws what the sheet shows of the current page (kinds 0, 1 and 3) on
  // `sheet`, a device of the paper's shape with the printer's resolution
  // (SheetImage): the page as the printer gets it, scaled; with `count` the
  // count pass instead, returning the routine's result.
  int DrawPage(QPaintDevice& sheet, bool count);
  // A white image of `size` with the printer's resolution.
  QImage SheetImage(QSize size) const;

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
  // Where the print draws on the paper (the printer's page rectangle in
  // its device units) and the printer's resolution.
  QRect printed_;
  int resolution_ = 96;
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
