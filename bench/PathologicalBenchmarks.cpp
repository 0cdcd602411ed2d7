// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathologicalBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Competitors.h"
#include "MarkdownEngine/html/paste/HTMLToMarkdownConverter.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "Platform/layout/ParagraphTypesetter.h"
#include "tests/support/ApplicationRegistry.h"
#include "tests/support/PathologicalMarkdown.h"

namespace nv::bench {

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
// Timed calls of each size; the fastest counts.
constexpr int kRuns = 5;

// What opening a note makes of its text, kept as a whole.
struct Opened {
  Blocks blocks;
  std::vector<ParsedBlock> tokens;
  std::vector<BlockNode> nodes;
};

Opened open(const QString& text) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  const SharedInlineParse sharing(text);
  Opened opened;
  opened.blocks = BlockParser::parse(text, registry);
  opened.tokens = MarkdownTokenizer::parsedBlocks(opened.blocks, text, registry, false);
  opened.nodes = buildBlockNodes(text, std::nullopt, opened.blocks, registry);
  return opened;
}

// The seconds of the fastest of `runs` calls of `work` on each of `small`
// and `large`, the two sizes taken in turn so that a slow spell of a shared
// machine falls on both alike. Each result is kept until the next one of its
// size is there, as an editor keeps the parse it replaces, after two untimed
// calls of each: the heap then holds the results in pages already touched,
// and the time is the work's, not the first touch of fresh memory (tens of
// microseconds a page on some machines).
template <typename Work, typename Text>
std::pair<double, double> bestSeconds(const Work& work, const Text& small, const Text& large, int runs) {
  std::optional<decltype(work(small))> heldSmall;
  std::optional<decltype(work(large))> heldLarge;
  for (int settling = 0; settling < 2; ++settling) {
    heldSmall.emplace(work(small));
    heldLarge.emplace(work(large));
  }
  const auto timed = [&work](const Text& text, auto& held, double& best) {
    QElapsedTimer timer;
    timer.start();
    auto result = work(text);
    best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    held.emplace(std::move(result));
  };
  double smallBest = 1e9;
  double largeBest = 1e9;
  for (int run = 0; run < runs; ++run) {
    timed(small, heldSmall, smallBest);
    timed(large, heldLarge, largeBest);
  }
  return {smallBest, largeBest};
}

template <typename Work>
void sizesAndRatio(benchmark::State& state, const std::function<QString(int)>& text, const Work& work) {
  const QString small = text(kSmall);
  const QString large = text(kLarge);
  double smallSeconds = 0;
  double largeSeconds = 0;
  for (auto _ : state) {
    std::tie(smallSeconds, largeSeconds) = bestSeconds(work, small, large, kRuns);
    state.SetIterationTime(largeSeconds);
  }
  state.counters["ms_10k"] = smallSeconds * 1e3;
  state.counters["ms_100k"] = largeSeconds * 1e3;
  state.counters["ratio"] = largeSeconds / std::max(smallSeconds, 1e-9);
}

// The same ratio of md4c's and of cmark-gfm's parse of a family's text:
// what growth the caches and fresh pages alone give a linear parser at
// these sizes.
void referenceRatios(benchmark::State& state, const std::function<QString(int)>& text) {
  const std::string small = text(kSmall).toStdString();
  const std::string large = text(kLarge).toStdString();
  const auto ratio = [&](void (*parse)(std::string_view)) {
    const auto work = [parse](const std::string& markdown) {
      parse(markdown);
      return 0;
    };
    const auto [smallSeconds, largeSeconds] = bestSeconds(work, small, large, kRuns);
    return largeSeconds / std::max(smallSeconds, 1e-9);
  };
  double md4c = 0;
  double cmark = 0;
  for (auto _ : state) {
    md4c = ratio(md4cParse);
    cmark = ratio(cmarkParse);
  }
  state.counters["md4c_ratio"] = md4c;
  state.counters["cmark_ratio"] = cmark;
}

}  // namespace

void registerPathologicalBenchmarks() {
  for (const test::PathologicalFamily& family : test::pathologicalFamilies()) {
    benchmark::RegisterBenchmark((std::string("pathological/") + family.name).c_str(),
                                 [&family](benchmark::State& state) { sizesAndRatio(state, family.text, open); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  // A line of unclosed "(" and one of "[a](", each one paragraph with no
  // place to break a line, laid out as the editor lays out a paragraph.
  for (const char* unit : {"(", "[a]("}) {
    benchmark::RegisterBenchmark((std::string("pathological/lay out a line of ") + unit).c_str(),
                                 [unit](benchmark::State& state) {
                                   sizesAndRatio(
                                       state, [unit](int n) { return QString::fromLatin1(unit).repeated(n); },
                                       [](const QString& line) {
                                         platform::TypesetOptions options;
                                         options.width = 600;
                                         return platform::paragraphtypesetter::typeset(
                                             platform::AttributedString(line, {}), options);
                                       });
                                 })
        ->UseManualTime()
        ->Iterations(1)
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
                                     [](const QString& html) { return HTMLToMarkdownConverter::convert(html); });
                               })
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  // The reference parsers last, so that the heap their parses leave behind
  // is not the one our rows start from.
  for (const test::PathologicalFamily& family : test::pathologicalFamilies()) {
    benchmark::RegisterBenchmark((std::string("pathological/reference parsers/") + family.name).c_str(),
                                 [&family](benchmark::State& state) { referenceRatios(state, family.text); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace nv::bench
