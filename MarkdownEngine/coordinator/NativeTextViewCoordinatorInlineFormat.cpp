// SPDX-License-Identifier: GPL-3.0-or-later
// The inline format actions: emphasis, strikethrough and inline code
// toggles, and the highlight with its colours. Each edits the Markdown
// source as one change of the text view.
#include <QStringView>
#include <algorithm>

#include "MarkdownEngine/coordinator/FormatReplacement.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/extensions/StrikethroughExtension.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

bool inlineFormatIsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Surrogate halves are ruled out first, because the test sees one UTF-16 unit at a time. A
// character outside the Basic Multilingual Plane therefore ends a word.
bool inlineFormatIsWordUnit(char16_t unit) {
  return !inlineFormatIsSurrogate(unit) && (unit == u'_' || platform::charset::isAlphanumeric(unit));
}

// The marker around the selection's text, whitespace at its ends left
// outside; the text is selected afterwards. A selection of whitespace only
// gets the marker pair after it.
void inlineFormatWrapSelection(NativeTextViewCoordinator& coordinator, NativeTextView& view, Range selection,
                               const QString& marker) {
  const QString selected = view.string().mid(selection.location, selection.length);
  // With the selection "  ab " at 10 and the marker "**", start becomes 2 and end 4. The
  // replacement is "  **ab** ", core is 12 to 14 in the old text, and the final selection starts
  // at 14 with length 2.
  qsizetype start = 0;
  while (start < selected.size() && platform::textutil::isWhitespaceOrNewline(selected[start].unicode())) ++start;
  // The scan stops at start, so a selection of whitespace gives an empty core: all of it goes
  // before the marker pair, and the caret ends up between the two markers.
  qsizetype end = selected.size();
  while (end > start && platform::textutil::isWhitespaceOrNewline(selected[end - 1].unicode())) --end;
  const QString replacement =
      selected.left(start) + marker + selected.mid(start, end - start) + marker + selected.mid(end);
  const Range core(selection.location + start, end - start);
  // When the change does not go through, the selection must stay as it was, since the shifted
  // positions below fit only the new text.
  if (!replaceKeepingText(coordinator, view, selection, replacement, start + marker.size(), core)) return;
  view.setSelectedRange(Range(core.location + marker.size(), core.length));
}

// The marker applied where no span holds the selection.
void inlineFormatApplyMarker(NativeTextViewCoordinator& coordinator, NativeTextView& view, const QString& marker) {
  const Range selection = view.selectedRange();
  if (selection.length > 0) {
    inlineFormatWrapSelection(coordinator, view, selection, marker);
    return;
  }
  const QString text = view.string();
  if (const std::optional<Range> word = NativeTextViewCoordinator::wordAtCaret(text, selection.location)) {
    const QString replacement = marker + text.mid(word->location, word->length) + marker;
    if (!replaceKeepingText(coordinator, view, *word, replacement, marker.size(), *word)) return;
    // The caret keeps its place within the word: at 5 in a word from 3 to 8, the marker "~~" moves
    // it to 7.
    view.setSelectedRange(Range(selection.location + marker.size(), 0));
    return;
  }
  // With no word at the caret, an empty pair goes in and the caret is put between its halves, so
  // typed text lands inside.
  if (!replacePlainly(coordinator, view, selection, marker + marker)) return;
  view.setSelectedRange(Range(selection.location + marker.size(), 0));
}

// The token's markers replaced by `prefix` and `suffix`; its content is selected.
void inlineFormatUnwrap(NativeTextViewCoordinator& coordinator, NativeTextView& view, const MarkdownToken& token,
                        const QString& prefix, const QString& suffix) {
  const Range content = token.contentRange;
  // For "***ab***" at 0 with "*" as prefix and suffix, the result is "*ab*" and the selection
  // becomes 1 to 3.
  const QString replacement = prefix + view.string().mid(content.location, content.length) + suffix;
  if (!replaceKeepingText(coordinator, view, token.range, replacement, prefix.size(), content)) return;
  view.setSelectedRange(Range(token.range.location + prefix.size(), content.length));
}

// The first token of `tag` (and extension id) holding `range`.
std::optional<MarkdownToken> inlineFormatFirstToken(const MarkdownTokens& tokens, Range range,
                                                    MarkdownTokenKind::Tag tag, const QString& extensionID = {}) {
  for (const MarkdownToken& token : tokens) {
    if (token.kind.tag() != tag || token.kind.extensionID() != extensionID) continue;
    // Both ends are inclusive, so an empty selection at the token's very start or very end is held
    // by it too.
    if (token.range.location <= range.location && token.range.end() >= range.end()) return token;
  }
  return std::nullopt;
}

// Unwraps the found token (keeping the markers a bold-italic one keeps), else applies the marker.
void inlineFormatToggle(NativeTextViewCoordinator& coordinator, NativeTextView& view,
                        const std::optional<MarkdownToken>& token, const QString& marker,
                        const QString& keptFromBoldItalic) {
  if (!token) {
    inlineFormatApplyMarker(coordinator, view, marker);
    return;
  }
  const bool both = token->kind.tag() == MarkdownTokenKind::Tag::boldItalic;
  // Removing one style from a bold-italic token must leave the other: "***a***" becomes "*a*" when
  // bold is toggled and "**a**" when italic is. Other tokens lose their markers altogether.
  const QString kept = both ? keptFromBoldItalic : QString();
  inlineFormatUnwrap(coordinator, view, *token, kept, kept);
}

// Registers an undo action that selects `range`, performed as its own mirror.
void inlineFormatRegisterSelection(platform::UndoManager* manager, QObject* target, QPointer<NativeTextView> view,
                                   Range range) {
  manager->registerUndo(target, [manager = QPointer<platform::UndoManager>(manager), target, view, range] {
    // The action can outlive the view and the manager, which is why both are held as QPointer and
    // tested when it runs.
    if (!manager || !view) return;
    // The present selection is registered before it is replaced; afterwards it would already be
    // `range`, and the opposite step would have nothing to return to.
    inlineFormatRegisterSelection(manager, target, view, view->selectedRange());
    view->setSelectedRange(range);
  });
}

}  // namespace

// The word is grown from the caret in both directions, so a caret at either edge still finds it:
// in "foo bar", carets 0 to 3 all give 0 to 3. A caret with no word unit on either side gives
// none, as does one outside the text.
std::optional<Range> NativeTextViewCoordinator::wordAtCaret(QStringView text, qsizetype caret) {
  if (caret < 0 || caret > text.size()) return std::nullopt;
  qsizetype start = caret;
  while (start > 0 && inlineFormatIsWordUnit(text[start - 1].unicode())) --start;
  qsizetype end = caret;
  while (end < text.size() && inlineFormatIsWordUnit(text[end].unicode())) ++end;
  if (end == start) return std::nullopt;
  return Range::fromBounds(start, end);
}

void NativeTextViewCoordinator::toggleBold() {
  NativeTextView* view = textView();
  if (!view) return;
  inlineFormatToggle(*this, *view, boldToken(view->string(), view->selectedRange()), QStringLiteral("**"),
                     QStringLiteral("*"));
}

void NativeTextViewCoordinator::toggleItalic() {
  NativeTextView* view = textView();
  if (!view) return;
  inlineFormatToggle(*this, *view, italicToken(view->string(), view->selectedRange()), QStringLiteral("*"),
                     QStringLiteral("**"));
}

void NativeTextViewCoordinator::toggleStrikethrough() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  // Extension spans share one tag, so the identifier is what tells strikethrough from the others.
  inlineFormatToggle(
      *this, *view,
      inlineFormatFirstToken(parseDocument(text)->tokens, view->selectedRange(), MarkdownTokenKind::Tag::extensionSpan,
                             StrikethroughExtension::identifier()),
      QStringLiteral("~~"), {});
}

void NativeTextViewCoordinator::toggleInlineCode() {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  inlineFormatToggle(
      *this, *view,
      inlineFormatFirstToken(parseDocument(text)->tokens, view->selectedRange(), MarkdownTokenKind::Tag::inlineCode),
      QStringLiteral("`"), {});
}

void NativeTextViewCoordinator::toggleHighlight() {
  NativeTextView* view = textView();
  if (!view) return;
  const std::optional<MarkdownToken> token = highlightToken(view->string(), view->selectedRange());
  if (!token) {
    wrapHighlight(std::nullopt);
    return;
  }
  std::vector<MarkdownEdit> edits;
  // Deleting the marker ranges one by one leaves the highlighted text itself out of the edits.
  for (const Range& marker : token->markerRanges) edits.push_back(MarkdownEdit{marker, QString()});
  applyEdits(std::move(edits));
}

// Each selected line gets its own marker pair, so no highlight runs across a line break. The
// colour shows up in the closing marker alone; the opening one is the same for all colours.
void NativeTextViewCoordinator::wrapHighlight(std::optional<MarkdownHighlightColor> color) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString closing = HighlightExtension::closingMarker(color);
  const QString opening = QStringLiteral("==");
  const Range selection = view->selectedRange();
  if (selection.length == 0) {
    const QString before = view->string();
    applyEdits({MarkdownEdit{selection, opening + closing}});
    // Comparing the text tells whether the edit took effect; the caret may move between the
    // markers only if it did.
    if (view->string() != before) view->setSelectedRange(Range(selection.location + opening.size(), 0));
    return;
  }
  const QString text = view->string();
  const qsizetype selectionEnd = selection.end();
  std::vector<MarkdownEdit> edits;
  qsizetype position = selection.location;
  while (true) {
    // For "ab\n cd" selected from 0 to 6, the first pass puts markers at 0 and 2, then moves on to
    // 3. The second skips the space and puts them at 4 and 6. All positions refer to the text
    // before the change.
    const platform::textutil::LineBounds line = platform::textutil::lineStartEndContentsEnd(text, Range(position, 0));
    const qsizetype stop = std::min(selectionEnd, line.contentsEnd);
    qsizetype first = position;
    while (first < stop && platform::charset::isSpaceOrTab(text[first].unicode())) ++first;
    qsizetype last = stop;
    while (last > first && platform::charset::isSpaceOrTab(text[last - 1].unicode())) --last;
    // A line with nothing but spaces and tabs in the selected part gets no markers, as an empty
    // pair would be left there.
    if (first < last) {
      edits.push_back(MarkdownEdit{Range(first, 0), opening});
      edits.push_back(MarkdownEdit{Range(last, 0), closing});
    }
    // The first test ends the loop when the line gives no progress, as at the end of the text. The
    // second leaves the next line alone when the selection ends right after a line break.
    if (line.end <= position || line.end >= selectionEnd) break;
    position = line.end;
  }
  if (edits.empty()) return;
  const QString before = view->string();
  // Two edits mean one highlighted line. This and both positions must be read before the edits are
  // moved into applyEdits.
  const bool oneLine = edits.size() == 2;
  const qsizetype first = edits[0].range.location;
  const qsizetype second = edits[1].range.location;
  applyEdits(std::move(edits));
  // The text keeps its length, second - first, and shifts by the opening marker. After several
  // lines there is no single stretch to select, so no selection is set here.
  if (oneLine && view->string() != before) view->setSelectedRange(Range(first + opening.size(), second - first));
}

void NativeTextViewCoordinator::applyHighlightColor(std::optional<MarkdownHighlightColor> color) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const Range selection = view->selectedRange();
  const std::optional<MarkdownToken> token = highlightToken(text, selection);
  if (!token || token->markerRanges.empty()) {
    wrapHighlight(color);
    return;
  }
  const QString closing = HighlightExtension::closingMarker(color);
  const Range last = token->markerRanges.back();
  // The same colour again must not produce an edit, which would add an undo step that changes
  // nothing.
  if (QStringView(text).mid(last.location, last.length) == closing) return;
  // Replacing the last marker leaves the positions before it untouched, so a selection within the
  // content is still valid afterwards.
  const MarkdownEdit edit{last, closing};
  const Range content = token->contentRange;
  platform::UndoManager* manager = view->undoManager();
  // A selection that reaches into the markers could point into replaced text, so it is not
  // restored.
  if (!manager || selection.location < content.location || selection.end() > content.end()) {
    applyEdits({edit});
    return;
  }
  if (!highlightSelectionUndoTarget) highlightSelectionUndoTarget = std::make_shared<QObject>();
  QObject* target = highlightSelectionUndoTarget.get();
  manager->beginUndoGrouping();
  // The selection is registered on both sides of the edit because a group is undone in reverse
  // order. Undo thus restores the text before this action sets the selection, and redo likewise
  // finishes with the one registered after the edit. The group makes all three a single step.
  inlineFormatRegisterSelection(manager, target, view, selection);
  applyEdits({edit});
  view->setSelectedRange(selection);
  inlineFormatRegisterSelection(manager, target, view, selection);
  manager->endUndoGrouping();
}

}  // namespace nv
