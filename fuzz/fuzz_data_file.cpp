// Measurement data files (".afd", also the emergency file) as a damaged,
// truncated or hand-edited file may hold them.  A refused file leaves the
// measurement in memory as it was; an accepted one, written again and read
// back, gives the same measurement.
#include <memory>

#include "FuzzSupport.h"
#include "core/ByteStream.h"
#include "core/DataFile.h"
#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "core/Globals.h"
#include "core/MethodState.h"
#include "support/ProgramValuesGuard.h"
#include "support/SampleListsFixture.h"

namespace {

// Everything a data file holds of the program state, as the writer sees it.
QByteArray State() {
  const TSampleList* lists[4] = {StdBlankList, StdList, UnkBlankList, UnkList};
  ByteWriter w;
  DataFileCodec::Write(w, CurrentMethodBody(), FilterParams.Filter.load(), lists, StdDeleteList);
  w.I32(CapturePointSpacing);
  w.U8(SystemParams.DataFileOpen);
  return w.Data();
}

SAMPLE_PARAMS Row(const QString& no, int cup, int traces) {
  SAMPLE_PARAMS s;
  s.SetNo(no);
  s.SetName(QString::fromUtf8("样品") + no);
  s.Area = 1;
  s.Disk = 2;
  s.Cup = static_cast<uint16_t>(cup);
  s.Measured = 1;
  for (int c = 0; c < 3; ++c) {
    s.Conc[c] = 0.5f * (cup + c);
    s.IF[c] = 100.0f + cup + c;
    s.Reading[c][0] = 99.5f + c;
  }
  s.DataList = std::make_shared<SampleDataList>();
  for (int t = 0; t < traces; ++t) {
    TDoubleChannelDataList trace;
    for (int p = 0; p < 5; ++p) trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(p, p * 0.5f + t, -p));
    s.DataList->Add(std::move(trace));
  }
  return s;
}

// A small measurement: what is in memory when a file is opened.
void Measurement() {
  ClearSampleLists();
  StdDeleteList->Clear();
  SAMPLE_PARAMS blank = Row("B1", 0, 1);
  blank.Area = 0;
  blank.Disk = 0;
  StdBlankList->Add(blank);
  for (int i = 0; i < 2; ++i) {
    StdList->Add(Row(QString("S%1").arg(i), 3 + i, 1));
    StdDeleteList->Add(SAMPLE_DOFIT(i));
  }
  UnkList->Add(Row("U1", 8, 2));
  CurveFitted = 1;
  CurrentSampleNo = 3;
}

FILE_HEAD HeadFor(const QString& path) {
  FILE_HEAD h;
  h.SetFileName(path);
  h.SetOperatorName(QString::fromUtf8("操作员"));
  h.SetTime(45292.5);
  h.LoadedFlag = 1;
  return h;
}

void WriteSeeds(const QString& folder) {
  Measurement();
  SystemParams.Port = "COM1";
  for (const FileFrame::Version version : {FileFrame::Version{3, 0, 0}, FileFrame::Version{1, 1, 5}}) {
    DataFile writer;
    writer.WriteVersion = version;
    const QString path = fuzz::ScratchPath("seed.afd");
    if (!writer.WriteDataFile(HeadFor(path))) std::exit(1);
    fuzz::WriteSeed(folder, QString("measurement-%1%2%3.afd").arg(version.major).arg(version.minor).arg(version.release),
                    fuzz::ReadBytes(path));
  }
  ClearSampleLists();
  DataFile empty;
  const QString path = fuzz::ScratchPath("seed.afd");
  if (!empty.WriteDataFile(HeadFor(path))) std::exit(1);
  fuzz::WriteSeed(folder, "empty.afd", fuzz::ReadBytes(path));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartApplication();
  static SampleListsFixture lists;
  if (const QString folder = fuzz::SeedFolder(); !folder.isEmpty()) {
    WriteSeeds(folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProgramValuesGuard values;
  Measurement();
  const QByteArray before = State();
  const QString path = fuzz::WriteInput("input.afd", data, size);

  DataFile reader;
  if (!reader.ReadDataFile(path)) {
    FUZZ_CHECK(State() == before);
    return 0;
  }
  const QByteArray read = State();
  FILE_HEAD head = reader.Head;
  head.SetFileName(fuzz::ScratchPath("again.afd"));
  DataFile writer;
  FUZZ_CHECK(writer.WriteDataFile(head));
  DataFile again;
  FUZZ_CHECK(again.ReadDataFile(fuzz::ScratchPath("again.afd")));
  FUZZ_CHECK(State() == read);
  return 0;
}
