// SPDX-License-Identifier: GPL-3.0-or-later
// The edit hook's bookkeeping and the typing attributes. Before every
// announced change the coordinator records what the text change that
// follows needs: the edited range and mutation, the backtick window, whether
// a fence or the list structure may change, and the markers shown before
// the edit. Then the typing rules decide whether the change goes ahead.
#include <QRegularExpression>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/MediaTime.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

// A list item's marker with its optional task box and the spaces after it.
const QRegularExpression& editHookListPrefix() {
  static const QRegularExpression pattern(
      QStringLiteral("^[ \\t]*(?:(?:\\d+[.)])|[-•*+])(?:[ \\t]+\\[[ xX]\\])?[ \\t]+"));
  return pattern;
}

bool editHookHasNewline(QStringView text) {
  for (QChar c : text)
    if (platform::charset::isNewline(c.unicode())) return true;
  return false;
}

std::optional<QString> editHookListPrefixOf(const QString& line) {
  const QRegularExpressionMatch match = editHookListPrefix().match(line);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(0);
}

}  // namespace

Range NativeTextViewCoordinator::combinedEditedRange(Range earlier, Range range, qsizetype inserted) {
  // `earlier` (in the text before this edit) carried through replacing `range` by `inserted` units.
  const qsizetype delta = inserted - range.length;
  const auto carried = [&](qsizetype at, bool end) {
    if (at < range.location || (at == range.location && !end)) return at;
    if (at >= range.end()) return at + delta;
    return end ? range.location + inserted : range.location;
  };
  const qsizetype start = std::min(carried(earlier.location, false), range.location);
  const qsizetype finish = std::max(carried(earlier.end(), true), range.location + inserted);
  return Range::fromBounds(start, finish);
}

bool NativeTextViewCoordinator::listPrefixChanged(QStringView text, Range range,
                                                  const std::optional<QString>& replacement) {
  if (range.isNotFound() || range.location < 0 || range.length < 0 || range.end() > text.size()) return true;
  const QString inserted = replacement.value_or(QString());
  if (inserted.contains(u'\r') || inserted.contains(u'\n')) return true;
  Range line = platform::textutil::lineRange(text, Range(range.location, 0));
  while (line.length > 0 && (text.at(line.end() - 1) == u'\n' || text.at(line.end() - 1) == u'\r')) --line.length;
  if (range.location < line.location || range.end() > line.end()) return true;
  // The prefix is read up to the first unit that no prefix holds: an edit
  // past it, or the units after it, change nothing it reads.
  static const QString prefixUnits = QStringLiteral(" \t0123456789.)\u2022*+-[]xX");
  qsizetype head = line.location;
  while (head < line.end() && prefixUnits.contains(text[head])) ++head;
  if (range.location > head) return false;
  line.length = std::max(head + 1, range.end()) - line.location;
  line.length = std::min(line.length, text.size() - line.location);
  const QString before = text.sliced(line.location, line.length).toString();
  QString after = before;
  after.replace(range.location - line.location, range.length, inserted);
  return editHookListPrefixOf(before) != editHookListPrefixOf(after);
}

void NativeTextViewCoordinator::followBacktickCensus(QStringView text, bool batched, Range range, qsizetype inserted) {
  // The keys of a batch: each key's window is read again in the text the key
  // left, when the next key comes, so the count stays that of the whole text
  // without reading all of it. A key whose edit was not made as announced
  // (refused, or carried out by a typing rule's own edits) ends the chain.
  const bool madeAsAnnounced = pendingBacktickWindow && pendingBacktickLength == text.size();
  if (isProgrammaticEdit || (batched ? !madeAsAnnounced : pendingEditCount != 1)) {
    pendingBacktickBase.reset();
  } else if (!batched) {
    pendingBacktickBase = previousBacktickCount;
  } else if (pendingBacktickBase) {
    const BacktickWindow& previous = *pendingBacktickWindow;
    *pendingBacktickBase +=
        int(countCodeFencesAround(Range(previous.location, previous.newLength), text)) - previous.oldCount;
  }
  pendingBacktickWindow =
      BacktickWindow{range.location, range.length, int(countCodeFencesAround(range, text)), inserted};
  pendingBacktickLength = text.size() - range.length + inserted;
}

bool NativeTextViewCoordinator::shouldChangeText(platform::TextView* view, Range range,
                                                 const std::optional<QString>& replacement) {
  platform::UndoManager* undo = view ? view->undoManager() : nullptr;
  const bool undoOrRedo = undo && (undo->isUndoing() || undo->isRedoing());
  // An input method re-inserting the text a typing rule has just deleted;
  // undoing that deletion puts back the same text and is never refused.
  if (inputMethodEcho && !isProgrammaticEdit) {
    const InputMethodEcho echo = *std::exchange(inputMethodEcho, std::nullopt);
    if (!undoOrRedo && range.length == 0 && range.location == echo.location && replacement == echo.text &&
        echo.deadline > (mediaClock ? mediaClock() : platform::mediaTime()))
      return false;
  }
  const QString text = view ? view->string() : QString();
  const bool rangeInvalid = range.isNotFound() || range.location > text.size() || range.end() > text.size();
  // A key applied while the text change of earlier keys waits for the next turn.
  const bool batched = view && view->hasDeferredTextChange() && pendingEditCount > 0;
  const qsizetype inserted = replacement ? replacement->size() : 0;
  const bool lagging = batched && pendingBatchParseRange && cachedParseGeneration != parseGeneration;
  std::shared_ptr<const ParsedDocument> parsed;
  if (!isProgrammaticEdit && !isWritingToolsActive() && !configuration_.rawSourceMode && !rangeInvalid && !undoOrRedo &&
      !(batched && keyNeedsNoParse(range, replacement, text.size())))
    parsed =
        parseDocument(text, lagging ? std::optional<TextEdit>(TextEdit{*pendingBatchParseRange, pendingBatchParseDelta})
                                    : std::nullopt);

  // What the parse has yet to catch up with once this key is applied: this
  // key, or the keys of the batch since the last parse with this one.
  const bool parsedBefore =
      cachedParsedDocument && cachedParsedLength == text.size() && cachedParseGeneration == parseGeneration;
  if (parsedBefore) {
    pendingBatchParseRange = Range(range.location, inserted);
    pendingBatchParseDelta = inserted - range.length;
  } else if (lagging && !rangeInvalid) {
    pendingBatchParseRange = combinedEditedRange(*pendingBatchParseRange, range, inserted);
    pendingBatchParseDelta += inserted - range.length;
  } else {
    pendingBatchParseRange.reset();
    pendingBatchParseDelta = inserted - range.length;
  }
  ++parseGeneration;
  const Range edit(range.location, inserted);
  pendingEditedRange =
      batched && pendingEditedRange && !rangeInvalid ? combinedEditedRange(*pendingEditedRange, range, inserted) : edit;
  if (batched && pendingTextMutation) pendingBatchMutations.push_back(*pendingTextMutation);
  if (!batched) pendingBatchMutations.clear();
  pendingTypingBatch = batched;
  if (!batched) pendingBatchRewritten = false;
  if (batched && isProgrammaticEdit) pendingBatchRewritten = true;
  pendingTextMutation.reset();
  if (replacement) pendingTextMutation = MarkdownTextMutation{range, *replacement};
  ++pendingEditCount;

  if (range.location < 0 || rangeInvalid) {
    pendingBacktickWindow.reset();
    pendingBacktickBase.reset();
    pendingExtFenceTouched = false;
    pendingListStructureEdit = true;
  } else {
    followBacktickCensus(text, batched, range, inserted);
    pendingExtFenceTouched = (batched && pendingExtFenceTouched) || editTouchesExtensionFence(text, range);
    const QString inserted = replacement.value_or(QString());
    const QStringView replaced = QStringView(text).sliced(range.location, range.length);
    const bool structure = inserted.contains(u'\r') || inserted.contains(u'\n') || editHookHasNewline(replaced) ||
                           inserted.contains(u'\t') || replaced.contains(u'\t') ||
                           listPrefixChanged(text, range, replacement);
    // Programmatic edits announced before one text change, and a batch of keys, accumulate.
    pendingListStructureEdit = isProgrammaticEdit || batched ? (pendingListStructureEdit || structure) : structure;
  }

  if (isProgrammaticEdit || isWritingToolsActive()) return true;
  // Raw source mode: only the line endings of inserted text are adjusted.
  if (configuration_.rawSourceMode) return !view || applyTypingRules(*view, text, range, replacement, nullptr);
  if (rangeInvalid || undoOrRedo) {
    pendingPreEditActiveTokenIndices.reset();
    return !rangeInvalid;
  }
  // Nothing is restyled while keys wait: the markers shown are those from before the batch.
  if (!parsed) return applyTypingRules(*view, text, range, replacement, nullptr);
  if (!batched || !pendingPreEditActiveTokenIndices) {
    const std::set<qsizetype>& active =
        memoizedActiveTokenIndices(*parsed, view->selectedRange(), text, !view->isEditable());
    pendingPreEditActiveTokenIndices = QSet<qsizetype>(active.cbegin(), active.cend());
  }
  if (applyTypingRules(*view, text, range, replacement, parsed.get())) return true;
  // A typing rule carried the key out in its own way: a batch is no longer its keys' mutations.
  if (view->hasDeferredTextChange()) pendingBatchRewritten = true;
  return false;
}

bool NativeTextViewCoordinator::keyNeedsNoParse(Range range, const std::optional<QString>& replacement,
                                                qsizetype length) const {
  // The characters some typing rule reads the parse or the line for.
  if (!replacement || replacement->size() != 1 || QStringView(u">[({)]}`\t\n\r").contains(replacement->at(0)))
    return false;
  if (!cachedParsedDocument) return false;
  // The stretch of the parsed text around the key: the key itself when the
  // parse is of the text as it is, else all that the keys since it changed.
  Range around = range;
  if (cachedParsedLength != length || cachedParseGeneration != parseGeneration) {
    if (!pendingBatchParseRange) return false;
    const Range changed = *pendingBatchParseRange;
    if (range.location < changed.location || range.end() > changed.end()) return false;
    around = Range(changed.location, changed.length - pendingBatchParseDelta);
    if (around.length < 0) return false;
  }
  // Text typed next to a rendered block goes on a line of its own.
  const auto touches = [&](const TokenList& tokens) {
    return std::any_of(tokens.cbegin(), tokens.cend(), [&](const MarkdownToken& token) {
      return token.range.location <= around.end() && around.location <= token.range.end();
    });
  };
  return !touches(cachedParsedDocument->blockLatexTokens) && !touches(cachedParsedDocument->imageEmbedTokens);
}

platform::AttributeDict NativeTextViewCoordinator::typingAttributes(const platform::AttributeDict& proposed) const {
  const auto [font, paragraphStyle] = baseParagraphStyle(fontName, fontSize, configuration_);
  return proposed.with(platform::AttrKey::font, QVariant::fromValue(font))
      .with(platform::AttrKey::paragraphStyle, QVariant::fromValue(paragraphStyle))
      .with(platform::AttrKey::foregroundColor, QVariant::fromValue(configuration_.theme.bodyText));
}

platform::AttributeDict NativeTextViewCoordinator::shouldChangeTypingAttributes(
    platform::TextView* /*view*/, const platform::AttributeDict& /*old*/, const platform::AttributeDict& proposed) {
  return typingAttributes(proposed);
}

}  // namespace nv
