#pragma once
// The standards page: one calibration frame per channel (A, B, C) in a
// scroll box.  It shows the frames of the channel configuration, arranges
// them on request, remembers where they were, empties the curves, and
// prints or previews one page with the chosen curves, their correlation
// coefficients, equations and standards tables.  The main window builds it
// once, when the page is first shown or used; it draws the curves of each
// later fit (core/IStdPage.h).
#include <QString>
#include <QWidget>

#include "core/IStdPage.h"

class QLabel;
class QPainter;
class QRect;
class QScrollArea;
class TStdFrameForm;
class TStdPrintFrameForm;

class IMainWindowPanels;
class Method;
class Measurement;
class Session;

class TStdForm : public QWidget, public IStdPage {
  Q_OBJECT
 public:
  // `panels`: the main window's panels (the busy text of the print).
  TStdForm(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels, QWidget* owner);
  ~TStdForm() override;

  // The frame of channel 0 (A), 1 (B) or 2 (C); null otherwise.
  TStdFrameForm* Frame(int channel) const;
  QScrollArea* ScrollBox() const { return scrollBox_; }
  // The tiled background shown for a Chinese (PRC) locale; hidden otherwise.
  QLabel* Image1() const { return image1_; }

  // Shows the frames of the channel configuration (any other value leaves
  // them as they are), then the element titles and concentration titles.
  void ShowChannels();
  // Element symbols into the frames' titles; "Conc. [unit]" into the
  // concentration axis and list column of each frame.
  void RefreshStdElements();
  void RefreshStdTitles();

  // Layout commands; each ends with StoreFrameLayout.  Vertical: frames
  // stacked from the top (a hidden frame leaves no gap).  Tile: side by side,
  // wrapping at the scroll box width.  Cascade: frame i at a sixteenth of
  // the screen width times i, less a step per hidden frame before it.
  void ArrangeVertical();
  void TileWindows();
  void CascadeWindows();
  // Each frame's left, top and mode into the standards layouts.
  void StoreFrameLayout();

  // ---- Printing ----
  // Needs right 8 and a printer; the options, the print dialog, then the
  // curve page on the program's printer.
  void PrintCurves();
  // The curve page in the preview window; prints when its Print was pressed.
  void PreviewCurves();
  // The print dialog's events: the options frame laid out from `frameTop`
  // within `dlgWidth`; on closing the ticked curves become the print options.
  void PrintDialogShow(QString& title, QWidget*& frame, int frameTop, int& frameHeight, int dlgWidth);
  void PrintDialogClose();
  // Draws the curve page into `page` of the painter's device: the title,
  // up to three slots with the plot, caption, correlation, equation and
  // standards table of each channel whose print option is set, the footer.
  // With `countOnly` it returns the number of curves drawn, else 0.  The
  // page number is not used (the page is always one).
  int DrawCurvePage(QPainter& canvas, const QRect& page, int pageNumber, bool countOnly);

  // The options frame of the open print dialog, or null.
  TStdPrintFrameForm* PrintFrame = nullptr;
  // The captions printed under each curve: the print options' captions of
  // the last print dialog (empty before the first).
  QString ChannelCaptions[3];

  // IStdPage
  void ClearCurves() override;
  void SetEquationIndex(int channel, int index) override;
  void SetBottomAxisRange(int channel, double minimum, double maximum) override;
  void SetLeftAxisRange(int channel, double minimum, double maximum) override;
  double LeftAxisMinimum(int channel) const override;
  double LeftAxisMaximum(int channel) const override;
  void AddStandardPoint(int channel, int index, double signal, double concentration) override;
  void AddCurvePoint(int channel, double concentration, double signal) override;
  void SetCorrelationText(int channel, const QString& text) override;
  void SetEquationText(int channel, const QString& text) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitContent();
  void ScrollToOrigin();
  void ShowBackground();

  QScrollArea* scrollBox_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* image1_ = nullptr;
  QLabel* image2_ = nullptr;
  TStdFrameForm* frames_[3] = {};
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
};

