#pragma once
// A plain print preview: a window showing one page at a time on a white
// sheet sized like the program's printer page, with Print, Previous, Next
// and Close and a page counter.  It draws nothing of its own: the page
// routine of the caller draws each page, the same routine that prints.
//
// The routine is called (painter, sheet rectangle, page from 1, count only):
// on the first paint with count only set, returning the number of pages;
// afterwards for the page shown.  Print sets PreviewPrintRequested and
// closes the window; the caller clears the flag before and prints after.
//
// GUI thread only.  The window runs through ShowModal.
#include <QDialog>
#include <functional>

class QLabel;
class QPainter;
class QRect;

using PageDrawRoutine = std::function<int(QPainter& canvas, const QRect& page, int pageNumber, bool countOnly)>;

// The preview sheet: (0, 0, w, h) in `background`, a black shadow from
// (4, 4), a black frame two pixels wide to (w - 4, h - 4) and white inside.
// Draw routines wipe a page they pass over with it.
void DrawPreviewSheet(QPainter& canvas, int width, int height, const QColor& background);

class PagePreview : public QDialog {
  Q_OBJECT
 public:
  PagePreview(QWidget* owner, PageDrawRoutine draw);

  // Shows the window modally; true when it was closed by Print.
  bool ShowPreview();

  int CurrentPage() const { return page_; }
  int PageCount() const { return count_; }
  // The sheet the pages are drawn on.
  QWidget* Sheet() const { return sheet_; }
  QString StatusText() const;

  void NextPage();
  void PreviousPage();
  void PrintBtnClick();
  // Paints the sheet (counting the pages first when not done yet).
  void PaintSheet(QPainter& canvas);

 private:
  void ShowPageStatus();

  PageDrawRoutine draw_;
  QWidget* sheet_ = nullptr;
  QLabel* status_ = nullptr;
  int page_ = 1;
  int count_ = 1;
  bool counted_ = false;
};
