// The settings reader over texts of 64 KB to 1 MB shaped as a damaged or
// hand-edited file may be: many short keys, many sections, only line ends,
// and bytes that start no character.  Each run parses the text and writes it
// back; benchmark's complexity fit shows whether the time grows linearly
// with the size (the goal: O(N), and 1 MB in well under 100 ms).
//
//   taskset -c 3 build-rel/bench/core/bench_settings_file
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "foundation/IniFile.h"

namespace {

// Numbered lines "<before><i><after>" up to `size` bytes.
QByteArray Numbered(const QByteArray& before, const QByteArray& after, qsizetype size) {
  QByteArray text;
  text.reserve(size + 64);
  for (int i = 0; text.size() < size; ++i) text += before + QByteArray::number(i) + after;
  text.truncate(size);
  return text;
}

QByteArray Shape(int shape, qsizetype size) {
  switch (shape) {
    case 0: return "[Main]\n" + Numbered("k", "=1\n", size);
    case 1: return Numbered("[s", "]\nk=v\n", size);
    case 2: return QByteArray(size, '\n');
    default: return QByteArray(size, '\xFF');
  }
}

void ParseAndWrite(benchmark::State& state, int shape) {
  const QByteArray text = Shape(shape, state.range(0));
  for (auto _ : state) {
    IniFile ini;
    ini.Parse(text);
    benchmark::DoNotOptimize(ini.ToBytes());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetComplexityN(state.range(0));
}

void ManyKeys(benchmark::State& state) { ParseAndWrite(state, 0); }
void ManySections(benchmark::State& state) { ParseAndWrite(state, 1); }
void OnlyLineEnds(benchmark::State& state) { ParseAndWrite(state, 2); }
void NoCharacters(benchmark::State& state) { ParseAndWrite(state, 3); }

}  // namespace

BENCHMARK(ManyKeys)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(ManySections)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(OnlyLineEnds)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(NoCharacters)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
