// Measurement data files (".afd", also the emergency file) as a damaged,
// truncated or hand-edited file may hold them.  A refused file leaves the
// measurement in memory as it was; an accepted one, written again and read
// back, gives the same measurement.
#include "FuzzSupport.h"
#include "core/DataFile.h"
#include "core/FileFrame.h"
#include "core/Globals.h"
#include "support/MeasurementFiles.h"
#include "support/ProgramValuesGuard.h"
#include "support/SampleListsFixture.h"

namespace {

using MeasurementFiles::HeadFor;
using MeasurementFiles::Row;
using MeasurementFiles::State;

// A small measurement: what is in memory when a file is opened.
void MeasurementInMemory() {
  ClearSampleLists();
  StdDeleteList->Clear();
  SAMPLE_PARAMS blank = Row("B1", QString::fromUtf8("空白"), 0, 1);
  blank.Area = 0;
  blank.Disk = 0;
  StdBlankList->Add(blank);
  for (int i = 0; i < 2; ++i) {
    StdList->Add(Row(QString("S%1").arg(i), "standard", 3 + i, 1));
    StdDeleteList->Add(SAMPLE_DOFIT(i));
  }
  UnkList->Add(Row("U1", QString::fromUtf8("水样"), 8, 2));
  CurveFitted = 1;
  CurrentSampleNo = 3;
}

void WriteSeeds(const QString& folder) {
  MeasurementInMemory();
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
  static SampleListsFixture lists;
  fuzz::Initialize(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProgramValuesGuard values;
  MeasurementInMemory();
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
