// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchEditor.h"
#include "BenchTexts.h"

namespace nv::bench {

namespace {

// Typed again and again, one more letter each time.
constexpr char16_t findTyped[] = u"paragraph";
constexpr int findLetterCount = 90;

void findFieldBenchmark(benchmark::State& state, const BenchText* source) {
  BenchEditor editor(source->text);
  const QString word = QString::fromUtf16(findTyped);
  // The first find of a text makes its visible text once; letters typed after it reuse that.
  editor.coordinator().performFind(word.left(1), std::nullopt);
  std::vector<double> samples;
  samples.reserve(findLetterCount);
  qsizetype letters = 0;
  for (auto _ : state) {
    const QString query = word.left(1 + letters++ % word.size());
    const auto start = std::chrono::steady_clock::now();
    editor.coordinator().performFind(query, std::nullopt);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count());
    QCoreApplication::sendPostedEvents();
  }
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
  state.counters["max_ms"] = samples.back() * 1e3;
}

}  // namespace

void registerFindBenchmarks() {
  benchmark::RegisterBenchmark("find/field-letter/10MB", findFieldBenchmark, &benchTexts().large)
      ->UseManualTime()
      ->Iterations(findLetterCount)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
