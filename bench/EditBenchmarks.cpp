// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditBenchmarks.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "BenchTexts.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/ApplicationRegistry.h"

namespace nv::bench {

namespace {

// Measures incremental parsing by applying random one-character edits to a text and timing only
// the tokenizer's update after each. The parse state is carried from edit to edit, so every change
// to the text must be reported to it before the next. The fixed seed makes each run draw the same
// edits from the same text. A separate benchmark compares allocator figures before and after a
// full parse to find what a parse state holds.
constexpr std::uint32_t seed = 20261213;
constexpr int editCount = 1000;

// Typed characters, markup included.
constexpr char16_t typed[] = u"etaoinshr *_`[]#>-|\n";

// Where a one-character edit at `at` begins and ends: surrogate pairs whole.
std::pair<qsizetype, qsizetype> characterAt(const QString& text, qsizetype at) {
  // In "a" followed by an emoji the emoji fills units 1 and 2. An `at` of 2 steps back to 1 and
  // the length is 2, so a deletion leaves no half pair behind. `at` must be a valid index.
  if (at > 0 && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) --at;
  const qsizetype length =
      (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ? 2 : 1;
  return {at, length};
}

// Takes its own copy to sort. 1000 samples and 0.5 give index 500, and the bound keeps a fraction
// of 1 inside. There must be at least one sample, or size() - 1 would wrap round.
double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const auto index = std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())));
  return samples[index];
}

void editBenchmark(benchmark::State& state, const BenchText* source, bool insert) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  QString text = source->text;
  DocumentParseState parseState;
  // The first parse covers the whole text and stays outside the loop, so it is not timed.
  MarkdownTokenizer::update(parseState, text, std::nullopt, registry);
  std::mt19937 rng(seed);
  std::vector<double> samples;
  samples.reserve(editCount);

  for (auto _ : state) {
    TextEdit edit;
    if (insert) {
      // The upper bound is inclusive, so a character can also be added at the very end. A deletion
      // needs an existing unit and stops at size() - 1.
      const qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
      // `typed` has 20 characters and a terminating null, 21 in all; the inclusive bound of 21 - 2
      // = 19 leaves the null out.
      const QChar character(typed[std::uniform_int_distribution<std::size_t>(0, std::size(typed) - 2)(rng)]);
      text.insert(at, character);
      // The edit is described in the text as it is after the change: the new character's range and
      // a growth of 1.
      edit = {platform::Range(at, 1), 1};
    } else {
      const auto [at, length] = characterAt(text, std::uniform_int_distribution<qsizetype>(0, text.size() - 1)(rng));
      text.remove(at, length);
      // Nothing of the removed character is left, so the range is empty at the cut and the change
      // is -1, or -2 for a surrogate pair.
      edit = {platform::Range(at, 0), -length};
    }
    const auto start = std::chrono::steady_clock::now();
    const MarkdownTokens tokens = MarkdownTokenizer::update(parseState, text, edit, registry);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(tokens.size());
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count());
  }
  state.counters["median_us"] = percentile(samples, 0.5) * 1e6;
  state.counters["p99_us"] = percentile(samples, 0.99) * 1e6;
}

// Bytes allocated and not yet freed, from the allocator's own figures.
std::size_t allocatedBytes() {
  // Large blocks are mapped separately from the heap and counted only in hblkhd, so both figures
  // are needed for a text of this size.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The bytes a parse state of the 10 MB text holds per UTF-16 unit, its text
// included. The shared whole-text caches are emptied first; afterwards they
// share the state's text, blocks and tokens.
void memoryBenchmark(benchmark::State& state, const BenchText* source) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  double perUnit = 0;
  for (auto _ : state) {
    BlockParser::storeCache({}, Blocks{}, {});
    MarkdownTokenizer::storeTokenCache({}, {}, {});
    DocumentParseState parseState;
    const std::size_t before = allocatedBytes();
    {
      // Decoded afresh, because a copy of source->text would share its storage and the text's
      // bytes would not be counted. The inner scope drops this handle before the second reading,
      // leaving what the state and the caches hold.
      const QString text = QString::fromUtf8(source->utf8.data(), qsizetype(source->utf8.size()));
      MarkdownTokenizer::update(parseState, text, std::nullopt, registry);
    }
    const std::size_t after = allocatedBytes();
    perUnit = double(after - before) / double(source->text.size());
    // Empties the caches again, so they do not keep this text alive for later benchmarks.
    BlockParser::storeCache({}, Blocks{}, {});
    MarkdownTokenizer::storeTokenCache({}, {}, {});
  }
  state.counters["bytes_per_unit"] = perUnit;
  state.counters["blocks"] = double(BlockParser::parse(source->text, registry).size());
}

}  // namespace

void registerEditBenchmarks() {
  const BenchTexts& texts = benchTexts();
  // The benchmarks run after this function has returned; the pointers stay valid because
  // benchTexts returns a static object.
  for (const BenchText* text : {&texts.corpus, &texts.large}) {
    for (const bool insert : {true, false}) {
      const std::string name = std::string("edit/") + (insert ? "insert/" : "delete/") + text->name;
      benchmark::RegisterBenchmark(name.c_str(), editBenchmark, text, insert)
          ->UseManualTime()
          ->Iterations(editCount)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

void registerMemoryBenchmark() {
  benchmark::RegisterBenchmark("memory/parse-state/10MB", memoryBenchmark, &benchTexts().large)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace nv::bench
