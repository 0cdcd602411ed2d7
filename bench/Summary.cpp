// SPDX-License-Identifier: GPL-3.0-or-later
#include "Summary.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "BenchTexts.h"
#include "QuickOpenReturnBenchmarks.h"
#include "WorkspaceBenchmarks.h"

namespace nv::bench {

namespace {

// Edit latency targets in the 10 MB text, and the parse state's size.
constexpr double medianTargetMicroseconds = 100;
constexpr double p99TargetMicroseconds = 1000;
constexpr double bytesPerUnitTarget = 40;
// Layout targets: keystroke, jumps and laid-out memory in the 10 MB text.
constexpr double keystrokeTargetMicroseconds = 2000;
// How many times the faster of the two keystroke figures the slower one may be.
constexpr double keystrokeGrowthTarget = 2;
constexpr double jumpTargetMilliseconds = 50;
constexpr double layoutBytesPerUnitTarget = 60;
// Quick open ranks every listed file on each keystroke: within one frame.
constexpr double rankingTargetMilliseconds = 16;
// A keystroke in a long code block never waits for highlight.js.
constexpr double codeKeystrokeTargetMicroseconds = 2000;
// One typed key through the whole text change pipeline: within one frame.
constexpr double pipelineKeystrokeTargetMilliseconds = 16;
// A key in the editor pane, from the key press to the painted view: within one frame.
constexpr double paneKeystrokeTargetMilliseconds = 16;
// A letter typed into the find field, the whole note searched: within one frame.
constexpr double findLetterTargetMilliseconds = 16;
// Parse and tree cost per byte at 10 MB against the corpus's.
constexpr double treeScalingTarget = 1.2;
// The first RTF of a copied 20,000-item list.
constexpr double firstRTFTargetMilliseconds = 1000;

// Gives a copy of the result, or nothing when no usable run was collected under that name, as when
// a filter left the benchmark out. Callers then leave out the line or show it as not measured.
std::optional<RunResult> find(const std::map<std::string, RunResult>& results, const std::string& name) {
  const auto found = results.find(name);
  if (found == results.end()) return std::nullopt;
  return found->second;
}

// Divides the text's UTF-8 size in millions of bytes by the seconds per iteration: 10,000,000
// bytes in 0.05 s give 200. A time of zero counts as not measured, which keeps the division valid.
std::optional<double> megabytesPerSecond(const std::map<std::string, RunResult>& results, const std::string& name,
                                         const BenchText& text) {
  const auto result = find(results, name);
  if (!result || result->seconds <= 0) return std::nullopt;
  return double(text.utf8.size()) / 1e6 / result->seconds;
}

// The format must take exactly one double. Text beyond 31 characters is cut off by snprintf rather
// than written past the buffer.
std::string figure(std::optional<double> value, const char* format) {
  if (!value) return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, *value);
  return buffer;
}

// Both are speeds, so above 1 means ours is faster: 150 against 100 gives 1.5, shown as "1.50x". A
// missing side or a zero divisor gives nothing, which figure then prints as a dash.
std::optional<double> ratio(std::optional<double> ours, std::optional<double> theirs) {
  if (!ours || !theirs || *theirs <= 0) return std::nullopt;
  return *ours / *theirs;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// One section: rows of MB/s per text, with ours as ratios to the others.
void printThroughput(const std::map<std::string, RunResult>& results, const std::string& kind,
                     const std::vector<std::string>& ours) {
  const BenchTexts& texts = benchTexts();
  std::printf("%s (MB/s of UTF-8 input; ratio = our speed / theirs)\n", kind.c_str());
  std::printf("  %-18s %10s %10s %12s %12s\n", "", texts.corpus.name.c_str(), texts.large.name.c_str(), "vs md4c",
              "vs cmark-gfm");
  // Results are looked up as kind/who/text, such as "parse/md4c/" followed by the text's name.
  // These strings must equal the registered names, or the cell shows a dash.
  for (const std::string& who : std::vector<std::string>{"md4c", "cmark-gfm"}) {
    std::printf(
        "  %-18s %10s %10s\n", who.c_str(),
        figure(megabytesPerSecond(results, kind + "/" + who + "/" + texts.corpus.name, texts.corpus), "%.1f").c_str(),
        figure(megabytesPerSecond(results, kind + "/" + who + "/" + texts.large.name, texts.large), "%.1f").c_str());
  }
  for (const std::string& who : ours) {
    const auto corpus = megabytesPerSecond(results, kind + "/" + who + "/" + texts.corpus.name, texts.corpus);
    const auto large = megabytesPerSecond(results, kind + "/" + who + "/" + texts.large.name, texts.large);
    // One measured text is enough for a row, with a dash for the other.
    if (!corpus && !large) {
      std::printf("  %-18s not measured\n", who.c_str());
      continue;
    }
    // The ratios compare speeds on the corpus only. With just the large text measured, both ratio
    // columns show dashes.
    const auto md4c = megabytesPerSecond(results, kind + "/md4c/" + texts.corpus.name, texts.corpus);
    const auto cmark = megabytesPerSecond(results, kind + "/cmark-gfm/" + texts.corpus.name, texts.corpus);
    std::printf("  %-18s %10s %10s %12s %12s\n", who.c_str(), figure(corpus, "%.1f").c_str(),
                figure(large, "%.1f").c_str(), figure(ratio(corpus, md4c), "%.2fx").c_str(),
                figure(ratio(corpus, cmark), "%.2fx").c_str());
  }
}

}  // namespace

// Keeps the last usable run of each benchmark for the summary. Failed runs, runs without
// iterations and aggregates such as the mean of repetitions are not stored, but the base class
// still gets the whole list, so the console shows them.
void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
    // The function name lacks the suffixes the library adds to the printed name, such as the
    // iteration count or "manual_time", so lookups can use the name as it was registered.
    RunResult& result = results_[run.run_name.function_name];
    // The accumulated time is the total over all iterations, in seconds: 0.6 s over 3 iterations
    // is stored as 0.2. For benchmarks with manual time it is the sum of the times they set
    // themselves.
    result.seconds = run.real_accumulated_time / double(run.iterations);
    for (const auto& [name, counter] : run.counters) result.counters[name] = counter.value;
  }
  ConsoleReporter::ReportRuns(runs);
}

// Prints the measurements first, then judges them under "targets", reusing the lookups made on the
// way. Sections whose benchmarks did not run are mostly left out. Counters are read with at(),
// which throws when the name is absent, so a counter renamed in a benchmark must be renamed here
// as well.
void printSummary(const std::map<std::string, RunResult>& results) {
  const BenchTexts& texts = benchTexts();
  std::printf("\n==== Summary ====\n");
  std::printf("texts: %s %.2f MB (%s), %s %.2f MB; UTF-8 bytes, parsed as UTF-16 by us\n", texts.corpus.name.c_str(),
              double(texts.corpus.utf8.size()) / 1e6, texts.fromCorpus ? NORVEL_CORPUS_DIR : "generated, no corpus",
              texts.large.name.c_str(), double(texts.large.utf8.size()) / 1e6);
  printThroughput(results, "parse", {"norvel", "norvel+tree"});
  printThroughput(results, "html", {"norvel"});

  std::printf("incremental update per one-character edit (microseconds)\n");
  std::printf("  %-18s %10s %10s\n", "", "median", "p99");
  // Both texts are listed here, while the targets further down judge edits in the large one only.
  for (const BenchText* text : {&texts.corpus, &texts.large}) {
    for (const char* action : {"insert", "delete"}) {
      const auto result = find(results, std::string("edit/") + action + "/" + text->name);
      if (!result) continue;
      std::printf("  %-18s %10.1f %10.1f\n", (std::string(action) + " " + text->name).c_str(),
                  result->counters.at("median_us"), result->counters.at("p99_us"));
    }
  }
  const auto memory = find(results, "memory/parse-state/10MB");
  if (memory) {
    std::printf("parse state of the %s text: %.1f bytes per UTF-16 unit (%.0f blocks)\n", texts.large.name.c_str(),
                memory->counters.at("bytes_per_unit"), memory->counters.at("blocks"));
  }

  // All are fetched before the heading, so that it is printed only when at least one line can
  // follow. The targets use most of them again.
  const auto fewLaid = find(results, "layout/keystroke/1000-laid");
  const auto manyLaid = find(results, "layout/keystroke/100000-laid");
  const auto jumpEnd = find(results, "layout/jump/end/10MB");
  const auto jumpMiddle = find(results, "layout/jump/middle/10MB");
  const auto kept = find(results, "layout/memory/release-off/10MB");
  const auto released = find(results, "layout/memory/release-on/10MB");
  const auto opened = find(results, "layout/open/10MB");
  if (fewLaid || manyLaid || jumpEnd || jumpMiddle || kept || released || opened) {
    std::printf("layout of the %s text\n", texts.large.name.c_str());
    if (opened) {
      std::printf(
          "  open in the editor view (height index and first window): %.1f ms, %.0f of %.0f paragraphs laid out\n",
          opened->seconds * 1e3, opened->counters.at("laid_out"), opened->counters.at("paragraphs"));
    }
    // The line compares two runs, so one without the other prints nothing. The same holds for the
    // jumps and the memory figures below.
    if (fewLaid && manyLaid) {
      std::printf("  keystroke with 1k / 100k paragraphs laid out: %.1f / %.1f us\n", fewLaid->seconds * 1e6,
                  manyLaid->seconds * 1e6);
    }
    if (jumpEnd && jumpMiddle) {
      std::printf("  jump to the end / the middle: %.2f / %.2f ms\n", jumpEnd->seconds * 1e3,
                  jumpMiddle->seconds * 1e3);
    }
    if (kept && released) {
      std::printf("  layout after scrolling through: %.1f bytes per UTF-16 unit kept, %.1f with release\n",
                  kept->counters.at("bytes_per_unit"), released->counters.at("bytes_per_unit"));
    }
  }

  // Returns without printing a heading when none of the benchmarks it checks for has a result.
  printWorkspaceSummary(results);

  std::printf("targets\n");
  const auto ours = megabytesPerSecond(results, "parse/norvel/" + texts.corpus.name, texts.corpus);
  const auto cmark = megabytesPerSecond(results, "parse/cmark-gfm/" + texts.corpus.name, texts.corpus);
  // These are speeds, so the higher figure wins and a tie counts as met.
  if (ours && cmark) std::printf("  full parse at least as fast as cmark-gfm: %s\n", verdict(*ours >= *cmark));
  const auto treeCorpus = megabytesPerSecond(results, "parse/norvel+tree/" + texts.corpus.name, texts.corpus);
  const auto treeLarge = megabytesPerSecond(results, "parse/norvel+tree/" + texts.large.name, texts.large);
  if (treeCorpus && treeLarge) {
    // A higher cost per byte shows as fewer MB/s, so the large text's speed is scaled up before
    // comparing: with 120 MB/s on the corpus, the large text needs at least 100.
    std::printf("  parse and tree in %s within %.1fx of the corpus's MB/s (%.1f vs %.1f): %s\n",
                texts.large.name.c_str(), treeScalingTarget, *treeLarge, *treeCorpus,
                verdict(*treeLarge * treeScalingTarget >= *treeCorpus));
  }
  const auto oursHTML = megabytesPerSecond(results, "html/norvel/" + texts.corpus.name, texts.corpus);
  const auto cmarkHTML = megabytesPerSecond(results, "html/cmark-gfm/" + texts.corpus.name, texts.corpus);
  if (oursHTML && cmarkHTML) {
    std::printf("  HTML at least as fast as cmark-gfm: %s\n", verdict(*oursHTML >= *cmarkHTML));
  } else {
    // Unlike the parse targets above, a missing HTML result is stated instead of being passed
    // over.
    std::printf("  HTML at least as fast as cmark-gfm: not measured\n");
  }
  for (const char* action : {"insert", "delete"}) {
    const auto result = find(results, std::string("edit/") + action + "/" + texts.large.name);
    if (!result) continue;
    // Median and 99th percentile get separate verdicts, so one can be met while the other is
    // missed. The comparison is strict: exactly 100 us misses the median target.
    std::printf("  %s in %s: median < %.0f us %s, p99 < %.0f us %s\n", action, texts.large.name.c_str(),
                medianTargetMicroseconds, verdict(result->counters.at("median_us") < medianTargetMicroseconds),
                p99TargetMicroseconds, verdict(result->counters.at("p99_us") < p99TargetMicroseconds));
  }
  if (fewLaid && manyLaid) {
    const double few = fewLaid->seconds * 1e6, many = manyLaid->seconds * 1e6;
    // The growth limit is tested in both directions, so neither run may be more than twice as slow
    // as the other: 1000 and 1900 us pass, 1000 and 2100 us fail whichever is which. The absolute
    // limit is then applied to the slower one.
    std::printf("  keystroke: within %.0fx between 1k and 100k laid out %s, under %.0f us %s\n", keystrokeGrowthTarget,
                verdict(many <= keystrokeGrowthTarget * few && few <= keystrokeGrowthTarget * many),
                keystrokeTargetMicroseconds, verdict(std::max(few, many) < keystrokeTargetMicroseconds));
  }
  if (jumpEnd && jumpMiddle) {
    // The slower jump decides: 0.03 s and 0.06 s give 60 ms, which misses the 50 ms target.
    std::printf("  jumps under %.0f ms: %s\n", jumpTargetMilliseconds,
                verdict(std::max(jumpEnd->seconds, jumpMiddle->seconds) * 1e3 < jumpTargetMilliseconds));
  }
  // Judged on the run that keeps all layout; the run with release appears only in the layout
  // section.
  if (kept) {
    std::printf("  layout under %.0f bytes per UTF-16 unit with nothing released: %s\n", layoutBytesPerUnitTarget,
                verdict(kept->counters.at("bytes_per_unit") < layoutBytesPerUnitTarget));
  }
  for (const char* query : {"five", "one"}) {
    const auto ranking = find(results, std::string("quickopen/rank/20000/") + query);
    if (!ranking) continue;
    // The verdict rests on the mean time per iteration, as this lookup reads no percentile.
    std::printf("  quick open ranking of 20000 paths (%s-character query) under %.0f ms: %.2f ms %s\n", query,
                rankingTargetMilliseconds, ranking->seconds * 1e3,
                verdict(ranking->seconds * 1e3 < rankingTargetMilliseconds));
  }
  printWorkspaceTargets(results);
  printQuickOpenReturnTargets(results);
  if (const auto code = find(results, "highlight/keystroke/3000")) {
    // The 99th percentile decides here; the median is printed for information.
    std::printf("  keystroke in a 3000-unit code block: median %.0f us, p99 %.0f us, under %.0f us %s\n",
                code->counters.at("median_us"), code->counters.at("p99_us"), codeKeystrokeTargetMicroseconds,
                verdict(code->counters.at("p99_us") < codeKeystrokeTargetMicroseconds));
  }
  if (const auto key = find(results, "keystroke/pipeline/" + texts.large.name)) {
    // These counters are already in milliseconds, unlike the microsecond ones of the code block
    // above.
    std::printf("  keystroke through the text change in %s: median %.2f ms, p99 %.2f ms, under %.0f ms %s\n",
                texts.large.name.c_str(), key->counters.at("median_ms"), key->counters.at("p99_ms"),
                pipelineKeystrokeTargetMilliseconds,
                verdict(key->counters.at("p99_ms") < pipelineKeystrokeTargetMilliseconds));
  }
  if (const auto letter = find(results, "find/field-letter/" + texts.large.name)) {
    // The slowest letter decides, so a single one at 16 ms or more misses the target however low
    // the median is.
    std::printf("  letter typed into the find field in %s: median %.2f ms, max %.2f ms, under %.0f ms %s\n",
                texts.large.name.c_str(), letter->counters.at("median_ms"), letter->counters.at("max_ms"),
                findLetterTargetMilliseconds, verdict(letter->counters.at("max_ms") < findLetterTargetMilliseconds));
  }
  if (const auto pane = find(results, "pane/keystroke-to-paint/" + texts.large.name)) {
    // Here the median decides, not the 99th percentile. The times until idle are printed without a
    // target.
    std::printf(
        "  pane keystroke to paint in %s: median %.2f ms, p99 %.2f ms, median under %.0f ms %s;"
        " keystroke to idle: median %.2f ms, p99 %.2f ms\n",
        texts.large.name.c_str(), pane->counters.at("median_ms"), pane->counters.at("p99_ms"),
        paneKeystrokeTargetMilliseconds, verdict(pane->counters.at("median_ms") < paneKeystrokeTargetMilliseconds),
        pane->counters.at("idle_median_ms"), pane->counters.at("idle_p99_ms"));
  }
  if (const auto rtf = find(results, "richtext/first-rtf/20000")) {
    // Uses the time per iteration the benchmark set itself, turned from seconds into milliseconds:
    // 0.8 s reads as 800 ms and meets the target.
    std::printf("  first RTF of a 20000-item list under %.0f ms: %.0f ms %s\n", firstRTFTargetMilliseconds,
                rtf->seconds * 1e3, verdict(rtf->seconds * 1e3 < firstRTFTargetMilliseconds));
  }
  if (memory) {
    // Repeats the judgement on the figure looked up for the parse state section, which showed it
    // without a verdict.
    std::printf("  parse state under %.0f bytes per UTF-16 unit: %s\n", bytesPerUnitTarget,
                verdict(memory->counters.at("bytes_per_unit") < bytesPerUnitTarget));
  }
}

}  // namespace nv::bench
