// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayoutBenchmarks.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QFont>
#include <chrono>

#include "BenchTexts.h"
#include "Platform/layout/LayoutManager.h"

namespace nv::bench {

namespace {

using platform::AttributeDict;
using platform::AttributedString;
using platform::AttrKey;
using platform::LayoutManager;
using platform::Range;
using platform::TextStorage;

std::size_t heapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A storage over `text` and a manager laying it into a 900-point wide container.
struct LaidText {
  TextStorage storage;
  LayoutManager manager;
  explicit LaidText(const QString& text) : storage(AttributedString(text, attributes())) {
    manager.textContainer().setSize(QSizeF(900, platform::TextContainer::unlimited));
    manager.setTextStorage(&storage);
  }
  static AttributeDict attributes() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    return AttributeDict{{AttrKey::font, font}};
  }
  // Lays out the paragraphs covering `height` from `y` down, as a view's viewport pass does.
  void showAt(qreal y, qreal height = 700) {
    const Range top = manager.paragraphAtY(y);
    Range shown = top;
    manager.enumerateFragments(top.location, LayoutManager::EnumerationOption::ensuresLayout,
                               [&](platform::LayoutFragment& f) {
                                 shown = shown.unionWith(f.rangeInElement());
                                 return f.layoutFragmentFrame().top() < y + height;
                               });
    manager.setViewportRange(shown);
  }
};

// Laid-out paragraphs first (`laid` of the 10 MB text's), then a character typed at the end and its paragraph relaid.
void keystroke(benchmark::State& state, qsizetype laid) {
  LaidText t(benchTexts().large.text);
  t.manager.setRetentionLimit(0);
  qsizetype end = 0;
  for (qsizetype n = 0; n < laid && end < t.storage.length(); ++n) end = t.manager.paragraphAt(end).end();
  t.manager.ensureLayout(Range(0, end));
  const qsizetype at = t.storage.length() - 1;
  // The first edit copies the text the storage shares with the benchmark's; not a keystroke's cost.
  t.storage.replaceCharacters(Range(at, 0), QStringLiteral("x"));
  t.storage.replaceCharacters(Range(at, 1), QString());
  double editTime = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t.storage.replaceCharacters(Range(at, 0), QStringLiteral("x"));
    const auto mid = std::chrono::steady_clock::now();
    t.manager.ensureLayout(Range(at, 1));
    const auto stop = std::chrono::steady_clock::now();
    editTime += std::chrono::duration<double>(mid - start).count();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    t.storage.replaceCharacters(Range(at, 1), QString());
  }
  state.counters["laid_out"] = double(t.manager.laidOutFragmentCount());
  state.counters["storage_edit_us"] = editTime * 1e6 / double(state.iterations());
}

// From a text shown at its top, a jump to `fraction` of its height.
void jump(benchmark::State& state, double fraction) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<LaidText>(benchTexts().large.text);
    t->showAt(0);
    state.ResumeTiming();
    t->showAt(t->manager.usedHeight() * fraction - (fraction == 1 ? 700 : 0));
    state.PauseTiming();
    state.counters["laid_out"] = double(t->manager.laidOutFragmentCount());
    t.reset();
    state.ResumeTiming();
  }
}

// Scrolls through the whole text a viewport at a time; bytes of layout per unit.
void scrollThrough(benchmark::State& state, bool release) {
  double perUnit = 0;
  for (auto _ : state) {
    const std::size_t before = heapBytes();
    {
      LaidText t(benchTexts().large.text);
      if (!release) t.manager.setRetentionLimit(0);
      const std::size_t bare = heapBytes();
      for (qreal y = 0; y < t.manager.usedHeight(); y += 700) t.showAt(y);
      perUnit = double(heapBytes() - bare) / double(t.storage.length());
      state.counters["records_bytes_per_unit"] = double(bare - before) / double(t.storage.length());
      state.counters["laid_out"] = double(t.manager.laidOutFragmentCount());
    }
  }
  state.counters["bytes_per_unit"] = perUnit;
}

}  // namespace

void registerLayoutBenchmarks() {
  for (const qsizetype laid : {qsizetype(1'000), qsizetype(100'000)}) {
    benchmark::RegisterBenchmark(("layout/keystroke/" + std::to_string(laid) + "-laid").c_str(), keystroke, laid)
        ->UseManualTime()
        ->Iterations(200)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("layout/jump/end/10MB", jump, 1.0)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("layout/jump/middle/10MB", jump, 0.5)->Iterations(3)->Unit(benchmark::kMillisecond);
  for (const bool release : {false, true}) {
    benchmark::RegisterBenchmark(release ? "layout/memory/release-on/10MB" : "layout/memory/release-off/10MB",
                                 scrollThrough, release)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace nv::bench
