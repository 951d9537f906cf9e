// Calibration curve files (".afdc") as a damaged, truncated or hand-edited
// file may hold them.  A file that is refused (unreadable, or made for
// other channels) leaves the measurement in memory as it was; one that is
// taken, written again and read into the same measurement, gives the same
// standards and curve values.
#include "FuzzSupport.h"
#include "core/CurveFile.h"
#include "core/FileFrame.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "support/MeasurementFiles.h"

namespace {

using MeasurementFiles::Standard;
using MeasurementFiles::State;

// The measurement in memory when a curve file is opened: two standards,
// the second not measured yet.
void MeasurementInMemory(Measurement& measurement) {
  measurement.ClearSampleLists();
  measurement.StdDeleteList.Clear();
  measurement.StdList.Add(Standard(1, true, 1));
  measurement.StdList.Add(Standard(2, false, 0));
  for (int i = 0; i < 2; ++i) measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
}

void WriteSeeds(const QString& folder) {
  Method method;
  Measurement measurement;
  for (int i = 0; i < 3; ++i) {
    measurement.StdList.Add(Standard(i + 1, true, i));
    measurement.StdDeleteList.Add(SAMPLE_DOFIT(i == 2 ? 1 : 0));
  }
  method.CurveFitted = 1;
  method.CurveType[2] = 3;
  for (const FileFrame::Version version : {FileFrame::Version{3, 0, 0}, FileFrame::Version{1, 1, 0}}) {
    CurveFile writer(method, measurement);
    writer.WriteVersion = version;
    FILE_HEAD head;
    head.SetFileName(fuzz::ScratchPath("seed.afdc"));
    if (!writer.WriteCurveFile(head)) std::exit(1);
    fuzz::WriteSeed(folder, QString("curve-%1%2%3.afdc").arg(version.major).arg(version.minor).arg(version.release),
                    fuzz::ReadBytes(fuzz::ScratchPath("seed.afdc")));
  }
}

struct QuietHost : ICurveFileHost {
  void ShowChannelWarning(const QString&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::WriteInput("input.afdc", data, size);
  QuietHost host;
  {
    Method method;
    Measurement measurement;
    MeasurementInMemory(measurement);
    const QByteArray before = State(method, measurement);
    CurveFile reader(method, measurement, &host);
    if (reader.ReadCurveFile(path) != CurveFile::ReadResult::Loaded) {
      FUZZ_CHECK(State(method, measurement) == before);
      return 0;
    }
  }
  // Into an empty measurement the standards are taken as they are: written
  // again and read back they give the same.
  const QString again = fuzz::ScratchPath("again.afdc");
  QByteArray read;
  {
    Method method;
    Measurement measurement;
    CurveFile reader(method, measurement, &host);
    FUZZ_CHECK(reader.ReadCurveFile(path) == CurveFile::ReadResult::Loaded);
    read = State(method, measurement);
    CurveFile writer(method, measurement);
    FILE_HEAD head = reader.FileHead;
    head.SetFileName(again);
    FUZZ_CHECK(writer.WriteCurveFile(head));
  }
  Method method;
  Measurement measurement;
  CurveFile reader(method, measurement, &host);
  FUZZ_CHECK(reader.ReadCurveFile(again) == CurveFile::ReadResult::Loaded);
  FUZZ_CHECK(State(method, measurement) == read);
  return 0;
}
