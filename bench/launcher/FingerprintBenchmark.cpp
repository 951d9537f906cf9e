// The software reader's matcher on generated fingers (tests/support's
// generator): the time of one extraction and of one verification, then a
// table of decisions over eight fingers (three enrolment presses each, eight
// probes per finger with rotations to 30 degrees and shifts of a third of
// the image), genuine and impostor.  Goals: no impostor accepted, every
// genuine probe accepted, a verification under 1 ms.
//
//   build-rel/bench/launcher/bench_fingerprint
#include <benchmark/benchmark.h>

#include <cstdio>

#include "support/FingerprintImages.h"

using namespace fingerprint;
using namespace fingerprint_test;

namespace {

const Finger& SomeFinger() {
  static const Finger f = GrowFinger(7);
  return f;
}

void BM_Extract(benchmark::State& state) {
  const GreyImage press = RenderPress(SomeFinger(), Press{});
  for (auto _ : state) benchmark::DoNotOptimize(Extract(press));
}
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond);

void BM_Verify(benchmark::State& state) {
  const auto a = Extract(RenderPress(SomeFinger(), Press{})).minutiae;
  Press p;
  p.rotationDegrees = 20;
  p.shiftX = 40;
  const auto b = Extract(RenderPress(SomeFinger(), p)).minutiae;
  for (auto _ : state) benchmark::DoNotOptimize(Verify(b, a));
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMicrosecond);

void Decisions() {
  constexpr int kFingers = 8;
  std::vector<Finger> fingers;
  std::vector<std::vector<Minutia>> enrolled;
  for (int f = 0; f < kFingers; ++f) {
    fingers.push_back(GrowFinger(uint32_t(100 + f)));
    std::vector<std::vector<Minutia>> presses;
    for (int k = 0; k < 3; ++k) {
      Press p;
      p.rotationDegrees = 4.0 * k - 4;
      p.shiftX = 6.0 * k;
      p.seed = uint32_t(10 + k);
      presses.push_back(Extract(RenderPress(fingers.back(), p)).minutiae);
    }
    enrolled.push_back(Merge(presses));
  }
  int genuine = 0, genuineAccepted = 0, impostor = 0, impostorAccepted = 0, minGenuine = 1 << 30, maxImpostor = 0;
  const double probes[][3] = {{-30, 0, 0}, {30, 0, 0}, {0, 85, 0}, {0, 0, -85}, {-20, -85, 30}, {25, 60, 60}, {10, 20, 0}, {-10, 0, 40}};
  for (int f = 0; f < kFingers; ++f)
    for (const auto& pr : probes) {
      Press p;
      p.rotationDegrees = pr[0];
      p.shiftX = pr[1];
      p.shiftY = pr[2];
      p.noise = 18;
      p.seed = uint32_t(500 + f * 17 + int(pr[0]));
      const auto probe = Extract(RenderPress(fingers[size_t(f)], p)).minutiae;
      for (int t = 0; t < kFingers; ++t) {
        const Score score = Compare(probe, enrolled[size_t(t)]);
        const int pairs = score.pairs;
        const bool accepted = Accepts(score);
        if (t == f) {
          ++genuine;
          genuineAccepted += accepted;
          minGenuine = std::min(minGenuine, pairs);
        } else {
          ++impostor;
          impostorAccepted += accepted;
          maxImpostor = std::max(maxImpostor, pairs);
        }
      }
    }
  std::printf("\ngenuine accepted %d of %d (fewest pairs %d); impostors accepted %d of %d (most pairs %d); "
              "at least %d pairs and a share of %.2f\n",
              genuineAccepted, genuine, minGenuine, impostorAccepted, impostor, maxImpostor, kMatchThreshold, kMatchShare);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Decisions();
  return 0;
}
