#pragma once
// Rows and state for tests of the measurement's files (data and curve files):
// a measured row with its traces, a standard, and everything a data file
// holds of the program state, as the writer sees it, to compare before and
// after a read.
#include <QByteArray>
#include <QString>
#include <memory>

#include "core/ByteStream.h"
#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "core/FileHeadRecord.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/MethodState.h"
#include "foundation/Constants.h"

namespace MeasurementFiles {

// A measured row at `cup` with `traces` traces of 39 points.
inline SAMPLE_PARAMS Row(const QString& no, const QString& name, int cup, int traces) {
  SAMPLE_PARAMS s;
  s.SetNo(no);
  s.SetName(name);
  s.Area = 1;
  s.Disk = 2;
  s.Cup = static_cast<uint16_t>(cup);
  s.Measured = 1;
  for (int c = 0; c < 3; ++c) {
    s.Conc[c] = 0.5f * (cup + c);
    s.IF[c] = 100.0f + cup + c;
    s.Reading[c][0] = 99.5f + c;
    // The analysis items of the recorded files' rows (written when a new
    // row's items were 0.0 rather than none).
    s.Element[c] = 0.0f;
  }
  s.DataList = std::make_shared<SampleDataList>();
  for (int t = 0; t < traces; ++t) {
    TDoubleChannelDataList trace;
    for (int p = 0; p < 39; ++p) trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(p, p * 0.5f + t, -p));
    s.DataList->Add(std::move(trace));
  }
  return s;
}

// Standard number `seq` with `traces` traces of 5 points.
inline SAMPLE_PARAMS Standard(int seq, bool measured, int traces = 0) {
  SAMPLE_PARAMS s;
  s.SetNo(QString("S%1").arg(seq));
  s.SetName(QString::fromUtf8("标准"));
  s.SeqNo = seq;
  s.Measured = measured ? 1 : 0;
  for (int c = 0; c < 3; ++c) s.Conc[c] = 1.5f * (seq + 1);
  s.DataList = std::make_shared<SampleDataList>();
  for (int t = 0; t < traces; ++t) {
    TDoubleChannelDataList trace;
    for (int p = 0; p < 5; ++p) trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(p, t, 1));
    s.DataList->Add(std::move(trace));
  }
  return s;
}

// The header of a saved file at `path`.
inline FILE_HEAD HeadFor(const QString& path) {
  FILE_HEAD h;
  h.SetFileName(path);
  h.SetOperatorName(QString::fromUtf8("操作员"));
  h.SetTime(45292.5);
  h.LoadedFlag = 1;
  return h;
}

// The four lists, the exclusion flags, the method, the capture spacing and
// the data-file flag of the given objects.
inline QByteArray State(Method& method, Measurement& m) {
  const TSampleList* lists[4] = {&m.StdBlankList, &m.StdList, &m.UnkBlankList, &m.UnkList};
  ByteWriter w;
  DataFileCodec::Write(w, CurrentMethodBody(method, m), method.FilterParams.Filter.load(), lists, &m.StdDeleteList);
  w.I32(method.CapturePointSpacing);
  w.U8(method.SystemParams.DataFileOpen);
  return w.Data();
}

// The lists and method of the data file at `path` (parsed only: the
// measurement's lists stay as they are); false when it cannot be read.
inline bool ParseDataFile(const QString& path, DataFileImage* image) {
  FileFrame::Contents file;
  if (!FileFrame::ReadFile(path, DataFileMagic, &file)) return false;
  return DataFileCodec::Read(file.body, file.versionNumber != 0, image);
}

// The rows of `list` that carry their measured flag.
inline int MeasuredRows(const TSampleList& list) {
  int n = 0;
  for (int i = 0; i < list.Count(); ++i) n += list.GetItems(i)->Measured ? 1 : 0;
  return n;
}

}  // namespace MeasurementFiles
