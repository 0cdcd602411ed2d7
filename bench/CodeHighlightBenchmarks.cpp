// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeHighlightBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"

namespace nv::bench {

namespace {

// Simulates typing into the middle of a Python block and times each highlight call on its own. The
// iteration count is fixed to this number, and the samples feed both the library's manual timing
// and the two percentile counters.
constexpr int keystrokeCount = 300;

QString pythonBlock() {
  const QString function = QStringLiteral(
      "def total(values, start=0):\n"
      "    result = start\n"
      "    for value in values:\n"
      "        result += value * 2  # doubled\n"
      "    return result\n\n");
  // The function has 130 units, so 3000 / 130 + 1 = 24 copies give 3120, cut to 3000.
  return function.repeated(3000 / int(function.size()) + 1).left(3000);
}

void keystrokeBenchmark(benchmark::State& state) {
  CodeHighlighterBridge bridge(QStringLiteral("github"), QStringLiteral("github"), false, std::nullopt, std::nullopt,
                               {});
  QString code = pythonBlock();
  // An untimed first call, which ends the benchmark early if there is no highlighting to measure.
  if (!bridge.highlight(code, QStringLiteral("python"))) {
    state.SkipWithError("highlight.js cannot be loaded");
    return;
  }
  const QString typed = QStringLiteral("value = compute(result) + 1\n");
  qsizetype at = code.size() / 2;
  std::vector<double> samples;
  samples.reserve(keystrokeCount);
  for (auto _ : state) {
    // The sample count doubles as the keystroke number; after the 28 units of `typed` it starts
    // over.
    code.insert(at, typed[samples.size() % typed.size()]);
    ++at;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bridge.highlight(code, QStringLiteral("python")));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Manual time leaves the insertion and the event processing out of the result.
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count());
    // Between keystrokes the event loop delivers finished exact results.
    QCoreApplication::processEvents();
  }
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
  // Of 300 sorted samples this takes index 297, and the median above takes index 150.
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e6;
}

}  // namespace

void registerCodeHighlightBenchmarks() {
  benchmark::RegisterBenchmark("highlight/keystroke/3000", keystrokeBenchmark)
      ->UseManualTime()
      ->Iterations(keystrokeCount)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace nv::bench
