// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeystrokeBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "BenchEditor.h"
#include "BenchTexts.h"

namespace nv::bench {

namespace {

// A fixed seed gives each run the same sequence of positions and keys, so two runs can be
// compared.
constexpr std::uint32_t keystrokeSeed = 20261214;
constexpr int keystrokeCount = 200;
// Keys land in the first screens, where the user is.
constexpr qsizetype keystrokeWindow = 20000;
// Eight characters, matching the index range 0 to 7 drawn below; change both together, or the
// terminating null could be typed.
constexpr char16_t keystrokeTyped[] = u"etaoin s";

// Takes a copy, so sorting leaves the caller's samples in order. It needs at least one sample.
// With 200 samples, 0.5 picks index 100 and 0.99 picks index 198; the min keeps a fraction of 1 on
// the last index.
double keystrokePercentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())))];
}

void keystrokeBenchmark(benchmark::State& state, const BenchText* source) {
  BenchEditor editor(source->text);
  NativeTextView* view = &editor.view();

  std::mt19937 rng(keystrokeSeed);
  std::vector<double> samples;
  samples.reserve(keystrokeCount);
  for (auto _ : state) {
    // Both bounds are inclusive, so the text must hold at least 20000 units for each position to
    // be valid.
    const qsizetype at = std::uniform_int_distribution<qsizetype>(0, keystrokeWindow)(rng);
    const QString key(QChar(keystrokeTyped[std::uniform_int_distribution<std::size_t>(0, 7)(rng)]));
    // The caret moves before the clock starts, so its cost stays out of the sample.
    view->setSelectedRange(platform::Range(at, 0));
    const auto start = std::chrono::steady_clock::now();
    view->insertText(key, platform::Range(at, 0));
    // Inside the timed span, so a key's time includes the viewport's layout as well as the edit.
    view->refreshViewportLayout();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count());
    // The write-back and other next-turn work, untimed.
    QCoreApplication::sendPostedEvents();
  }
  state.counters["median_ms"] = keystrokePercentile(samples, 0.5) * 1e3;
  state.counters["p99_ms"] = keystrokePercentile(samples, 0.99) * 1e3;
}

}  // namespace

// The text is passed by address and used only when the benchmark runs, so it has to outlive
// registration. The fixed iteration count matches the space reserved for the samples.
void registerKeystrokeBenchmarks() {
  benchmark::RegisterBenchmark("keystroke/pipeline/10MB", keystrokeBenchmark, &benchTexts().large)
      ->UseManualTime()
      ->Iterations(keystrokeCount)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
