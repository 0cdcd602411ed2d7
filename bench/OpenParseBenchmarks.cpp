// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenParseBenchmarks.h"

#include <benchmark/benchmark.h>

#include <optional>

#include "BenchTexts.h"
#include "MarkdownEngine/coordinator/ParseStatistics.h"
#include "MarkdownEngine/coordinator/ParsedDocumentFiling.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/ApplicationRegistry.h"

namespace nv::bench {

namespace {

// Each result is let go of once the next is built, as in the parse benchmarks.

// The table of every block's tokens on one thread, and spread over the pool
// as the pre-parse does.
void tokensOf(benchmark::State& state, bool concurrently) {
  const BenchText& text = benchTexts().large;
  const ExtensionRegistry& registry = test::applicationRegistry();
  const Blocks blocks = BlockParser::parse(text.text, registry);
  std::optional<BlockTokenTable> previous;
  for (auto _ : state) {
    BlockTokenTable table = concurrently
                                ? MarkdownTokenizer::tableConcurrently(blocks, text.text, registry)
                                : BlockTokenTable(MarkdownTokenizer::parsedBlocks(blocks, text.text, registry, false));
    benchmark::DoNotOptimize(table.tokenCount());
    previous.emplace(std::move(table));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.utf8.size()));
}

// The whole pre-parse of a fresh note: blocks, tokens, the table.
void preParse(benchmark::State& state) {
  const BenchText& text = benchTexts().large;
  const ExtensionRegistry& registry = test::applicationRegistry();
  std::optional<DocumentParseState> previous;
  for (auto _ : state) {
    DocumentParseState parse;
    MarkdownTokenizer::update(parse, text.text, std::nullopt, registry);
    previous.emplace();
    previous->store(parse.snapshot());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.utf8.size()));
}

// Runs `step` on the finished pre-parse of the long note, once an iteration.
template <typename Step>
void afterPreParse(benchmark::State& state, Step step) {
  const BenchText& text = benchTexts().large;
  DocumentParseState parse;
  MarkdownTokenizer::update(parse, text.text, std::nullopt, test::applicationRegistry());
  for (auto _ : state) step(parse);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.utf8.size()));
}

// Filing a finished pre-parse's tokens into the lists by kind.
void filing(benchmark::State& state) {
  std::shared_ptr<const void> previous;
  afterPreParse(state, [&](const DocumentParseState& parse) {
    std::shared_ptr<const void> filed = parsedfiling::fileParse(parse);
    benchmark::DoNotOptimize(filed.get());
    previous = std::move(filed);
  });
}

// Counting the words a reader sees, beside the filing.
void counting(benchmark::State& state) {
  afterPreParse(state, [](const DocumentParseState& parse) {
    benchmark::DoNotOptimize(parsestatistics::countParse(parse).get());
  });
}

}  // namespace

void registerOpenParseBenchmarks() {
  benchmark::RegisterBenchmark("open/tokens/one-thread/10MB", tokensOf, false)
      ->MinTime(2)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("open/tokens/pool/10MB", tokensOf, true)
      ->MinTime(2)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("open/pre-parse/10MB", preParse)
      ->MinTime(2)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("open/count/10MB", counting)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("open/filing/10MB", filing)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace nv::bench
