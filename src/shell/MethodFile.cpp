#include "shell/MethodFile.h"
#include "foundation/RunLog.h"
#include "shell/FailedSave.h"

#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <exception>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/ByteStream.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/LogCategories.h"
#include "core/MethodSnapshot.h"
#include "core/MethodValueRanges.h"
#include "core/MethodState.h"
#include "foundation/Presenter.h"
#include "core/FileFrame.h"

namespace {

constexpr int kMethodMessageUnreadable = 43;

FileDialogRequest MethodDialog() {
  FileDialogRequest r;
  r.directory = DataFolder();
  r.filter = QString::fromLatin1(MethodFile::kFilter);
  r.defaultSuffix = QStringLiteral("met");
  return r;
}

}  // namespace

MethodFile::MethodFile(Method& method, Measurement& measurement, Session& session, IMethodFileHost* host)
    : host_(host ? host : &noHost_), method_(method), measurement_(measurement), session_(session) {}

QString MethodFile::ForceMethodExtension(const QString& fileName) {
  // The extension is whatever follows the last dot of the last path element.
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString stem = (dot > slash) ? fileName.left(dot) : fileName;
  return stem + QString::fromLatin1(kExtension);
}

MethodBody MethodFile::CurrentMethod() { return CurrentMethodBody(method_, measurement_); }

bool MethodFile::WriteMethodFile(FILE_HEAD head, QString* failure) {
  ByteWriter body;
  MethodBodyCodec::Write(body, CurrentMethod());
  host_->ShowProgress(100, 100);
  QString error;
  const bool ok = FileFrame::WriteFile(MethodFileMagic, head, body.Data(),
                                       FileFrame::ProgramVersion(), &error);
  host_->ShowProgress(0, 100);
  if (!ok) {
    qCDebug(lcSetup).noquote().nospace() << "method not saved to " << head.GetFileName() << ": " << error;
    if (failure) *failure = error;
    return false;
  }
  qCDebug(lcSetup).noquote() << "method saved to" << head.GetFileName();
  MethodHead.LoadedFlag = 1;
  return true;
}

bool MethodFile::LoadMethodFile(const QString& path) {
  FileFrame::Contents file;
  if (!FileFrame::ReadFile(path, MethodFileMagic, &file)) {
    qCDebug(lcSetup).noquote().nospace() << "method not loaded from " << path << ": missing or not a method file";
    return false;
  }

  // The optional fields of the body follow the writer's version; an
  // unversioned file has neither.
  const int version = file.versionNumber;
  MethodBodyCodec::Layout layout;
  layout.hasReserved = version >= 109;
  layout.hasCurveType = version >= 115;

  // Values kept for what the file does not hold: no curve types (straight
  // lines), the current reserved value and settings.
  MethodBody body = CurrentMethod();
  for (int c = 0; c < 3; ++c) body.CurveType[c] = 0;
  body.LampParams = LAMP_PARAMS();
  body.ChannelParams = CHANNEL_PARAMS();
  body.StockParams = STOCK_PARAMS();

  ByteReader reader(file.body);
  // A method cut short is refused as a whole: nothing is applied.
  if (!MethodBodyCodec::Read(reader, layout, &body)) {
    qCDebug(lcSetup).noquote().nospace() << "method not loaded from " << path << ": cut short (" << file.fileSize
                                         << " bytes)";
    return false;
  }
  // Values the setup page would refuse take their defaults, each with a
  // run-log line.
  RangeNotes notes(QFileInfo(path).fileName());
  HoldMethodToRanges(body.LampParams, body.SamplingParams, body.MeasureParams, nullptr, notes);
  for (const QString& line : notes.Lines()) RunLogText(line);

  try {
    ApplyMethod(file, body, version);
  } catch (const std::exception& e) {
    qCDebug(lcSetup).noquote().nospace() << "method from " << path << " applied in part (" << e.what()
                                         << "): standards and samples kept";
    // Whatever was applied stays.  The measured rows are the analyst's:
    // a failed load takes none of them away.
    return false;
  }
  qCDebug(lcSetup).noquote().nospace() << "method loaded from " << path << " (version " << version << ", "
                                       << notes.Lines().size() << " values out of range took their defaults)";
  return true;
}

void MethodFile::ApplyMethod(const FileFrame::Contents& file, const MethodBody& body,
                             int version) {
  if (version != 0) method_.CapturePointSpacing = version >= 115 ? 20 : 10;
  RebuildConcList(measurement_);

  MethodHead.AssignFileInfo(file.head);
  MethodHead.SetLampParams(file.head.LampParams);
  MethodHead.LoadedFlag = 1;

  method_.CurveFitted = body.CurveFitted;
  measurement_.CurrentSampleNo = body.CurrentSampleNo;
  for (int c = 0; c < 3; ++c) method_.CurveType[c] = body.CurveType[c];
  method_.FilamentBrightness = body.FilamentBrightness;
  method_.MethodReservedValue = body.Reserved;

  // The method in force before is kept for the next new measurement, unless
  // it already holds the method from before an opened data file.
  if (method_.SystemParams.DataFileOpen == 0) SaveMethodSnapshot(method_);

  method_.LampParams = body.LampParams;
  method_.ChannelParams = body.ChannelParams;
  method_.SamplingParams = body.SamplingParams;
  method_.MeasureParams = body.MeasureParams;
  method_.AscParams = body.AscParams;
  method_.StockParams = body.StockParams;
  // The stored display, port and export settings; the session's user, the
  // data-file state and what files do not hold (the accessory port) stay.
  const uint8_t dataFileOpen = method_.SystemParams.DataFileOpen;
  const QString sessionUser = method_.SystemParams.LastUser;
  CopySystemSettings(method_.SystemParams, body.SystemParams);
  method_.SystemParams.DataFileOpen = dataFileOpen;
  method_.SystemParams.LastUser = sessionUser;

  measurement_.CurrentSampleNo = 0;
  measurement_.CurrentRepeat = 0;
  measurement_.CurrentStdIndex = 0;
  host_->ResetRunPosition();
  host_->RefreshAfterMethodLoad();
  if (method_.CurveFitted == 1) host_->FitCalibration();
  emit method_.Loaded();
}

void MethodFile::SaveMethodClick() {
  const QString chosen = PresentSaveFile(MethodDialog());
  if (chosen.isEmpty()) return;
  MethodFileName = chosen;
  MethodHead.SetFileName(ForceMethodExtension(chosen));
  MethodHead.SetOperator(session_.CurrentUserInfo.GetName());
  MethodHead.SetTime(DateTimeToFileTime(QDateTime::currentDateTime()));
  MethodHead.SetLampParams(method_.LampParams);
  QString error;
  if (WriteMethodFile(MethodHead, &error))
    host_->UpdateCaption(MethodFileName);
  else
    ReportFailedSave(MethodHead.GetFileName(), error);
}
