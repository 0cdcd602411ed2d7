// SPDX-License-Identifier: GPL-3.0-or-later
// Text statistics: what is counted (the visible text of the document or of
// the selection), the count on the statistics queue, and the report.
#include <QPointer>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"
#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParseStatistics.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

using platform::Range;

namespace {

// After a selection change the counts follow this much later.
constexpr double statisticsSelectionDelay = 0.12;

QString statisticsReportKey() { return QStringLiteral("reportStatistics"); }

}  // namespace

std::optional<NativeTextViewCoordinator::StatisticsInput> NativeTextViewCoordinator::statisticsInput() {
  NativeTextView* view = textView();
  if (!view) return std::nullopt;
  const QString source = view->string();
  const Range selection = view->selectedRange();
  StatisticsInput input;
  if (!selection.isNotFound() && selection.length > 0 && selection.end() <= source.size()) {
    // The selection's visible pieces, joined without a separator.
    std::shared_ptr<const FindText> visible = findText(source);
    for (const Range& segment : FindText::segmentsIntersecting(selection, visible->sourceStarts, visible->lengths))
      input.text += QStringView(source).sliced(segment.location, segment.length);
    input.ranges = {Range(0, input.text.size())};
    input.isSelection = true;
    return input;
  }
  // The parse must be of this text, not an older cached one of equal length.
  ++parseGeneration;
  std::shared_ptr<const ParsedDocument> parsed = parseDocument(source);
  if (documentStatisticsCache && documentStatisticsCache->parseVersion == parsed->version) {
    input.cached = documentStatisticsCache->stats;
    return input;
  }
  input.text = source;
  input.parsed = std::move(parsed);
  return input;
}

void NativeTextViewCoordinator::reportStatistics() {
  if (!onStatisticsChange || !textView()) return;
  std::optional<StatisticsInput> input = statisticsInput();
  if (!input) return;
  if (input->cached) {
    deliverStatistics(*input->cached);
    return;
  }
  // The same document's count is on its way (a long note's starts with its
  // first rebuild): starting it again would only put its report off.
  if (input->parsed && countingParseVersion == input->parsed->version) return;
  const quint64 generation = ++statisticsGeneration;
  // The document's visible text is made here too: a pass over the whole
  // text and its tokens that would hold up typing on the main thread.
  // Only the tokens go along (they share their table with the parse): a
  // parse held by the job would make the next key's parse copy its lists.
  std::optional<quint64> parseVersion;
  std::optional<MarkdownTokens> tokens;
  countingParseVersion.reset();
  if (input->parsed) {
    parseVersion = input->parsed->version;
    countingParseVersion = parseVersion;
    tokens = input->parsed->tokens;
    input->parsed.reset();
  }
  // The last document count, block by block: only the blocks an edit changed are counted again.
  std::shared_ptr<const parsestatistics::DocumentCounts> before =
      documentStatisticsCache ? documentStatisticsCache->blocks : nullptr;
  textStatisticsQueue().async([text = std::move(input->text), ranges = std::move(input->ranges),
                               isSelection = input->isSelection, tokens = std::move(tokens), before = std::move(before),
                               parseVersion, generation, weak = QPointer<NativeTextViewCoordinator>(this)]() mutable {
    std::shared_ptr<const parsestatistics::DocumentCounts> blocks;
    if (tokens) blocks = parsestatistics::countDocumentBlocks(text, *tokens, before.get());
    before.reset();
    const MarkdownTextStatistics stats = blocks   ? blocks->total
                                         : tokens ? parsestatistics::countDocument(text, *tokens)
                                                  : countTextStatistics(text, ranges, isSelection);
    tokens.reset();
    platform::Scheduler::mainAsync(
        [weak = std::move(weak), generation, stats, parseVersion, blocks = std::move(blocks)] {
          if (weak) weak->finishStatisticsCount(generation, stats, parseVersion, blocks);
        });
  });
}

void NativeTextViewCoordinator::reportPrefetchedStatistics(std::function<std::shared_ptr<const void>()> counted) {
  NativeTextView* view = textView();
  if (!onStatisticsChange || !view) return;
  if (!counted || !cachedParsedDocument || view->selectedRange().length > 0) {
    reportStatistics();
    return;
  }
  const quint64 parseVersion = cachedParsedDocument->version;
  const quint64 generation = ++statisticsGeneration;
  countingParseVersion = parseVersion;
  textStatisticsQueue().async(
      [counted = std::move(counted), generation, parseVersion, weak = QPointer<NativeTextViewCoordinator>(this)] {
        auto stats = std::static_pointer_cast<const MarkdownTextStatistics>(counted());
        platform::Scheduler::mainAsync([weak = std::move(weak), generation, stats = std::move(stats), parseVersion] {
          if (!weak) return;
          if (stats) {
            weak->finishStatisticsCount(generation, *stats, parseVersion);
          } else if (generation == weak->statisticsGeneration) {
            // Not counted beside the parse: counted here after all.
            weak->countingParseVersion.reset();
            weak->reportStatistics();
          }
        });
      });
}

void NativeTextViewCoordinator::finishStatisticsCount(quint64 generation, const MarkdownTextStatistics& stats,
                                                      std::optional<quint64> parseVersion,
                                                      std::shared_ptr<const parsestatistics::DocumentCounts> blocks) {
  if (generation != statisticsGeneration) return;
  countingParseVersion.reset();
  if (!stats.isSelection && parseVersion)
    documentStatisticsCache = DocumentStatisticsCache{*parseVersion, stats, std::move(blocks)};
  deliverStatistics(stats);
}

void NativeTextViewCoordinator::deliverStatistics(const MarkdownTextStatistics& stats) {
  if (lastReportedStatistics == stats) return;
  lastReportedStatistics = stats;
  if (onStatisticsChange) onStatisticsChange(stats);
}

void NativeTextViewCoordinator::scheduleStatisticsReport() {
  NativeTextView* view = textView();
  if (!onStatisticsChange || !view) return;
  const bool hasSelection = view->selectedRange().length > 0;
  if (!hasSelection && !(lastReportedStatistics && lastReportedStatistics->isSelection)) return;
  platform::Scheduler& scheduler = platform::Scheduler::instance();
  scheduler.cancel(this, statisticsReportKey());
  scheduler.performAfter(this, statisticsReportKey(), statisticsSelectionDelay, platform::RunMode::defaultOnly,
                         [weak = QPointer<NativeTextViewCoordinator>(this)] {
                           if (weak) weak->reportStatistics();
                         });
}

}  // namespace nv
