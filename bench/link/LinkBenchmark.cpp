// Receive-path costs of the instrument link.
//
//   BM_AssembleOnly          bytes -> frames (reassembly and checksum)
//   BM_AssembleAndDispatch   bytes -> frames -> dispatcher with every parser
//                            (live points through the filter into the ring)
//   BM_SimulatorToRing       live points from the simulator over a
//                            pseudo-terminal until they are in the ring;
//                            reports the delay (mean, median, 99th
//                            percentile, maximum) in microseconds
//
// The line carries at most 320 frames a second; the receive path should
// handle millions.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"
#include "support/SimProcess.h"
#include "support/LinkTestAccess.h"

namespace {

// Zero-fills the frame, copies the bytes in from index 0 and writes the checksum last, since it is
// computed from the bytes already in place. Index 11 belongs to the checksum, so callers pass
// eleven bytes; a twelfth would be overwritten.
LinkFrame Sealed(std::initializer_list<uint8_t> bytes) {
  LinkFrame f{};
  std::copy(bytes.begin(), bytes.end(), f.begin());
  f[11] = FrameChecksum(f.data());
  return f;
}

// A stream as the line brings it: mostly live points, some replies and
// read-backs, now and then a stray byte.
std::vector<uint8_t> RecordedStream(int frames) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < frames; ++i) {
    LinkFrame f;
    // The remainder fixes the mix: of every ten frames, 3, 6 and 8 are special and the other seven
    // are live points, so 10000 frames hold 7000 live points.
    switch (i % 10) {
      case 3: f = Sealed({0xFF, 1, 38, 0, 0, 1, 1, 0, 0, 0, 0}); break;
      case 6: f = Sealed({0xFF, 0xAA, 48, 0x0A, 0xF0, 0x00, 0x64, 0x01, 0x90, 0x00, 0xC8}); break;
      case 8: f = Sealed({0xFF, 40, 40, 29, 0, 0, 0, 0, 0, 0, 0}); break;
      default: {
        // Runs from 1000 to 1096 so that successive points differ; it is sent high byte first,
        // 1000 (0x03E8) as 0x03, 0xE8.
        const uint16_t a = static_cast<uint16_t>(1000 + i % 97);
        f = Sealed({0xFF, 0xAA, 0, uint8_t(a >> 8), uint8_t(a), 0x07, 0xD0, 0x0B, 0xB8, 0, 0});
      }
    }
    bytes.insert(bytes.end(), f.begin(), f.end());
    // The stray byte falls between whole frames and damages none. With 10000 frames there are 200
    // of them, the last one ending the stream, so a repeated pass begins right after a stray byte.
    if (i % 50 == 49) bytes.push_back(0x5A);
  }
  return bytes;
}

// Stray bytes shift the frames against the 64-byte grid, so some frames straddle two chunks and
// the assembler has to keep the partial frame between calls.
void FeedInChunks(FrameAssembler& assembler, const std::vector<uint8_t>& bytes,
                  const FrameAssembler::Sink& sink) {
  constexpr size_t kChunk = 64;
  for (size_t at = 0; at < bytes.size(); at += kChunk)
    assembler.Feed(bytes.data() + at, std::min(kChunk, bytes.size() - at), sink);
}

void BM_AssembleOnly(benchmark::State& state) {
  const auto bytes = RecordedStream(10000);
  FrameAssembler assembler;
  // Counts frames delivered to the sink, so the reported rate leaves out anything the assembler
  // drops.
  uint64_t frames = 0;
  for (auto _ : state) {
    FeedInChunks(assembler, bytes, [&](const LinkFrame& f) {
      benchmark::DoNotOptimize(f[2]);
      ++frames;
    });
  }
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
}
BENCHMARK(BM_AssembleOnly);

void BM_AssembleAndDispatch(benchmark::State& state) {
  const auto bytes = RecordedStream(10000);
  TVtComm32 link;
  // The same value as the third byte of the reply frames in the recorded stream.
  link.LastCommand = 38;
  Status status;
  Method method;
  Measurement measurement;
  std::atomic<bool> monitoring{false};
  FrameDispatcher dispatcher(method, measurement, status, monitoring);
  FrameAssembler assembler;
  uint64_t frames = 0;
  for (auto _ : state) {
    FeedInChunks(assembler, bytes, [&](const LinkFrame& f) {
      dispatcher.Dispatch(link, f);
      ++frames;
    });
  }
  state.SetItemsProcessed(static_cast<int64_t>(frames));
}
BENCHMARK(BM_AssembleAndDispatch);

// These times are subtracted from the simulator's own stamps, so both processes must count
// nanoseconds on the same clock.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void BM_SimulatorToRing(benchmark::State& state) {
  constexpr int kPoints = 400;
  for (auto _ : state) {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), 1.0,
                   {QStringLiteral("--no-stream"), QStringLiteral("--trace-tx"),
                    QStringLiteral("--stream-ms=5")});
    if (!sim.Start()) {
      state.SkipWithError("simulator did not start");
      return;
    }
    // Must be set before Open, which looks for the port under the name COM5.
    SerialPortNames::SetMapping({{QStringLiteral("COM5"), sim.PtyPath()}});
    auto link = std::make_unique<TVtComm32>();
    link->SetPortA(QStringLiteral("COM5"));
    if (!link->Open()) {
      state.SkipWithError("port did not open");
      return;
    }
    LinkTestAccess::SetConnected(*link, true);
    // One slot for each 16-bit sequence number; zero means the point has not arrived.
    std::vector<int64_t> arrival(65536, 0);
    std::atomic<int> seen{0};
    Status status;
    Method method;
    Measurement measurement;
    Session session;
    auto thread = std::make_unique<TCommThread>(method, measurement, session, *link, status, true);
    // Observers run after the frame was handled: the point is in the ring.
    thread->Dispatcher().AddObserver([&](const LinkFrame& f) {
      if (f[1] != kStreamSource || f[2] != 0) return;
      arrival[ReadU16(f, 9)] = NowNs();
      ++seen;
    });
    thread->Start();
    // The stream starts only now, with the observer attached and the thread running, so the first
    // points are timed too.
    sim.Control(QStringLiteral("stream on"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Pumps this thread's events while waiting; after 20 seconds it goes on with whatever has
    // arrived.
    while (seen < kPoints && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sim.Control(QStringLiteral("stream off"));
    thread->Stop();
    // The thread was given the link, so it is destroyed first; the arrival times are read only
    // after that.
    thread.reset();
    link.reset();

    std::vector<double> delaysUs;
    for (const QString& line : sim.Lines()) {
      if (!line.startsWith(QLatin1String("TXLIVE "))) continue;
      const QStringList parts = line.split(QLatin1Char(' '));
      if (parts.size() != 3) continue;
      const int seq = parts[1].toInt();
      const int64_t sent = parts[2].toLongLong();
      // Also skips points that never arrived, whose slot is still zero. A point sent at 5000000 ns
      // and seen at 5250000 ns gives 250 microseconds.
      if (seq >= 0 && seq < 65536 && arrival[seq] > sent)
        delaysUs.push_back(double(arrival[seq] - sent) / 1000.0);
    }
    if (delaysUs.empty()) {
      state.SkipWithError("no live points arrived");
      return;
    }
    std::sort(delaysUs.begin(), delaysUs.end());
    double sum = 0;
    for (double d : delaysUs) sum += d;
    state.counters["points"] = double(delaysUs.size());
    state.counters["mean_us"] = sum / double(delaysUs.size());
    // With 400 delays the median is element 200, the upper of the middle two, and the 99th
    // percentile is element 396.
    state.counters["p50_us"] = delaysUs[delaysUs.size() / 2];
    state.counters["p99_us"] = delaysUs[std::min(delaysUs.size() - 1, delaysUs.size() * 99 / 100)];
    state.counters["max_us"] = delaysUs.back();
  }
}
// One iteration is enough: the delays are in the counters, while the benchmark's own time also
// covers starting the simulator.
BENCHMARK(BM_SimulatorToRing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The application object has to exist before a benchmark processes Qt events.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
