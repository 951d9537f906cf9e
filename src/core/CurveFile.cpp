#include "core/CurveFile.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/DataFileCodec.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/MethodState.h"
#include "core/RecordIO.h"
#include "core/StdListKeeper.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"

namespace {

constexpr int kCurveTypeVersion = 115;

const char* const kChannelLetters[7] = {"A", "B", "C", "AB", "AC", "BC", "ABC"};
// Channels 0..2 of each configuration.
const int kChannelsOf[7][4] = {{0, -1}, {1, -1}, {2, -1}, {0, 1, -1}, {0, 2, -1}, {1, 2, -1},
                               {0, 1, 2, -1}};

// Everything a curve file holds, read apart from the program state.
struct CurveImage {
  uint8_t fitted = 0;
  int32_t curveType[3] = {0, 0, 0};
  CHANNEL_PARAMS channels;
  MEASURE_PARAMS measure;
  TSampleList standards;
  TSampleDeleteList flags;
};

}  // namespace

void ICurveFileHost::ShowChannelWarning(const QString& text) {
  ShowMessageText(text, MB_OK | MB_ICONWARNING);
}

CurveFile::CurveFile(Method& method, Measurement& measurement, ICurveFileHost* host)
    : host_(host ? host : &noHost_), method_(method), measurement_(measurement) {}

bool CurveFile::WriteCurveFile(FILE_HEAD head, uint8_t keepFlag, QString* error) {
  Method& method = method_;
  Measurement& measurement = measurement_;
  ByteWriter w;
  w.U8(method.CurveFitted);
  for (int c = 0; c < 3; ++c) w.I32(method.CurveType[c]);
  WriteRecord(w, method.ChannelParams);
  WriteRecord(w, method.MeasureParams);
  const int n = measurement.StdList.Count();
  w.U32(static_cast<uint32_t>(n));
  int position = 0;
  auto step = [&] {
    position = std::min(position + 1, n);
    host_->ShowProgress(position, n);
  };
  host_->ShowProgress(0, n);
  for (int i = 0; i < n; ++i) {
    DataFileCodec::WriteEntry(w, *measurement.StdList.GetItems(i));
    step();
  }
  for (int i = 0; i < n; ++i) {
    const bool has = i < measurement.StdDeleteList.Count();
    w.U8(has ? measurement.StdDeleteList.GetItems(i)->Value : 0);
    step();
  }
  const bool ok = FileFrame::WriteFile(DataFileMagic, head, w.Data(), WriteVersion, error);
  host_->ShowProgress(n, n);
  host_->ShowProgress(0, n);
  if (!ok) return false;
  if (keepFlag == 0) FileHead.LoadedFlag = 1;
  return true;
}

CurveFile::ReadResult CurveFile::ReadCurveFile(const QString& path) {
  Method& method = method_;
  Measurement& measurement = measurement_;
  FileFrame::Contents file;
  if (!FileFrame::ReadFile(path, DataFileMagic, &file)) return ReadResult::Unreadable;

  CurveImage img;
  ByteReader r(file.body);
  img.fitted = r.U8();
  if (file.versionNumber >= kCurveTypeVersion)
    for (int c = 0; c < 3; ++c) img.curveType[c] = r.I32();
  if (!r.Ok() || !ReadRecord(r, img.channels)) return ReadResult::Unreadable;
  if (!ReadRecord(r, img.measure)) return ReadResult::Unreadable;
  int n = 0;
  // Each standard takes at least its entry and its flag byte.
  if (!DataFileCodec::ReadCount(r, DataFileCodec::kEntryMinimum + 1, &n))
    return ReadResult::Unreadable;
  for (int i = 0; i < n; ++i)
    if (!DataFileCodec::ReadEntry(r, false, &img.standards)) return ReadResult::Unreadable;
  for (int i = 0; i < n; ++i) img.flags.Add(SAMPLE_DOFIT(r.U8()));
  if (!r.Ok()) return ReadResult::Unreadable;
  // Only a file read whole is checked against the current elements, so a
  // damaged file is never reported as one for other elements.
  if (!CheckCurveChannels(img.channels)) return ReadResult::ChannelsDiffer;

  // The whole file was read: install it.
  LoadedStandards.swap(img.standards);
  CopyStandardsToList(LoadedStandards);
  host_->SetStandardsDone();
  measurement.StdDeleteList.swap(img.flags);
  RebuildConcList(measurement);
  method.MeasureParams = img.measure;
  host_->ReloadMeasureParams();
  FileHead.AssignFileInfo(file.head);
  FileHead.SetLampParams(file.head.LampParams);
  FileHead.LoadedFlag = 1;
  method.CurveFitted = img.fitted;
  for (int c = 0; c < 3; ++c) method.CurveType[c] = img.curveType[c];
  host_->ClearCurves();
  if (method.CurveFitted == 1) host_->FitCalibration();
  host_->AfterCurveLoad();
  return ReadResult::Loaded;
}

QString CurveFile::ChannelWarningText(const CHANNEL_PARAMS& fileChannels) {
  const int config = fileChannels.ChannelConfig;
  if (config < 0 || config > 6) return QString();
  QStringList symbols;
  for (int i = 0; kChannelsOf[config][i] >= 0; ++i) {
    const int element = fileChannels.Element[kChannelsOf[config][i]];
    symbols << (element >= 0 && element < static_cast<int>(ElementSymbols.size())
                    ? QString::fromLatin1(ElementSymbols[element])
                    : QString());
  }
  return QStringLiteral("File info.  Channel:%1  Element:")
             .arg(QString::fromLatin1(kChannelLetters[config])) +
         symbols.join(QStringLiteral("  ")) + QStringLiteral("\n") +
         QStringLiteral("Please confirm the channel and file info. !");
}

bool CurveFile::CheckCurveChannels(const CHANNEL_PARAMS& fileChannels) {
  const CHANNEL_PARAMS current = method_.ChannelParams;
  bool same = true;
  for (int c = 0; c < 3; ++c) same = same && fileChannels.Element[c] == current.Element[c];
  if (same) return true;
  host_->ShowChannelWarning(ChannelWarningText(fileChannels));
  return false;
}

void CurveFile::CopyStandardsToList(const TSampleList& source) {
  Measurement& measurement = measurement_;
  TSampleList& stdList = measurement.StdList;
  const int n = source.Count();
  auto copies = [&](int first) {
    stdList.Clear();
    for (int i = 0; i < n; ++i) {
      SAMPLE_PARAMS s = *source.GetItems(i);
      s.SeqNo = first + i;
      stdList.Add(s);
    }
  };
  const bool blanks = measurement.StdBlankList.Count() > 0;
  if (!blanks) {
    copies(0);
    measurement.CurrentSampleNo = n;
    return;
  }
  if (stdList.Count() == 0 || stdList.GetItems(0)->SeqNo == -1) {
    copies(measurement.CurrentSampleNo + 1);
    host_->TakeLastSampleAsCurrent();
    if (n > 0) measurement.CurrentSampleNo = stdList.GetItems(n - 1)->SeqNo;
    return;
  }
  const SAMPLE_PARAMS* last = stdList.GetItems(stdList.Count() - 1);
  if (!last->Measured) {
    FirstStdNo = stdList.GetItems(0)->SeqNo;
    copies(FirstStdNo);
    measurement.CurrentSampleNo = (n > 0 ? stdList.GetItems(n - 1)->SeqNo : FirstStdNo - 1) + 1;
    host_->RestartAfterStandards(measurement.UnkBlankList.Count() > 0 ? 0 : 3);
    return;
  }
  FirstStdNo = stdList.GetItems(0)->SeqNo;
  LastStdNo = last->SeqNo;
  const int d = n - stdList.Count();
  stdList.Clear();
  // The rows after the standards move by the difference in count; the
  // highest first, so no row is found twice.
  if (d > 0) {
    for (int k = measurement.CurrentSampleNo; k >= LastStdNo + 1; --k)
      if (SAMPLE_PARAMS* s = FindSampleByKey(measurement, k)) s->SeqNo = k + d;
  } else {
    for (int k = LastStdNo + 1; k <= measurement.CurrentSampleNo; ++k)
      if (SAMPLE_PARAMS* s = FindSampleByKey(measurement, k)) s->SeqNo = k + d;
  }
  copies(FirstStdNo);
  measurement.CurrentSampleNo += d;
}
