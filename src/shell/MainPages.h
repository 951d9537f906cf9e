#pragma once
// The pages and windows of the main window: the instrument, setup, sample,
// standards and report pages, the interference-test window and the
// bar-code and speciation settings windows.  The main window owns them and
// hands this record to its hosts and to the start-up connection, which act
// on the pages that exist and skip the others.
#include <QList>

#include "widgets/LazyWidget.h"

class QWidget;
class TKVReportForm;
class TMeterFrameForm_1;
class TSaParamForm;
class TSampleForm;
class TScanForm;
class TSetupForm;
class TStdForm;
class TTestForm;

struct MainPages {
  // The pages in page order (instrument, setup, samples, standards,
  // report): all but the setup page null until first shown or used.
  QList<QWidget*> PageList;
  // The setup page, and the instrument page (null until first shown).
  TSetupForm* SetupForm = nullptr;
  TMeterFrameForm_1* MeterFrameForm_1 = nullptr;
  // The sample and standards pages, built when first shown or used; what
  // they show lives in the method and the measurement.
  LazyWidget<TSampleForm> SampleForm;
  LazyWidget<TStdForm> StdForm;
  // The interference-test window.
  LazyWidget<TTestForm> TestForm;
  // The report page, built when first shown or used.
  LazyWidget<TKVReportForm> KVReportForm;
  // The bar-code and the speciation settings windows, built when first
  // asked for.
  LazyWidget<TScanForm> ScanForm;
  LazyWidget<TSaParamForm> SaParamForm;
};
