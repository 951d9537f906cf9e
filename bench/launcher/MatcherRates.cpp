// False accept and false reject rates of the software reader's matcher on
// generated fingers (tests/support's generator), and its quality gate on
// presses that hold no finger.
//
// Each finger is enrolled from three presses (small turns and shifts) and
// probed with presses in random poses (turns to 25 degrees, shifts to 60
// pixels, a cropped top now and then, grey noise 10..22).  Every probe is
// compared with its own finger's template (genuine) and with every other
// finger's template (impostor).  A probe the quality gate refuses counts
// as a false reject.  Noise and blank images must all be refused.
//
//   build-rel/bench/launcher/bench_matcher_rates [--fingers=100] [--probes=20] [--threads=3]
//                                                [--cache=FILE] [--sweep]
// With --cache the extracted minutiae are kept in FILE (and read from it
// when it exists), so that a change of the matching alone is measured again
// without extracting everything anew (remove FILE after a change of the
// extraction); --sweep prints the rates over a grid of thresholds.
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/FingerprintImages.h"

using namespace fingerprint;
using namespace fingerprint_test;

namespace {

struct Options {
  int fingers = 100;
  int probes = 20;
  int threads = 3;
  std::string cache;
  bool sweep = false;  // also the rates over a grid of decision thresholds
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      const size_t n = std::strlen(name);
      return a.compare(0, n, name) == 0 ? a.c_str() + n : nullptr;
    };
    if (const char* v = value("--fingers=")) o.fingers = std::max(2, std::atoi(v));
    else if (const char* v = value("--probes=")) o.probes = std::max(1, std::atoi(v));
    else if (const char* v = value("--threads=")) o.threads = std::max(1, std::atoi(v));
    else if (const char* v = value("--cache=")) o.cache = v;
    else if (a == "--sweep") o.sweep = true;
  }
  return o;
}

// Runs job(i) for i in [0, n) on `threads` threads.
template <typename Job>
void Parallel(int n, int threads, Job job) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i; (i = next++) < n;) job(i);
    });
  for (auto& t : pool) t.join();
}

struct Set {
  bool good = false;  // passed the quality gate
  float coherence = 0;
  std::vector<Minutia> minutiae;
};

struct Data {
  std::vector<Set> templates;            // per finger
  std::vector<std::vector<Set>> probes;  // per finger
};

Press ProbePose(int finger, int probe) {
  std::mt19937 rng(uint32_t(7919 * finger + 104729 * probe + 17));
  std::uniform_real_distribution<double> u(-1, 1);
  Press p;
  p.rotationDegrees = 25 * u(rng);
  p.shiftX = 60 * u(rng);
  p.shiftY = 60 * u(rng);
  p.noise = 16 + 6 * u(rng);
  p.cropTop = u(rng) > 0.6 ? 0.2 * (u(rng) + 1) / 2 : 0;
  p.seed = uint32_t(rng());
  return p;
}

Data Build(const Options& o) {
  Data d;
  d.templates.resize(size_t(o.fingers));
  d.probes.assign(size_t(o.fingers), std::vector<Set>(size_t(o.probes)));
  Parallel(o.fingers, o.threads, [&](int f) {
    const Finger finger = GrowFinger(uint32_t(1000 + f));
    std::vector<std::vector<Minutia>> presses;
    bool good = true;
    for (int k = 0; k < 3; ++k) {
      const Extraction e = Extract(RenderPress(finger, EnrolmentPress(k)));
      good = good && e.quality == 0;
      presses.push_back(e.minutiae);
    }
    d.templates[size_t(f)] = {good, 1.0f, Merge(presses)};
    for (int p = 0; p < o.probes; ++p) {
      const Extraction e = Extract(RenderPress(finger, ProbePose(f, p)));
      d.probes[size_t(f)][size_t(p)] = {e.quality == 0, float(e.coherence), e.minutiae};
    }
  });
  return d;
}

void Put(QByteArray& out, const Set& s) {
  const int32_t n = int32_t(s.minutiae.size());
  out.append(char(s.good));
  out.append(reinterpret_cast<const char*>(&s.coherence), 4);
  out.append(reinterpret_cast<const char*>(&n), 4);
  out.append(reinterpret_cast<const char*>(s.minutiae.data()), qsizetype(n * sizeof(Minutia)));
}

bool Take(const QByteArray& in, qsizetype& at, Set& s) {
  if (at + 9 > in.size()) return false;
  s.good = in[at] != 0;
  std::memcpy(&s.coherence, in.constData() + at + 1, 4);
  int32_t n = 0;
  std::memcpy(&n, in.constData() + at + 5, 4);
  at += 9;
  if (n < 0 || at + qsizetype(n * sizeof(Minutia)) > in.size()) return false;
  s.minutiae.resize(size_t(n));
  std::memcpy(s.minutiae.data(), in.constData() + at, size_t(n) * sizeof(Minutia));
  at += qsizetype(n * sizeof(Minutia));
  return true;
}

bool Load(const Options& o, Data& d) {
  QFile f(QString::fromStdString(o.cache));
  if (o.cache.empty() || !f.open(QIODevice::ReadOnly)) return false;
  const QByteArray in = f.readAll();
  qsizetype at = 0;
  d.templates.assign(size_t(o.fingers), {});
  d.probes.assign(size_t(o.fingers), std::vector<Set>(size_t(o.probes)));
  for (auto& t : d.templates)
    if (!Take(in, at, t)) return false;
  for (auto& row : d.probes)
    for (auto& p : row)
      if (!Take(in, at, p)) return false;
  return at == in.size();
}

void Save(const Options& o, const Data& d) {
  if (o.cache.empty()) return;
  QByteArray out;
  for (const auto& t : d.templates) Put(out, t);
  for (const auto& row : d.probes)
    for (const auto& p : row) Put(out, p);
  QFile f(QString::fromStdString(o.cache));
  if (f.open(QIODevice::WriteOnly)) f.write(out);
}

// Presses without a finger: uniform and Gaussian noise, blank and flat
// grey, a smooth gradient with noise (kinds 0..4), and coarse checkered
// blotches (kind 5).  The number accepted of each kind.
std::array<int, 6> NoiseAccepted(int count, int threads, std::array<double, 6>* mostCoherent) {
  std::array<std::atomic<int>, 6> accepted{};
  std::mutex mutex;
  Parallel(count, threads, [&](int i) {
    std::mt19937 rng(uint32_t(31 * i + 5));
    GreyImage g;
    g.width = g.height = kPressSize;
    g.pixels.resize(size_t(kPressSize) * kPressSize);
    std::uniform_int_distribution<int> byte(0, 255);
    std::normal_distribution<double> gauss(128, 20 + i % 40);
    for (int y = 0; y < kPressSize; ++y)
      for (int x = 0; x < kPressSize; ++x) {
        double v = 0;
        switch (i % 6) {
          case 0: v = byte(rng); break;
          case 1: v = gauss(rng); break;
          case 2: v = 230; break;
          case 3: v = 40 + i % 150; break;
          case 4: v = x * 255.0 / kPressSize + gauss(rng) - 128; break;
          default: v = ((x / (4 + i % 9)) ^ (y / (5 + i % 7))) % 2 ? 60 + byte(rng) % 40 : 190 + byte(rng) % 40; break;
        }
        g.pixels[size_t(y) * kPressSize + size_t(x)] = uint8_t(std::clamp(v, 0.0, 255.0));
      }
    const Extraction e = Extract(g);
    if (e.quality == 0) ++accepted[size_t(i % 6)];
    std::lock_guard<std::mutex> guard(mutex);
    (*mostCoherent)[size_t(i % 6)] = std::max((*mostCoherent)[size_t(i % 6)], e.coherence);
  });
  std::array<int, 6> out{};
  for (size_t k = 0; k < out.size(); ++k) out[k] = accepted[k];
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const auto start = std::chrono::steady_clock::now();
  Data d;
  if (!Load(o, d)) {
    d = Build(o);
    Save(o, d);
  }
  const auto built = std::chrono::steady_clock::now();

  // Scores, in the order of the probes.
  const int F = o.fingers, P = o.probes;
  std::vector<Score> genuineScores(size_t(F * P));
  std::vector<std::vector<Score>> impostorScores(size_t(F * P));
  std::vector<uint8_t> probeRefused(size_t(F * P), 0);
  Parallel(F * P, o.threads, [&](int i) {
    const int f = i / P, p = i % P;
    const Set& probe = d.probes[size_t(f)][size_t(p)];
    if (!probe.good || !d.templates[size_t(f)].good) {
      probeRefused[size_t(i)] = 1;
      return;
    }
    genuineScores[size_t(i)] = Compare(probe.minutiae, d.templates[size_t(f)].minutiae);
    for (int t = 0; t < F; ++t)
      if (t != f) impostorScores[size_t(i)].push_back(Compare(probe.minutiae, d.templates[size_t(t)].minutiae));
  });
  const auto matched = std::chrono::steady_clock::now();

  long genuine = long(F) * P, impostor = long(F) * P * (F - 1);
  auto rates = [&](auto accepts, long* falseRejects, long* falseAccepts) {
    *falseRejects = *falseAccepts = 0;
    for (int i = 0; i < F * P; ++i) {
      *falseRejects += probeRefused[size_t(i)] || !accepts(genuineScores[size_t(i)]);
      for (const Score& s : impostorScores[size_t(i)]) *falseAccepts += accepts(s);
    }
  };
  long refused = 0, falseRejects = 0, falseAccepts = 0;
  for (uint8_t r : probeRefused) refused += r;
  rates([](const Score& s) { return Accepts(s); }, &falseRejects, &falseAccepts);
  if (o.sweep) {
    std::printf("pairs share  FRR%%     false accepts\n");
    for (int pairs = 10; pairs <= 24; pairs += 2)
      for (double share = 0.1; share < 0.56; share += 0.05) {
        long fr = 0, fa = 0;
        rates([&](const Score& s) { return s.pairs >= pairs && s.share >= share; }, &fr, &fa);
        std::printf("%5d %5.2f %6.2f %8ld\n", pairs, share, 100.0 * double(fr) / double(genuine), fa);
      }
  }
  const int noiseCount = 600;
  std::array<double, 6> mostCoherent{};
  const std::array<int, 6> noise = NoiseAccepted(noiseCount, o.threads, &mostCoherent);
  double leastCoherentProbe = 1;
  for (const auto& row : d.probes)
    for (const Set& p : row) leastCoherentProbe = std::min(leastCoherentProbe, double(p.coherence));
  const auto done = std::chrono::steady_clock::now();
  auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };

  std::printf("fingers %d, probes per finger %d\n", F, P);
  std::printf("genuine comparisons   %ld: false rejects %ld (FRR %.3f %%; %ld of them refused by the quality gate)\n",
              genuine, falseRejects, 100.0 * double(falseRejects) / double(genuine), refused);
  std::printf("impostor comparisons  %ld: false accepts %ld (FAR %.2e)\n", impostor, falseAccepts,
              double(falseAccepts) / double(impostor));
  std::printf("presses without a finger (noise, blank, flat, gradient) %d: accepted by the quality gate %d\n",
              noiseCount * 5 / 6, noise[0] + noise[1] + noise[2] + noise[3] + noise[4]);
  std::printf("checkered blotches %d: accepted by the quality gate %d\n", noiseCount / 6, noise[5]);
  std::printf("ridge coherence: least of the probes %.3f; most of noise %.3f, blank %.3f, flat %.3f, gradient %.3f, "
              "blotches %.3f (gate %.2f)\n",
              leastCoherentProbe, std::max(mostCoherent[0], mostCoherent[1]), mostCoherent[2], mostCoherent[3],
              mostCoherent[4], mostCoherent[5], kMinCoherence);
  std::printf("time: presses %.1f s, comparisons %.1f s (%.3f ms each), quality gate %.1f s\n", seconds(start, built),
              seconds(built, matched), 1000.0 * seconds(built, matched) * o.threads / double(genuine + impostor),
              seconds(matched, done));
  return 0;
}
