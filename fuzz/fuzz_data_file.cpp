// Measurement data files (".afd", also the emergency file) as a damaged,
// truncated or hand-edited file may hold them.  A refused file leaves the
// measurement in memory as it was; an accepted one, written again and read
// back, gives the same measurement.
#include "FuzzSupport.h"
#include "core/DataFile.h"
#include "core/FileFrame.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "support/MeasurementFiles.h"

namespace {

using MeasurementFiles::HeadFor;
using MeasurementFiles::Row;
using MeasurementFiles::State;

// A small measurement: what is in memory when a file is opened.
void MeasurementInMemory(Method& method, Measurement& measurement) {
  measurement.ClearSampleLists();
  measurement.StdDeleteList.Clear();
  SAMPLE_PARAMS blank = Row("B1", QString::fromUtf8("空白"), 0, 1);
  blank.Area = 0;
  blank.Disk = 0;
  measurement.StdBlankList.Add(blank);
  for (int i = 0; i < 2; ++i) {
    measurement.StdList.Add(Row(QString("S%1").arg(i), "standard", 3 + i, 1));
    measurement.StdDeleteList.Add(SAMPLE_DOFIT(i));
  }
  measurement.UnkList.Add(Row("U1", QString::fromUtf8("水样"), 8, 2));
  method.CurveFitted = 1;
  measurement.CurrentSampleNo = 3;
}

void WriteSeeds(const QString& folder) {
  Method method;
  Measurement measurement;
  MeasurementInMemory(method, measurement);
  method.SystemParams.Port = "COM1";
  for (const FileFrame::Version version : {FileFrame::Version{3, 0, 0}, FileFrame::Version{1, 1, 5}}) {
    DataFile writer(method, measurement);
    writer.WriteVersion = version;
    const QString path = fuzz::ScratchPath("seed.afd");
    if (!writer.WriteDataFile(HeadFor(path))) std::exit(1);
    fuzz::WriteSeed(folder, QString("measurement-%1%2%3.afd").arg(version.major).arg(version.minor).arg(version.release),
                    fuzz::ReadBytes(path));
  }
  measurement.ClearSampleLists();
  DataFile empty(method, measurement);
  const QString path = fuzz::ScratchPath("seed.afd");
  if (!empty.WriteDataFile(HeadFor(path))) std::exit(1);
  fuzz::WriteSeed(folder, "empty.afd", fuzz::ReadBytes(path));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Method method;
  Measurement measurement;
  MeasurementInMemory(method, measurement);
  const QByteArray before = State(method, measurement);
  const QString path = fuzz::WriteInput("input.afd", data, size);

  DataFile reader(method, measurement);
  if (!reader.ReadDataFile(path)) {
    FUZZ_CHECK(State(method, measurement) == before);
    return 0;
  }
  const QByteArray read = State(method, measurement);
  FILE_HEAD head = reader.Head;
  head.SetFileName(fuzz::ScratchPath("again.afd"));
  DataFile writer(method, measurement);
  FUZZ_CHECK(writer.WriteDataFile(head));
  DataFile again(method, measurement);
  FUZZ_CHECK(again.ReadDataFile(fuzz::ScratchPath("again.afd")));
  FUZZ_CHECK(State(method, measurement) == read);
  return 0;
}
