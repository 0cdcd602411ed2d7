// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpellingBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "BenchTexts.h"
#include "Platform/runtime/ThreadTime.h"
#include "Platform/spelling/SpellChecker.h"
#include "Platform/textview/TextView.h"

namespace nv::bench {

namespace {

// Measures a shown text view that holds the large text: the delay of single typed characters with
// spell checking off or on, and the time until the shown text has been checked. Both benchmarks
// build their own ShownView, whose open must succeed before the view is used or settled. Typing
// keeps every sample beside the time it gives the library, because percentiles can't be had from a
// mean. The fixed seed gives both settings the same random sequence.
constexpr std::uint32_t seed = 20261214;
constexpr int typedCount = 300;
constexpr int burstLength = 6;

// Sorts its own copy, so the caller's order stays. The index is fraction times size, held to the
// last element: of 300 samples, 0.5 picks index 150 and 0.99 index 297. Needs at least one sample.
double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())))];
}

// CPU time of the calling thread: what the main thread spent, whatever else
// the machine is doing.
double threadSeconds() { return double(platform::threadNanoseconds()) * 1e-9; }

// Members are destroyed in reverse order: the view goes before the checker it was given, and the
// checker before the temporary folder its word file's path lies in.
struct ShownView {
  QTemporaryDir personal;
  std::unique_ptr<platform::SpellChecker> checker;
  std::unique_ptr<platform::TextView> view;

  bool open() {
    checker = std::make_unique<platform::SpellChecker>(platform::SpellChecker::systemDictionaryFolders(),
                                                       personal.filePath(QStringLiteral("words")));
    // On false the view has not been made yet, so the caller must stop here.
    if (!checker->setLanguage(QStringLiteral("en_US"))) return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    view = std::make_unique<platform::TextView>();
    view->setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, font}});
    view->setSpellChecker(checker.get());
    view->resize(900, 700);
    view->show();
    view->setString(benchTexts().large.text);
    QCoreApplication::processEvents();
    return true;
  }

  // Events must run while waiting, and the short sleep keeps the loop from spinning. It has no
  // time limit.
  void settle() {
    while (view->hasPendingSpellChecks()) {
      QCoreApplication::processEvents();
      QThread::msleep(1);
    }
  }
};

void typing(benchmark::State& state, bool spelling) {
  ShownView shown;
  if (!shown.open()) {
    state.SkipWithError("no en_US dictionary (hunspell-en-us)");
    return;
  }
  // The checker is attached in both variants and only this switch differs. Settling first keeps
  // the check of the opening text out of the samples.
  shown.view->setContinuousSpellCheckingEnabled(spelling);
  shown.settle();
  std::mt19937 rng(seed);
  std::vector<double> samples, cpuSamples;
  samples.reserve(typedCount);
  cpuSamples.reserve(typedCount);
  int typed = 0;
  for (auto _ : state) {
    // Words of a few characters, each at a random place.
    if (typed++ % burstLength == 0) {
      // The upper bound is included, so the end of the text can be picked too. The jump and its
      // space come before the clock starts.
      const qsizetype length = shown.view->textStorage().length();
      shown.view->setSelectedRange(platform::Range(std::uniform_int_distribution<qsizetype>(0, length)(rng), 0));
      shown.view->insertText(QStringLiteral(" "));
      QCoreApplication::processEvents();
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadSeconds();
    // The counter has already moved on, so the first letter is index 1 and the first word typed is
    // "taoins".
    shown.view->insertText(QString(QChar(u"etaoinshr"[typed % 9])));
    QCoreApplication::processEvents();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    cpuSamples.push_back(threadSeconds() - cpuStart);
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count());
  }
  state.counters["median_us"] = percentile(samples, 0.5) * 1e6;
  state.counters["p99_us"] = percentile(samples, 0.99) * 1e6;
  // The main thread's own work per character, the figure to compare between on and off.
  state.counters["main_cpu_median_us"] = percentile(cpuSamples, 0.5) * 1e6;
}

void visible(benchmark::State& state) {
  ShownView shown;
  if (!shown.open()) {
    state.SkipWithError("no en_US dictionary (hunspell-en-us)");
    return;
  }
  for (auto _ : state) {
    shown.view->setContinuousSpellCheckingEnabled(true);
    shown.settle();
    state.PauseTiming();
    // Switched off outside the timing, so that the next iteration has a switch to on to measure.
    shown.view->setContinuousSpellCheckingEnabled(false);
    state.ResumeTiming();
  }
}

}  // namespace

void registerSpellingBenchmarks() {
  for (const bool spelling : {false, true}) {
    const std::string name = std::string("edit/type/spelling-") + (spelling ? "on" : "off") + "/10MB";
    benchmark::RegisterBenchmark(name.c_str(), typing, spelling)
        ->UseManualTime()
        ->Iterations(typedCount)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("spelling/visible/10MB", visible)->Iterations(3)->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
