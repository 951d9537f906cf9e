// A measurement data file of 500 samples, each with 20 readings of 39
// points (the size of a long day's run), written and read by the data-file
// code, each against the floor of moving the same bytes:
//
//   write floor  the file's bytes written to a temporary file, fdatasync and
//                a rename over the target (what any safe save must do)
//   read floor   the file read into memory and copied once (what any reader
//                that builds its own lists must at least do)
//
// The emergency copy, rewritten by the run after every stored reading, is
// the same write to the program's "QeltoTmp.tmp" through the emergency
// writer.  QDataStream moving the same values through QSaveFile and QFile is
// shown beside them.
//
// Unless told otherwise the runs are repeated and interleaved (medians of
// alternated runs; --benchmark_repetitions=9, random interleaving).  The
// write ratios are taken from the medians of wall time, since a write waits
// for the disk; the read ratio from CPU time (the file is in the page cache),
// which a loaded machine disturbs less.  Goals: read <= 8x, write <= 1.5x
// its floor.
//
//   taskset -c 3 build-rel/bench/core/bench_core
#include <benchmark/benchmark.h>

#include "support/MedianRuns.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/DataFile.h"
#include "core/EmergencyFileWriter.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/RecordIO.h"

namespace {

constexpr int kRows = 500;
constexpr int kReadings = 20;
constexpr int kPoints = 39;

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// The method and the measurement every benchmark works on.
struct Objects {
  Method method;
  Measurement measurement;
};
Objects& TheObjects() {
  static Objects objects;
  return objects;
}

// The measurement's lists with 500 measured samples.
Objects& FillLists() {
  Objects& objects = TheObjects();
  static bool filled = false;
  if (filled) return objects;
  filled = true;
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
    objects.measurement.UnkList.Add(s);
  }
  return objects;
}

QString DataPath() { return Folder().filePath(QStringLiteral("bench.afd")); }
QString StreamPath() { return Folder().filePath(QStringLiteral("bench.qds")); }
QString FloorPath() { return Folder().filePath(QStringLiteral("floor.afd")); }

// The bytes of the data file the data-file code writes.
const QByteArray& FileBytes() {
  static QByteArray bytes;
  if (bytes.isEmpty()) {
    Objects& objects = FillLists();
    DataFile file(objects.method, objects.measurement);
    FILE_HEAD head;
    head.SetFileName(DataPath());
    QFile written(DataPath());
    if (file.WriteDataFile(head) && written.open(QIODevice::ReadOnly)) bytes = written.readAll();
  }
  return bytes;
}

// Writes `bytes` to a temporary file, makes them durable and renames the
// file over `path`.
bool WriteDurably(const QByteArray& bytes, const std::string& path) {
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    p += n;
    left -= n;
  }
  const bool synced = ::fdatasync(fd) == 0;
  return (::close(fd) == 0) && synced && ::rename(temporary.c_str(), path.c_str()) == 0;
}

// Reads the whole file at `path` and copies it once.
bool ReadAndCopy(const std::string& path, qsizetype size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::unique_ptr<char[]> read(new char[static_cast<size_t>(size)]);
  qsizetype got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, read.get() + got, static_cast<size_t>(size - got));
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  std::unique_ptr<char[]> copy(new char[static_cast<size_t>(size)]);
  std::memcpy(copy.get(), read.get(), static_cast<size_t>(got));
  benchmark::DoNotOptimize(copy.get());
  benchmark::ClobberMemory();
  return got == size;
}

void BM_WriteFloor(benchmark::State& state) {
  const QByteArray& bytes = FileBytes();
  const std::string path = FloorPath().toStdString();
  for (auto _ : state)
    if (bytes.isEmpty() || !WriteDurably(bytes, path)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadFloor(benchmark::State& state) {
  const QByteArray& bytes = FileBytes();
  const std::string path = FloorPath().toStdString();
  if (bytes.isEmpty() || !WriteDurably(bytes, path)) state.SkipWithError("write failed");
  for (auto _ : state)
    if (!ReadAndCopy(path, bytes.size())) state.SkipWithError("read failed");
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DataFileWrite(benchmark::State& state) {
  Objects& objects = FillLists();
  DataFile file(objects.method, objects.measurement);
  FILE_HEAD head;
  head.SetFileName(DataPath());
  for (auto _ : state)
    if (!file.WriteDataFile(head)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * QFile(DataPath()).size());
}

void BM_EmergencyCopy(benchmark::State& state) {
  Objects& objects = FillLists();
  DataFile file(objects.method, objects.measurement);
  EmergencyFileWriter writer(objects.measurement, file);
  const QString path = Folder().filePath(QStringLiteral("QeltoTmp.tmp"));
  writer.Start(path);
  writer.Adopt();
  for (auto _ : state)
    if (!writer.WriteNow()) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_DataFileRead(benchmark::State& state) {
  Objects& objects = FillLists();
  DataFile file(objects.method, objects.measurement);
  FILE_HEAD head;
  head.SetFileName(DataPath());
  if (!file.WriteDataFile(head)) state.SkipWithError("write failed");
  for (auto _ : state)
    if (!file.ReadDataFile(DataPath()) || objects.measurement.UnkList.Count() != kRows)
      state.SkipWithError("read failed");
  state.SetBytesProcessed(state.iterations() * QFile(DataPath()).size());
}

bool StreamWrite() {
  QSaveFile file(StreamPath());
  if (!file.open(QIODevice::WriteOnly)) return false;
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.setFloatingPointPrecision(QDataStream::SinglePrecision);
  const TSampleList& unknowns = TheObjects().measurement.UnkList;
  out << quint32(unknowns.Count());
  for (int i = 0; i < unknowns.Count(); ++i) {
    const SAMPLE_PARAMS* s = unknowns.GetItems(i);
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

BENCHMARK(BM_DataFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmergencyCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QDataStreamWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DataFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QDataStreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args = bench::MedianArgs(argc, argv, "0.3");
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (!Folder().isValid()) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Every benchmark here measures real time (its name ends in /real_time).
  const auto ms = [&](const char* name) { return reporter.Real(std::string(name) + "/real_time"); };
  const auto cpu = [&](const char* name) { return reporter.Cpu(std::string(name) + "/real_time"); };
  const auto ratio = [](double own, double floor) { return floor > 0 ? own / floor : 0.0; };
  std::printf("\n%d rows x %d readings x %d points (%.2f MB), median times [ms]\n", kRows, kReadings, kPoints,
              FileBytes().size() / 1e6);
  std::printf("%-16s %10s %10s %12s %8s %6s\n", "", "data file", "floor", "QDataStream", "ratio", "goal");
  // A write waits for the disk: wall time.
  std::printf("%-16s %10.2f %10.2f %12.2f %7.2fx %5.1fx  (wall)\n", "write", ms("BM_DataFileWrite"),
              ms("BM_WriteFloor"), ms("BM_QDataStreamWrite"), ratio(ms("BM_DataFileWrite"), ms("BM_WriteFloor")), 1.5);
  std::printf("%-16s %10.2f %10.2f %12s %7.2fx %6s  (wall)\n", "emergency copy", ms("BM_EmergencyCopy"),
              ms("BM_WriteFloor"), "", ratio(ms("BM_EmergencyCopy"), ms("BM_WriteFloor")), "");
  // A read of a file in the page cache never waits: CPU time, which a
  // loaded machine disturbs less (wall time beside it).
  std::printf("%-16s %10.2f %10.2f %12.2f %7.2fx %5.1fx  (CPU; wall %.2f / %.2f = %.2fx)\n", "read",
              cpu("BM_DataFileRead"), cpu("BM_ReadFloor"), cpu("BM_QDataStreamRead"),
              ratio(cpu("BM_DataFileRead"), cpu("BM_ReadFloor")), 8.0, ms("BM_DataFileRead"), ms("BM_ReadFloor"),
              ratio(ms("BM_DataFileRead"), ms("BM_ReadFloor")));
  return 0;
}
