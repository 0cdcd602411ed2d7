#include "PathologicalBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>
#include <string>

#include "MarkdownEngine/html/paste/HTMLToMarkdownConverter.h"
#include "tests/support/ApplicationRegistry.h"
#include "tests/support/PathologicalMarkdown.h"

namespace nv::bench {

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;

using Work = std::function<size_t(const QString&)>;

double secondsOf(const Work& work, const QString& text) {
  QElapsedTimer timer;
  timer.start();
  benchmark::DoNotOptimize(work(text));
  return double(timer.nsecsElapsed()) / 1e9;
}

// Times `work` on the text of either size; the best of the iterations counts.
void sizesAndRatio(benchmark::State& state, const std::function<QString(int)>& text, const Work& work) {
  const QString small = text(kSmall);
  const QString large = text(kLarge);
  double smallSeconds = 1e9;
  double largeSeconds = 1e9;
  for (auto _ : state) {
    smallSeconds = std::min(smallSeconds, secondsOf(work, small));
    const double seconds = secondsOf(work, large);
    largeSeconds = std::min(largeSeconds, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["ms_10k"] = smallSeconds * 1e3;
  state.counters["ms_100k"] = largeSeconds * 1e3;
  state.counters["ratio"] = largeSeconds / std::max(smallSeconds, 1e-9);
}

}  // namespace

void registerPathologicalBenchmarks() {
  for (const test::PathologicalFamily& family : test::pathologicalFamilies()) {
    benchmark::RegisterBenchmark((std::string("pathological/") + family.name).c_str(),
                                 [&family](benchmark::State& state) {
                                   sizesAndRatio(state, family.text, [](const QString& text) {
                                     return test::parseAsOpened(text, test::applicationRegistry());
                                   });
                                 })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  // Pasted HTML: quotes left open, then lines inside the innermost one.
  benchmark::RegisterBenchmark("pathological/paste nested quotes",
                               [](benchmark::State& state) {
                                 sizesAndRatio(
                                     state,
                                     [](int n) {
                                       return QStringLiteral("<blockquote>").repeated(500) +
                                              QStringLiteral("line<br>").repeated(n / 10);
                                     },
                                     [](const QString& html) {
                                       return size_t(HTMLToMarkdownConverter::convert(html).value_or(QString()).size());
                                     });
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
