// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParseBenchmarks.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "BenchTexts.h"
#include "Competitors.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "tests/support/ApplicationRegistry.h"

namespace nv::bench {

namespace {

// Pages first touched per iteration, reported as `faults`: fresh memory,
// whose first touch costs tens of microseconds a page here.
class FirstTouches {
 public:
  FirstTouches() : start_(minorFaults()) {}
  void report(benchmark::State& state) const {
    state.counters["faults"] = benchmark::Counter(double(minorFaults() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  static long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
  }
  long start_;
};

// Untimed builds before the first timed one: with four, the heap holds two
// results in pages already touched (the first build touches all of its
// pages, the next few fewer and fewer as the two results settle into
// their places).
constexpr int settlingBuilds = 4;

// Times `build` as an editor pays for a parse of a text it already holds a
// parse of: each result is built while the one before it is still held, and
// that one is let go of once the new one is there, as a re-parse replaces
// the parse it started from.
//
// The library calls a benchmark's function several times (warm-up, the
// estimate of the iterations, the measured run). Each call used to start
// with nothing held, the previous call's results freed at its end, and
// whether glibc gave their pages back depended on where the last blocks lay.
// When it did, the measured call's first iterations touched a whole result's
// fresh pages (about 40,000 at 10 MB, over a second here): a third of the
// figure at 10 MB, which runs ten iterations or so, and far less on the
// corpus, which runs fifty, so the ratio of the two swung from run to run.
// Every call now settles the heap first, untimed.
template <typename Build>
void heldResults(benchmark::State& state, const BenchText* text, Build build) {
  std::optional<decltype(build())> previous;
  for (int i = 0; i < settlingBuilds; ++i) previous.emplace(build());
  const FirstTouches touches;
  for (auto _ : state) {
    auto result = build();
    previous.emplace(std::move(result));
  }
  touches.report(state);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text->utf8.size()));
}

// The tokens of every block, parsed: past the per-block cache, which a
// text with fewer blocks than it holds (the corpus) would hit on every
// iteration after the first.
MarkdownTokens parsedTokens(const Blocks& blocks, const QString& text, const ExtensionRegistry& registry) {
  return MarkdownTokens(BlockTokenTable(MarkdownTokenizer::parsedBlocks(blocks, text, registry, false)));
}

// Blocks and tokens as on a cache miss: the block scan, then every block's
// tokens.
void norvelTokens(benchmark::State& state, const BenchText* text) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  heldResults(state, text, [&] {
    Blocks blocks = BlockParser::parse(text->text, registry);
    MarkdownTokens tokens = parsedTokens(blocks, text->text, registry);
    benchmark::DoNotOptimize(tokens.size());
    return std::pair(std::move(blocks), std::move(tokens));
  });
}

// The same and the syntax tree of all blocks, the tree taking the inline
// parses of the texts the tokens parsed too.
void norvelTree(benchmark::State& state, const BenchText* text) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  heldResults(state, text, [&] {
    const SharedInlineParse sharing(text->text);
    Blocks blocks = BlockParser::parse(text->text, registry);
    MarkdownTokens tokens = parsedTokens(blocks, text->text, registry);
    auto nodes = buildBlockNodes(text->text, std::nullopt, blocks, registry);
    benchmark::DoNotOptimize(tokens.size() + nodes.size());
    return std::tuple(std::move(blocks), std::move(tokens), std::move(nodes));
  });
}

template <typename Work>
void utf8Benchmark(benchmark::State& state, const BenchText* text, Work work) {
  for (auto _ : state) work(text->utf8);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text->utf8.size()));
}

void registerFor(const BenchText& text) {
  const std::string suffix = "/" + text.name;
  // Warmed up and repeated at either size: a single pass over fresh memory
  // pays the first touch of every page it allocates, which a run of one
  // iteration (the 10 MB text's) would count and a run of twenty would not.
  benchmark::RegisterBenchmark(("parse/norvel" + suffix).c_str(), norvelTokens, &text)
      ->MinWarmUpTime(1)
      ->MinTime(2)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("parse/norvel+tree" + suffix).c_str(), norvelTree, &text)
      ->MinWarmUpTime(1)
      ->MinTime(2)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("parse/md4c" + suffix).c_str(), [&text](benchmark::State& state) {
    utf8Benchmark(state, &text, [](const std::string& markdown) { md4cParse(markdown); });
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("parse/cmark-gfm" + suffix).c_str(), [&text](benchmark::State& state) {
    utf8Benchmark(state, &text, [](const std::string& markdown) { cmarkParse(markdown); });
  })->Unit(benchmark::kMillisecond);

  // HTML from text, like the others: the shared block cache is emptied
  // (outside the timing) so every iteration scans the text again.
  benchmark::RegisterBenchmark(("html/norvel" + suffix).c_str(), [&text](benchmark::State& state) {
    const ExtensionRegistry& registry = test::applicationRegistry();
    for (auto _ : state) {
      state.PauseTiming();
      BlockParser::blocks(QStringLiteral("-"), registry);
      state.ResumeTiming();
      benchmark::DoNotOptimize(MarkdownHTMLRenderer::html(text.text, test::applicationExtensions(),
                                                          test::applicationDirectives(),
                                                          DirectiveRegistrySettings::defaults(), {}, std::nullopt));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.utf8.size()));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("html/md4c" + suffix).c_str(), [&text](benchmark::State& state) {
    utf8Benchmark(state, &text, [](const std::string& markdown) { benchmark::DoNotOptimize(md4cHTML(markdown)); });
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("html/cmark-gfm" + suffix).c_str(), [&text](benchmark::State& state) {
    utf8Benchmark(state, &text, [](const std::string& markdown) { benchmark::DoNotOptimize(cmarkHTML(markdown)); });
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

void registerParseBenchmarks() {
  const BenchTexts& texts = benchTexts();
  registerFor(texts.corpus);
  registerFor(texts.large);
}

}  // namespace nv::bench
