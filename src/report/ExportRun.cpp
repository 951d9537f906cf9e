/*
 * Wraps one table export in its user feedback: the constructor clears the abort key and sets the
 * wait cursor, the middle calls drive busy text and gauge, and Finish undoes it all. RunExport
 * calls Creating, Exporting, RowWritten per row, ClosingLine and GaugeFull in that order.
 * finished_ makes the teardown run once, whether Finish or the destructor gets there first.
 */
#include "report/ExportRun.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>

#include "core/AbortKey.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/RunLog.h"
#include "report/ResultExportTexts.h"

namespace {

// Null for Text, which makes Creating leave the busy text alone.
const char* CreateBusyOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Word: return _msgCreateWord;
    case ExportFormat::Excel: return _msgCreateExcel;
    case ExportFormat::Text: break;
  }
  return nullptr;
}

const char* ExportBusyOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Word: return _msgExportWord;
    case ExportFormat::Excel: return _msgExportExcel;
    case ExportFormat::Text: break;
  }
  return _msgExportText;
}

int FailureMessageOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Word: return 29;
    case ExportFormat::Excel: return 30;
    case ExportFormat::Text: break;
  }
  return 31;
}

}  // namespace

QString ExportFailureText(int code, const QString& file, const QString& error) {
  const QString why = error.isEmpty() ? QStringLiteral("the file could not be written") : error;
  // The two-argument arg() fills both places in one pass, so a "%2" inside a file name is not
  // replaced.
  return MessageText(code) + QStringLiteral("\n\"%1\": %2.").arg(QDir::toNativeSeparators(file), why);
}

ExportRun::ExportRun(Measurement& measurement, Session& session, IMainWindowPanels& panels, ExportFormat format,
                     int dataRows, const QString& file)
    : measurement_(measurement),
      session_(session),
      panels_(panels),
      format_(format), file_(file), movesGauge_(format != ExportFormat::Text), gaugeMax_(4 * dataRows) {
  ClearAbortKey();
  if (qGuiApp) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

// An exit that skipped Finish, such as an exception, is reported as a failure and still restores
// the cursor.
ExportRun::~ExportRun() {
  if (!finished_) Finish(false, QStringLiteral("not finished"));
}

void ExportRun::Creating() {
  if (const char* text = CreateBusyOf(format_)) panels_.ShowBusy(QString::fromUtf8(text));
}

void ExportRun::Exporting() {
  panels_.ShowBusy(QString::fromUtf8(ExportBusyOf(format_)));
  if (movesGauge_) panels_.ShowProgress(gaugeMax_, 0);
}

bool ExportRun::RowWritten(int row) {
  // With 10 data rows the maximum is 40; 11 table rows bring the gauge to 11, and GaugeFull jumps
  // the rest.
  if (movesGauge_) panels_.ShowProgress(gaugeMax_, ++position_);
  if (const auto& hook = ExportRowHookFunction()) hook(row);
  return !CheckAbortKey(measurement_, VK_ESCAPE);
}

QString ExportRun::ClosingLine() const { return ExportClosingLine(session_.CurrentUserInfo.GetName(), ExportNow()); }

void ExportRun::GaugeFull() {
  if (movesGauge_) panels_.ShowProgress(gaugeMax_, gaugeMax_);
}

bool ExportRun::Finish(bool ok, const QString& error) {
  if (finished_) return ok;
  finished_ = true;
  if (!ok) {
    qCWarning(lcReport).noquote() << "export failed:" << file_ << error;
    RunLogText(QStringLiteral("Export failed: \"%1\": %2").arg(file_, error.isEmpty() ? QStringLiteral("no reason given") : error));
    const int code = FailureMessageOf(format_);
    // The error text itself marks an Esc stop, so callers must pass StoppedWithEsc unchanged.
    if (error == QLatin1String(StoppedWithEsc))
      ShowMessageByCode(code);
    else
      ShowMessageText(ExportFailureText(code, file_, error), MessageStyle(code));
  }
  panels_.ShowBusy(QString());
  if (movesGauge_)
    panels_.ShowProgress(gaugeMax_, 0);
  else
    panels_.ShowProgressPosition(0);
  // Override cursors stack in Qt, so this must pop exactly the one the constructor pushed.
  if (cursor_ && qGuiApp) QGuiApplication::restoreOverrideCursor();
  cursor_ = false;
  return ok;
}
