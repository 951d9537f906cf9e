#include "core/DataFile.h"

#include <QFileInfo>

#include "core/ByteStream.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/LogCategories.h"
#include "core/MethodSnapshot.h"
#include "core/MethodState.h"
#include "foundation/Constants.h"

namespace {

// The oldest versioned data file the program reads.
constexpr int kOldestVersion = 300;

// Empties `to` (captures first) and gives it the records of `from`.
void Replace(TSampleList& to, TSampleList& from) {
  for (int i = 0; i < to.Count(); ++i) {
    SAMPLE_PARAMS* s = to.GetItems(i);
    if (s->DataList) s->DataList->Clear();
  }
  to.swap(from);
}

}  // namespace

DataFile::DataFile(Method& method, Measurement& measurement, IDataFileHost* host)
    : host_(host ? host : &noHost_), method_(method), measurement_(measurement) {}

QByteArray DataFile::BuildFile(const FILE_HEAD& head, bool gauge) const {
  Measurement& measurement = measurement_;
  const TSampleList* lists[kDataFileListCount] = {&measurement.StdBlankList, &measurement.StdList,
                                                   &measurement.UnkBlankList, &measurement.UnkList};
  // The whole file in one buffer sized up front: a day's run is megabytes.
  ByteWriter file;
  file.Reserve(FileFrame::BodyOffset(DataFileMagic) + DataFileCodec::WrittenSize(lists) +
               FileFrame::kTrailerSize);
  FileFrame::BeginFile(file, DataFileMagic, head);
  std::function<void(int, int)> progress;
  if (gauge) progress = [this](int position, int maximum) { host_->ShowProgress(position, maximum); };
  DataFileCodec::Write(file, CurrentMethodBody(method_, measurement), method_.FilterParams.Filter.load(), lists,
                       &measurement.StdDeleteList, progress);
  FileFrame::FinishFile(file, DataFileMagic, WriteVersion);
  return file.Data();
}

bool DataFile::WriteDataFile(FILE_HEAD head, QString* error) {
  if (!FileFrame::WriteBuiltFile(head.GetFileName(), BuildFile(head, true), error)) return false;
  Head.LoadedFlag = 1;
  return true;
}

bool DataFile::WriteCopy(const QString& path, QString* error) const {
  return FileFrame::WriteBuiltFile(path, BuildFile(Head, false), error);
}

bool DataFile::ReadDataFile(const QString& path) {
  FileFrame::Contents file;
  if (!FileFrame::ReadFile(path, DataFileMagic, &file)) return false;
  const int version = file.versionNumber;
  const bool versioned = version != 0;
  if (versioned && version < kOldestVersion) {
    qCDebug(lcCore).noquote() << "data file" << path << "refused: written by version" << version << "(oldest read:"
                              << kOldestVersion << ")";
    return false;
  }

  DataFileImage image;
  // What an older file lacks: straight lines, the current reserved value.
  image.Method = CurrentMethodBody(method_, measurement_);
  for (int c = 0; c < 3; ++c) image.Method.CurveType[c] = 0;
  // The stored part of SYSTEM_PARAMS starts from the record's defaults.
  image.Method.SystemParams = SYSTEM_PARAMS();
  if (!DataFileCodec::Read(file.body, versioned, &image)) {
    qCDebug(lcCore).noquote() << "data file" << path << "refused: cut short or impossible counts (" << file.fileSize
                              << "bytes, version" << version << ")";
    return false;
  }

  qCDebug(lcCore).noquote().nospace() << "data file " << path << " read (version " << version << "): "
                                      << image.Lists[CarrierBlanks].Count() << " carrier blanks, "
                                      << image.Lists[Standards].Count() << " standards, "
                                      << image.Lists[SampleBlanks].Count() << " sample blanks, "
                                      << image.Lists[Samples].Count() << " samples";
  Install(path, file, image);
  return true;
}

void DataFile::Install(const QString& path, const FileFrame::Contents& file, DataFileImage& image) {
  Method& method = method_;
  Measurement& measurement = measurement_;
  // Stored traces of versioned files were captured every 20 ms.
  if (file.versionNumber != 0) method.CapturePointSpacing = 20;

  // Lists.
  Replace(measurement.StdBlankList, image.Lists[CarrierBlanks]);
  Replace(measurement.StdList, image.Lists[Standards]);
  Replace(measurement.UnkBlankList, image.Lists[SampleBlanks]);
  Replace(measurement.UnkList, image.Lists[Samples]);
  measurement.StdDeleteList.swap(image.Exclusions);
  RebuildConcList(measurement);

  // Header: the stored one, named after the path it was read from.
  Head.AssignFileInfo(file.head);
  Head.SetLampParams(file.head.LampParams);
  Head.SetFileName(QFileInfo(path).absoluteFilePath());
  Head.LoadedFlag = 1;

  // Method.
  const MethodBody& m = image.Method;
  method.CurveFitted = m.CurveFitted;
  measurement.CurrentSampleNo = m.CurrentSampleNo;
  for (int c = 0; c < 3; ++c) method.CurveType[c] = m.CurveType[c];
  method.FilamentBrightness = m.FilamentBrightness;
  method.MethodReservedValue = m.Reserved;
  method.FilterParams.Filter.store(image.Filter);
  // The user's own method is kept once, before the first opened file.
  if (method.SystemParams.DataFileOpen == 0) SaveMethodSnapshot(method);
  method.LampParams = m.LampParams;
  method.ChannelParams = m.ChannelParams;
  method.SamplingParams = m.SamplingParams;
  method.MeasureParams = m.MeasureParams;
  method.AscParams = m.AscParams;
  method.StockParams = m.StockParams;
  // The stored display, port and export settings; the in-memory link state
  // of the record (accessory port and sensor flag) stays.
  CopySystemSettings(method.SystemParams, m.SystemParams);
  method.SystemParams.DataFileOpen = 1;
  measurement.LocatePending = true;

  host_->RefreshAfterDataLoad();
  if (method.CurveFitted == 1) host_->FitCalibration();
  host_->AfterDataLoad();
  emit method.Loaded();
}
