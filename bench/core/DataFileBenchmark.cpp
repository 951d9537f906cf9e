// A measurement data file of 500 samples, each with 20 readings of 39
// points (the size of a long day's run), written and read by the data-file
// code, and side by side QDataStream writing and reading the same values
// (each record's 465 bytes, the counts and the points as 32-bit floats)
// through QSaveFile and QFile.  Both write through a temporary file and a
// rename.  After the runs a table gives the median times; the goal is under
// 30 ms each way.  The emergency copy, rewritten by the run after every
// stored reading, is the same write to the program's "QeltoTmp.tmp" through
// the emergency writer; its median is printed below the table.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 3 build-rel/bench/core/bench_core
#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "core/ByteStream.h"
#include "core/DataFile.h"
#include "core/EmergencyFileWriter.h"
#include "core/Globals.h"
#include "core/RecordIO.h"

namespace {

constexpr int kRows = 500;
constexpr int kReadings = 20;
constexpr int kPoints = 39;

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// The program-wide lists with 500 measured samples.
void FillLists() {
  static bool filled = false;
  if (filled) return;
  filled = true;
  StdBlankList = new TSampleList;
  StdList = new TSampleList;
  UnkBlankList = new TSampleList;
  UnkList = new TSampleList;
  StdDeleteList = new TSampleDeleteList;
  ConcList = new TConcList;
  for (int row = 0; row < kRows; ++row) {
    SAMPLE_PARAMS s;
    s.SeqNo = row;
    s.Measured = 1;
    s.SetName(QStringLiteral("Sample%1").arg(row + 1));
    for (int r = 0; r < kReadings; ++r)
      for (int c = 0; c < 3; ++c) s.Reading[c][r] = 100.0f + row + r + c;
    s.DataList = std::make_shared<SampleDataList>();
    for (int r = 0; r < kReadings; ++r) {
      TDoubleChannelDataList trace;
      for (int p = 0; p < kPoints; ++p)
        trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(0.5f * p, 0.25f * p + r, float(row)));
      s.DataList->Add(std::move(trace));
    }
    UnkList->Add(s);
  }
}

QString DataPath() { return Folder().filePath(QStringLiteral("bench.afd")); }
QString StreamPath() { return Folder().filePath(QStringLiteral("bench.qds")); }

void BM_DataFileWrite(benchmark::State& state) {
  FillLists();
  DataFile file;
  FILE_HEAD head;
  head.SetFileName(DataPath());
  for (auto _ : state)
    if (!file.WriteDataFile(head)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * QFile(DataPath()).size());
}

void BM_EmergencyCopy(benchmark::State& state) {
  FillLists();
  DataFile file;
  EmergencyFileWriter writer(file);
  const QString path = Folder().filePath(QStringLiteral("QeltoTmp.tmp"));
  writer.Start(path);
  writer.Adopt();
  for (auto _ : state)
    if (!writer.WriteNow()) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_DataFileRead(benchmark::State& state) {
  FillLists();
  DataFile file;
  FILE_HEAD head;
  head.SetFileName(DataPath());
  if (!file.WriteDataFile(head)) state.SkipWithError("write failed");
  for (auto _ : state)
    if (!file.ReadDataFile(DataPath()) || UnkList->Count() != kRows) state.SkipWithError("read failed");
  state.SetBytesProcessed(state.iterations() * QFile(DataPath()).size());
}

bool StreamWrite() {
  QSaveFile file(StreamPath());
  if (!file.open(QIODevice::WriteOnly)) return false;
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.setFloatingPointPrecision(QDataStream::SinglePrecision);
  out << quint32(UnkList->Count());
  for (int i = 0; i < UnkList->Count(); ++i) {
    const SAMPLE_PARAMS* s = UnkList->GetItems(i);
    ByteWriter record;
    WriteRecord(record, *s);
    out.writeRawData(record.Data().constData(), int(record.Data().size()));
    const SampleDataList* traces = s->DataList.get();
    out << quint32(traces->Count());
    for (int t = 0; t < traces->Count(); ++t) {
      const TDoubleChannelDataList* trace = traces->GetItems(t);
      out << quint32(trace->Count());
      for (int p = 0; p < trace->Count(); ++p) {
        const DOUBLE_CHANNEL_DATA_STRUCT* v = trace->GetItems(p);
        out << v->Get(0) << v->Get(1) << v->Get(2);
      }
    }
  }
  return out.status() == QDataStream::Ok && file.commit();
}

bool StreamRead(TSampleList* into) {
  QFile file(StreamPath());
  if (!file.open(QIODevice::ReadOnly)) return false;
  QDataStream in(&file);
  in.setByteOrder(QDataStream::LittleEndian);
  in.setFloatingPointPrecision(QDataStream::SinglePrecision);
  quint32 rows = 0;
  in >> rows;
  into->Clear();
  char bytes[SampleParamsSize];
  for (quint32 i = 0; i < rows && in.status() == QDataStream::Ok; ++i) {
    if (in.readRawData(bytes, SampleParamsSize) != SampleParamsSize) return false;
    SAMPLE_PARAMS s;
    const QByteArray raw = QByteArray::fromRawData(bytes, SampleParamsSize);
    ByteReader record(raw);
    if (!ReadRecord(record, s)) return false;
    s.DataList = std::make_shared<SampleDataList>();
    quint32 traces = 0;
    in >> traces;
    for (quint32 t = 0; t < traces && in.status() == QDataStream::Ok; ++t) {
      quint32 points = 0;
      in >> points;
      TDoubleChannelDataList trace;
      for (quint32 p = 0; p < points && in.status() == QDataStream::Ok; ++p) {
        float a, b, c;
        in >> a >> b >> c;
        trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(a, b, c));
      }
      s.DataList->Add(std::move(trace));
    }
    into->Add(s);
  }
  return in.status() == QDataStream::Ok;
}

void BM_QDataStreamWrite(benchmark::State& state) {
  FillLists();
  for (auto _ : state)
    if (!StreamWrite()) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * QFile(StreamPath()).size());
}

void BM_QDataStreamRead(benchmark::State& state) {
  FillLists();
  if (!StreamWrite()) state.SkipWithError("write failed");
  TSampleList list;
  for (auto _ : state)
    if (!StreamRead(&list) || list.Count() != kRows) state.SkipWithError("read failed");
  state.SetBytesProcessed(state.iterations() * QFile(StreamPath()).size());
}

BENCHMARK(BM_DataFileWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmergencyCopy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QDataStreamWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DataFileRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QDataStreamRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the median real time of each benchmark for the closing table.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!Folder().isValid()) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto ms = [&](const char* name) {
    const auto it = reporter.medians.find(name);
    return it == reporter.medians.end() ? 0.0 : it->second;
  };
  std::printf("\n%d rows x %d readings x %d points, median real time [ms] (goal < 30)\n", kRows,
              kReadings, kPoints);
  std::printf("%-8s %12s %12s\n", "", "data file", "QDataStream");
  std::printf("%-8s %12.2f %12.2f\n", "write", ms("BM_DataFileWrite"), ms("BM_QDataStreamWrite"));
  std::printf("%-8s %12.2f %12.2f\n", "read", ms("BM_DataFileRead"), ms("BM_QDataStreamRead"));
  std::printf("%-8s %12.2f\n", "copy", ms("BM_EmergencyCopy"));
  return 0;
}
