// Fit0 (straight line and quadratic on 6 to 20 calibration points) side by
// side with gsl_multifit_linear on the same points. After the runs a table
// gives both times and their ratio. Heap allocations inside the timed loops
// are counted (not under AddressSanitizer, which owns malloc).
#include <benchmark/benchmark.h>
#include <gsl/gsl_multifit.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mathlib/Tamvek.h"

#if defined(__SANITIZE_ADDRESS__)
#define BENCH_COUNTS_ALLOCATIONS 0
#else
#define BENCH_COUNTS_ALLOCATIONS 1
namespace {
std::atomic<long long> g_allocations{0};
}
// Interposes the C allocator for the whole process (the library included).
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void* malloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
#endif

namespace {

constexpr int kMaxPoints = 20;

// A calibration-like data set: concentrations and a slightly curved signal
// with a fixed pseudo-random scatter.
struct Points {
  double x[kMaxPoints];
  double y[kMaxPoints];
  explicit Points(int n) {
    unsigned state = 12345u;
    for (int i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      const double noise = ((state >> 16) % 1000) / 1000.0 - 0.5;
      x[i] = 0.5 * i;
      y[i] = 12.0 + 850.0 * x[i] - 3.0 * x[i] * x[i] + 4.0 * noise;
    }
  }
};

void CountAllocations(benchmark::State& state, long long before) {
#if BENCH_COUNTS_ALLOCATIONS
  state.counters["allocs/fit"] = benchmark::Counter(
      double(g_allocations.load() - before) / double(state.iterations()));
#else
  (void)state;
  (void)before;
#endif
}

long long AllocationsSoFar() {
#if BENCH_COUNTS_ALLOCATIONS
  return g_allocations.load();
#else
  return 0;
#endif
}

void BM_Fit0(benchmark::State& state) {
  const int m = int(state.range(0));
  const int n = int(state.range(1));
  Points p(n);
  double coef[4];
  double resid[kMaxPoints];
  double r = 0.0;
  const long long before = AllocationsSoFar();
  for (auto _ : state) {
    Fit0(m, 0, n, p.x, p.y, coef, r, resid);
    benchmark::DoNotOptimize(coef);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
}

// The design matrix is filled on every call: like Fit0, the solver starts
// from the raw points. Its workspace is allocated once, outside the loop.
void BM_GslMultifitLinear(benchmark::State& state) {
  const int m = int(state.range(0));
  const int n = int(state.range(1));
  Points p(n);
  gsl_matrix* X = gsl_matrix_alloc(size_t(n), size_t(m));
  gsl_vector* y = gsl_vector_alloc(size_t(n));
  gsl_vector* c = gsl_vector_alloc(size_t(m));
  gsl_matrix* cov = gsl_matrix_alloc(size_t(m), size_t(m));
  gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(size_t(n), size_t(m));
  double chisq = 0.0;
  const long long before = AllocationsSoFar();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      double power = 1.0;
      for (int k = 0; k < m; ++k) {
        gsl_matrix_set(X, size_t(i), size_t(k), power);
        power *= p.x[i];
      }
      gsl_vector_set(y, size_t(i), p.y[i]);
    }
    gsl_multifit_linear(X, y, c, cov, &chisq, work);
    benchmark::DoNotOptimize(c->data);
    benchmark::DoNotOptimize(chisq);
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
  gsl_multifit_linear_free(work);
  gsl_matrix_free(cov);
  gsl_vector_free(c);
  gsl_vector_free(y);
  gsl_matrix_free(X);
}

const std::vector<std::vector<int64_t>> kArgs = {{2, 3}, {6, 8, 10, 12, 14, 16, 18, 20}};
BENCHMARK(BM_Fit0)->ArgsProduct(kArgs)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GslMultifitLinear)->ArgsProduct(kArgs)->Unit(benchmark::kNanosecond);

// Console output plus the real time of every run, keyed by its arguments.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const std::size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      times[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
    }
  }
  // "m/n" -> benchmark -> nanoseconds
  std::map<std::string, std::map<std::string, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%3s %4s %12s %16s %10s\n", "m", "n", "Fit0 [ns]", "GSL [ns]", "GSL/Fit0");
  std::vector<std::pair<std::pair<int, int>, std::string>> keys;
  for (const auto& [key, entries] : reporter.times) {
    int m = 0, n = 0;
    if (std::sscanf(key.c_str(), "%d/%d", &m, &n) == 2) keys.push_back({{m, n}, key});
  }
  std::sort(keys.begin(), keys.end());
  for (const auto& [mn, key] : keys) {
    const auto& entries = reporter.times[key];
    const auto fit = entries.find("BM_Fit0");
    const auto gsl = entries.find("BM_GslMultifitLinear");
    if (fit == entries.end() || gsl == entries.end()) continue;
    std::printf("%3d %4d %12.1f %16.1f %10.2f\n", mn.first, mn.second, fit->second, gsl->second,
                gsl->second / fit->second);
  }
  return 0;
}
