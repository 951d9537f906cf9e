#pragma once
// The self-diagnosis wizard: five pages shown one at a time (basic
// information, status summary, choice of module tests, the running module
// tests, the diagnosis report), with Quit, Back, Next and Finish at the
// bottom.
//
// The work of a page (reading the basic information, the status checks, the
// module tests) runs from a one-shot timer after the page has painted.  The
// work itself is done by widget-free procedures (SelfCheckStatus,
// SelfCheckModuleTests) that fill the wizard's SelfCheckRecord and show on
// its pages through ISelfCheckView; the report is built from the record
// (SelfCheckReport).  The instrument waits keep the event loop running, so
// the page repaints and the operator may press Quit meanwhile: the wizard
// then closes once the running sequence has returned.  Esc never closes the
// wizard; it ends the waits that look for it.  While the wizard is open the
// keep-alive polls are paused (the measurement's KeepAlivePaused), on every
// way out they resume.  Every exchange and every status reading goes to the
// Instrument the wizard was given.  GUI thread only.
#include <QDialog>
#include <QString>

#include "core/LinkOperationGuard.h"
#include "service/ISelfCheckView.h"
#include "service/SelfCheckContext.h"
#include "service/SelfCheckRecord.h"
#include "service/SelfFormWidgets.h"

class QProgressBar;
class Instrument;
class Measurement;
class Method;

class TSelfForm : public QDialog, private ISelfCheckView {
  Q_OBJECT
 public:
  static constexpr int PageCount = 5;
  static constexpr int TestCount = 6;

  TSelfForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner = nullptr);
  ~TSelfForm() override;

  // What the pages read and measured so far.
  SelfCheckRecord& Record() { return record_; }
  const SelfCheckRecord& Record() const { return record_; }

  // Runs each ticked module test once (the work of page 3).
  void RunModuleTests();
  // Reads the lamp information items of channel 1..3 (see
  // SelfCheckLightSourceTest::ReadAllLampItems).
  int ReadAllLampItems(int channel);
  // The suggestion text of the status checks (lines end with CR LF).
  QString SuggestionText() const;
  // The diagnosis report (lines end with CR LF).
  QString ReportText() const;
  // The text of the report box as the file holds it: 8-bit, CR LF.
  QByteArray ReportBytes() const;

  // The page's work is running (a wait may be pumping events).
  bool Busy() const { return busy_ > 0; }
  // Stop was pressed during the module tests that run or ran last.
  bool TestsStopped() const { return context_.stop.Requested(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Esc and the window's close never end the wizard; Quit and Finish do.
  void reject() override;
  void done(int result) override;

 private:
  friend struct SelfFormTestSeam;

  // ---- Page flow ----
  void UpdateButtons();
  void btnNextClick();
  void btnBackClick();
  void lblNextClick();
  void lbBackClick();
  void btnQuitClick();
  void btnFinishClick();
  void btnStopTestsClick();
  // Runs after every page change.
  void PageCtrlPageChanged();
  // The one-shot work of the page shown.
  void tmrCheckingTimer();
  void GoToPage(int page);
  void CloseNow(int result);

  // ---- The report page ----
  // Puts the report into the report box.
  void BuildReport();
  // Asks for a name (".txt" forced) and writes the report box there; false
  // when cancelled or when the file could not be written (the error was
  // shown).
  bool SaveReport();

  // ---- Building the pages ----
  QWidget* BuildPage0();
  QWidget* BuildPage1();
  QWidget* BuildPage2();
  QWidget* BuildPage3();
  QWidget* BuildPage4();
  QWidget* BuildPowerPage();
  QWidget* BuildLampPage();
  QWidget* BuildAtomizerPage();
  QWidget* BuildOpticsPage();
  QWidget* BuildSignalPage();
  QWidget* BuildGasPage();
  // Fills panes_, bars_ and series_ from the widgets built.
  void MapViewParts();

  // ---- ISelfCheckView ----
  void SetText(SelfCheckPane pane, const QString& text) override;
  QString Text(SelfCheckPane pane) const override;
  void ShowPane(SelfCheckPane pane) override;
  void Cover(SelfCheckBar bar, SelfCheckPane pane, int value) override;
  void Uncover(SelfCheckBar bar, SelfCheckPane pane) override;
  void SetProgress(SelfCheckBar bar, int value) override;
  void SetProgressRange(SelfCheckBar bar, int minimum, int maximum) override;
  void HideProgress(SelfCheckBar bar) override;
  void SetLampCell(int step, int channel, const QString& text) override;
  void Append(SelfCheckSeries series, double x, double y) override;
  void ShowFluorescence(int channel, bool shown) override;
  void FitFluorescence() override;
  void ScrollTo(SelfCheckSpot spot) override;
  bool Ticked(int test) const override;
  void ShowTestPage(int test) override;
  void HoldPaging() override;
  void ReleasePaging() override;
  void ShowSuggestions(const QString& text) override;

  Measurement& measurement_;
  SelfCheckRecord record_;
  SelfCheckContext context_;
  // The main window closes only after the wizard has ended (its module
  // tests hold the link for long waits).
  LinkOperationGuard linkHeld_;
  SelfFormWidgets w_;
  QLabel* panes_[int(SelfCheckPane::Count)] = {};
  QProgressBar* bars_[int(SelfCheckBar::Count)] = {};
  QLineSeries* series_[int(SelfCheckSeries::Count)] = {};
  // Next and Back as they were before HoldPaging.
  bool heldNext_ = false;
  bool heldBack_ = false;

  int busy_ = 0;
  // A page's work came due while other page work ran: it runs once that
  // work has returned (page work never runs inside other page work).
  bool workDue_ = false;
  bool closePending_ = false;
  // The last run of the module tests ended by the Stop button.
  bool testsStopped_ = false;
  bool closed_ = false;
};
