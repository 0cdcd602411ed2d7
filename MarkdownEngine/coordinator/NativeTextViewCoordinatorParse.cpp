// SPDX-License-Identifier: GPL-3.0-or-later
// The parse cache: one parse per text state, shared by every caller, and
// the memo of the tokens whose markers a selection shows.
#include <QSet>
#include <QTimer>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/coordinator/ParsedDocumentFiling.h"
#include "MarkdownEngine/styling/FencedCodeParts.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

// Gathers each language once, in document order, and hands them over in a single call; code blocks
// without a language add nothing, and with no languages the highlighter is not called.
void prepareCodeLanguages(const NativeTextViewCoordinator::ParsedDocument& parsed, QStringView text,
                          SyntaxHighlighter& highlighter) {
  QStringList languages;
  QSet<QString> seen;
  const ChunkedTokenList& codeBlocks = parsed.codeBlockTokensWithIndices;
  for (qsizetype b = 0; b < codeBlocks.size(); ++b) {
    const std::optional<QString> language = fencedCodeParts(codeBlocks.rangeAt(b), text).language;
    if (language && !seen.contains(*language)) {
      seen.insert(*language);
      languages.append(*language);
    }
  }
  if (!languages.isEmpty()) highlighter.prepareLanguages(languages);
}

// Returns the cached parse when the text is the same, otherwise updates the tokens through
// parseState, files them and replaces the cache. The previous parse has to stay cached until
// filing is done, because filing reads it.
std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> NativeTextViewCoordinator::parseDocument(
    const QString& text, std::optional<TextEdit> edit) {
  const qsizetype length = text.size();
  if (cachedParsedDocument && length == cachedParsedLength) {
    // Equal length and generation are trusted without comparing characters, so whoever changes the
    // text must also raise parseGeneration, as rebuildDocument does.
    if (cachedParseGeneration == parseGeneration) return cachedParsedDocument;
    if (cachedParsedText && isSameTextContent(*cachedParsedText, text)) {
      // The text proved equal, so recording the generation spares the next call the comparison.
      cachedParseGeneration = parseGeneration;
      return cachedParsedDocument;
    }
  }

  auto parsed = std::make_shared<ParsedDocument>();
  MarkdownTokenizer::UpdateChange change;
  parsed->tokens = MarkdownTokenizer::update(*parseState, text, edit, cachedExtensionRegistry, &change);
  noteReshapedBlocks(change, length);
  parsed->blocks = parseState->snapshot().blocks;
  // The new version also makes memoizedActiveTokenIndices drop its stored answer, as that compares
  // versions.
  parsed->version = parsedDocumentVersion = newParseVersion();
  // A count of one means only the cache holds the parse; any caller still keeping it forces the
  // path that leaves it untouched.
  const bool takingOver = cachedParsedDocument && cachedParsedDocument.use_count() == 1;
  if (takingOver) {
    // Nobody else reads the previous parse: its lists become this one's.
    auto previous = std::const_pointer_cast<ParsedDocument>(cachedParsedDocument);
    parsedfiling::fileTokensTakingOver(*parsed, *previous);
  } else {
    parsedfiling::fileTokens(*parsed, cachedParsedDocument.get());
  }

  cachedParsedText = text;
  cachedParsedLength = length;
  cachedParseGeneration = parseGeneration;
  // Must be read before the pointer is moved below. It is also true after a rebuild has emptied
  // the cache.
  const bool first = !cachedParsedDocument;
  if (cachedParsedDocument) retireParse(std::move(cachedParsedDocument), takingOver);
  cachedParsedDocument = std::move(parsed);
  // The first parse of the text: its code's languages are set up while the
  // user reads the top, not when a jump first shows their code.
  if (first && configuration_.services.syntaxHighlighter)
    prepareCodeLanguages(*cachedParsedDocument, text, *configuration_.services.syntaxHighlighter);
  return cachedParsedDocument;
}

void NativeTextViewCoordinator::noteReshapedBlocks(const MarkdownTokenizer::UpdateChange& change, qsizetype length) {
  // A stretch still waiting for the text change follows this change too.
  if (reshapedBlocks) {
    // Without a known difference the old offsets cannot be mapped, so the whole text counts as
    // reshaped.
    if (!change.difference) {
      reshapedBlocks = platform::Range(0, length);
    } else {
      const TextDifference& d = *change.difference;
      // Maps an old offset to the new text: before the change it stays, after it moves by delta,
      // inside it snaps outwards. With 10 to 14 replaced by 10 to 16, a stretch 12 to 20 becomes
      // 10 to 22, and 5 to 12 becomes 5 to 16.
      const auto carried = [&](qsizetype at, bool end) {
        if (at < d.start || (at == d.start && !end)) return at;
        if (at >= d.oldEnd) return at + d.delta;
        return end ? d.newEnd : d.start;
      };
      // The end is held at the change's start or later, so a stretch 5 to 8 before a change at 10
      // grows to 5 to 10.
      reshapedBlocks = platform::Range::fromBounds(carried(reshapedBlocks->location, false),
                                                   std::max(carried(reshapedBlocks->end(), true), d.start));
    }
  }
  if (const std::optional<platform::Range>& reshaped = change.reshapedBlocks) {
    // One range holds both stretches, including any gap between them.
    reshapedBlocks = reshapedBlocks
                         ? platform::Range::fromBounds(std::min(reshapedBlocks->location, reshaped->location),
                                                       std::max(reshapedBlocks->end(), reshaped->end()))
                         : *reshaped;
  }
}

std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> NativeTextViewCoordinator::parseDocument(
    const QString& text) {
  return parseDocument(text, std::nullopt);
}

platform::workqueue::SerialQueue& NativeTextViewCoordinator::retiredParseQueue() {
  // Function-local static: a single queue, made on first use and shared by all coordinators.
  static platform::workqueue::SerialQueue queue(QStringLiteral("MarkdownEngine.retiredParses"),
                                                platform::workqueue::QualityOfService::utility);
  return queue;
}

void NativeTextViewCoordinator::retireParse(std::shared_ptr<const ParsedDocument> parsed, bool batched) {
  // Parses waiting together: a quarter of a second of typing, or this many keys.
  constexpr std::size_t batch = 32;
  constexpr int wait = 250;
  if (!parsed) return;
  retiredParses.push_back(std::move(parsed));
  // A parse not marked as batched goes at once and takes the waiting ones with it.
  if (!batched || retiredParses.size() >= batch) {
    releaseRetiredParses();
    return;
  }
  // At most one timer is pending; later parses join the list it will release.
  if (std::exchange(retiredParseReleaseScheduled, true)) return;
  // With `this` as context, Qt drops the call if the coordinator is destroyed first.
  QTimer::singleShot(wait, this, [this] {
    retiredParseReleaseScheduled = false;
    releaseRetiredParses();
  });
}

void NativeTextViewCoordinator::releaseRetiredParses() {
  // The timer can find nothing left when a full batch was released before it fired.
  if (retiredParses.empty()) return;
  // The job owns the parses; they are freed when the job is destroyed on the queue's thread.
  retiredParseQueue().async([retired = std::exchange(retiredParses, {})]() mutable { retired.clear(); });
}

// The text is not part of the key: the parse version stands for it. The returned reference is into
// the memo, so a later call with another key replaces what it shows; copy the set to keep it.
const std::set<qsizetype>& NativeTextViewCoordinator::memoizedActiveTokenIndices(const ParsedDocument& parsed,
                                                                                 platform::Range selection,
                                                                                 QStringView text, bool suppressed) {
  if (activeTokenMemo && activeTokenMemo->version == parsed.version && activeTokenMemo->selection == selection &&
      activeTokenMemo->suppressed == suppressed)
    return activeTokenMemo->result;
  activeTokenMemo =
      ActiveTokenMemo{parsed.version, selection, suppressed,
                      MarkdownTokenizer::activeTokenIndices(selection, parsed.tokens, parsed.blocks, text, suppressed)};
  return activeTokenMemo->result;
}

}  // namespace nv
