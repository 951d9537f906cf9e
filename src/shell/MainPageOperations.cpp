/*
 * Connects the command table in PageServices to the window's pages. Installing stores one small
 * function per operation, which looks up its page at the moment of the call, so pages built later
 * are reached without installing again. The functions hold references to the pages and the method,
 * so both must outlive any call made through the table. Removing goes through
 * kWindowPageOperations and empties the entry of each operation listed there.
 */
#include "shell/MainPageOperations.h"

#include "core/Method.h"
#include "measure/TSampleForm.h"
#include "measure/TSetRealTimeForm.h"
#include "measure/TStdForm.h"
#include "report/TKVReportForm.h"
#include "shell/MainPages.h"
#include "shell/PageCommands.h"
#include "widgets/ModalDialogs.h"

namespace {

// The page operations the window installs over its own pages.
constexpr PageOperation kWindowPageOperations[] = {
    PageOperation::SampleArrangeVertical, PageOperation::SampleTileWindows,  PageOperation::SampleCascadeWindows,
    PageOperation::SampleStartMeasure,    PageOperation::SampleStopMeasurement, PageOperation::SampleExportClick,
    PageOperation::ReportExportData,      PageOperation::ReportPrint,        PageOperation::ReportPreview,
    PageOperation::SamplePrintClick,      PageOperation::SamplePreviewClick, PageOperation::StdPrintCurves,
    PageOperation::StdPreviewCurves,      PageOperation::StdArrangeVertical, PageOperation::StdTileWindows,
    PageOperation::StdCascadeWindows,     PageOperation::SampleRealTimeScan};

}  // namespace

// An operation set here with SetPageOperation also belongs in kWindowPageOperations, or its
// function stays in the table after the removal. The two now match, with 17 operations each.
void InstallWindowPageOperations(PageServices& services, MainPages& pages, Method& method) {
  // A sample page built later scales its axes itself.
  services.ResetAxes = [&pages] {
    // Built() gives null for a page that does not exist yet, so a reset does not create one.
    if (TSampleForm* page = pages.SampleForm.Built()) page->ResetAxes();
  };
  // The QObject argument is left unnamed because the target is always the captured page, whoever
  // sends the command.
  SetPageOperation(services, PageOperation::SampleArrangeVertical, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->ArrangeVertical();
  });
  SetPageOperation(services, PageOperation::SampleTileWindows, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->TileWindows();
  });
  SetPageOperation(services, PageOperation::SampleCascadeWindows, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->CascadeWindows();
  });
  // Without a sample page the command is dropped, not remembered: a page built afterwards does not
  // start a run by itself.
  SetPageOperation(services, PageOperation::SampleStartMeasure, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->StartMeasure();
  });
  SetPageOperation(services, PageOperation::SampleStopMeasurement, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->StopMeasurement();
  });
  SetPageOperation(services, PageOperation::SampleExportClick, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->ExportClick();
  });
  SetPageOperation(services, PageOperation::ReportExportData, [&pages](QObject*) {
    if (pages.KVReportForm) pages.KVReportForm->ExportDataBtnClick();
  });
  SetPageOperation(services, PageOperation::ReportPrint, [&pages](QObject*) {
    if (pages.KVReportForm) pages.KVReportForm->NewPrintButtonClick();
  });
  SetPageOperation(services, PageOperation::ReportPreview, [&pages](QObject*) {
    if (pages.KVReportForm) pages.KVReportForm->PreviewReport();
  });
  SetPageOperation(services, PageOperation::SamplePrintClick, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->PrintClick();
  });
  SetPageOperation(services, PageOperation::SamplePreviewClick, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->PreviewClick();
  });
  // The standards page has print, preview and arrange operations of its own, so the caller chooses
  // the page by choosing the operation.
  SetPageOperation(services, PageOperation::StdPrintCurves, [&pages](QObject*) {
    if (pages.StdForm) pages.StdForm->PrintCurves();
  });
  SetPageOperation(services, PageOperation::StdPreviewCurves, [&pages](QObject*) {
    if (pages.StdForm) pages.StdForm->PreviewCurves();
  });
  SetPageOperation(services, PageOperation::StdArrangeVertical, [&pages](QObject*) {
    if (pages.StdForm) pages.StdForm->ArrangeVertical();
  });
  SetPageOperation(services, PageOperation::StdTileWindows, [&pages](QObject*) {
    if (pages.StdForm) pages.StdForm->TileWindows();
  });
  SetPageOperation(services, PageOperation::StdCascadeWindows, [&pages](QObject*) {
    if (pages.StdForm) pages.StdForm->CascadeWindows();
  });
  SetPageOperation(services, PageOperation::SampleRealTimeScan, [&pages](QObject*) {
    if (pages.SampleForm) pages.SampleForm->RealTimeScan();
  });
  // The dialog lives on the stack for this one call and gets a null page when the sample page is
  // not built.
  services.ShowRealTimeSettings = [&method, &pages] {
    // A sample page built later takes the scan time from the method.
    TSetRealTimeForm dialog(method, pages.SampleForm.Built());
    // The method is captured by reference, so the values shown are those in force when the dialog
    // opens, not those at installation. They are filled in before ShowModal puts the dialog up.
    dialog.ShowSettings(method.ScanTime, method.ScanInterval);
    ShowModal(dialog);
  };
}

void RemoveWindowPageOperations(PageServices& services) {
  // The empty braces replace the stored function, and with it the reference to the window's pages
  // that it held.
  for (PageOperation operation : kWindowPageOperations) SetPageOperation(services, operation, {});
}
