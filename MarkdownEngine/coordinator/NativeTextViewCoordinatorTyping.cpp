// SPDX-License-Identifier: GPL-3.0-or-later
// The typing rules as the edit hook consults them, and the command hook:
// Shift-Tab outdents list lines, the completion popup's keys go to the host,
// Tab expands completions, and the keys move through tables drawn as pictures.
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

#include "MarkdownEngine/commands/CompletionMatch.h"
#include "MarkdownEngine/commands/ListTypingRules.h"
#include "MarkdownEngine/configuration/MarkdownListHandler.h"
#include "MarkdownEngine/coordinator/InlinePreviewKey.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/coordinator/TableCaretCommand.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/MediaTime.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Command;
using platform::Range;

namespace {

// The coordinator's side of the rules' own edits.
class CoordinatorRuleEdits final : public MarkdownListHandler::EditOwner {
 public:
  CoordinatorRuleEdits(NativeTextViewCoordinator& coordinator, const platform::TextView& view)
      : coordinator_(coordinator), view_(view) {}
  void beginOwnEdit() override {
    // Only one earlier value is kept, so each begin needs its end before the next begin on the
    // same object. Restoring that value, not plain false, keeps the flag set when the rule runs
    // inside another programmatic edit.
    wasProgrammatic_ = std::exchange(coordinator_.isProgrammaticEdit, true);
    // Alone, the rule's edit is the one edit its text change describes. After
    // earlier keys of a burst whose text change still waits, it joins their
    // batch, which is then converted whole: described as one edit, the keys
    // before it would be spliced into the stored text at the wrong place.
    if (!view_.hasDeferredTextChange()) coordinator_.pendingEditCount = 0;
  }
  void endOwnEdit() override { coordinator_.isProgrammaticEdit = wasProgrammatic_; }
  void rememberRemovedText(qsizetype location, const QString& text) override {
    // The coordinator's own clock is used when it has one, else the platform's. The record carries
    // a time 1.0 past now, so it has to be compared with the same clock.
    const double now = coordinator_.mediaClock ? coordinator_.mediaClock() : platform::mediaTime();
    coordinator_.inputMethodEcho = NativeTextViewCoordinator::InputMethodEcho{location, text, now + 1.0};
  }

 private:
  NativeTextViewCoordinator& coordinator_;
  const platform::TextView& view_;
  bool wasProgrammatic_ = false;
};

const ListStyle& typingListStyle(const platform::TextView& view) {
  // The result is a reference, so it must point at something that outlives the call: the view's
  // configuration here, the static fallback for other kinds of text view.
  if (const auto* native = dynamic_cast<const NativeTextView*>(&view)) return native->configuration().lists;
  // The configuration's defaults are made afresh on each call: keep one.
  static const ListStyle fallback = MarkdownEditorConfiguration::defaults().lists;
  return fallback;
}

// 1: the indentation; 2: the marker.
const QRegularExpression& outdentLinePattern() {
  // Whitespace must follow the marker: in "  12. milk" group 1 is the two spaces and group 2 is
  // "12.", while "-milk" does not match. The pattern is built once, on first use.
  static const QRegularExpression pattern(QStringLiteral("^([\\t ]*)((\\d+)\\.|[-•*+])\\s"));
  return pattern;
}

bool tokensOverlap(const TokenList& tokens, Range range) {
  return std::any_of(tokens.cbegin(), tokens.cend(), [range](const MarkdownToken& token) {
    // Ranges that merely touch do not overlap: a token from 3 to 7 and a range from 7 to 9 give
    // false.
    return token.range.location < range.end() && range.location < token.range.end();
  });
}

}  // namespace

// Both names for a step left or right fold into one table command. Backtab falls under other here,
// which is harmless to doCommand because it deals with backtab before asking.
TableCaretCommand tableCaretCommand(Command command) {
  switch (command) {
    case Command::insertTab:
      return TableCaretCommand::tab;
    case Command::moveUp:
      return TableCaretCommand::up;
    case Command::moveDown:
      return TableCaretCommand::down;
    case Command::moveLeft:
    case Command::moveBackward:
      return TableCaretCommand::left;
    case Command::moveRight:
    case Command::moveForward:
      return TableCaretCommand::right;
    default:
      return TableCaretCommand::other;
  }
}

// False means a rule has settled the input itself and the plain edit must not follow; true lets it
// go ahead. The rules run in a fixed order and the first to act ends the search, so at most one of
// them answers a keystroke.
bool NativeTextViewCoordinator::applyTypingRules(platform::TextView& view, const QString& text, Range range,
                                                 const std::optional<QString>& replacement,
                                                 const ParsedDocument* parsed) {
  CoordinatorRuleEdits edits(*this, view);
  // With no parse at hand the rules that need tokens are skipped, and only the undo-respecting
  // insertion is tried.
  if (!parsed)
    return !MarkdownListHandler::insertRespectingUndo(view, edits, text, range.location, range.length, replacement);
  if (MarkdownListHandler::insertTextBesideRenderedBlock(view, edits, range.location, range.length, replacement,
                                                         parsed->blockLatexTokens) ||
      MarkdownListHandler::insertTextBesideRenderedBlock(view, edits, range.location, range.length, replacement,
                                                         parsed->imageEmbedTokens) ||
      MarkdownListHandler::insertLineBreakInCell(view, edits, range.location, range.length, replacement,
                                                 parsed->tableTokens))
    return false;
  // Code tokens are in text order and never overlap: only the last one
  // starting at or before the caret can hold it.
  const qsizetype before = parsed->codeTokens.lastStartingAtOrBefore(range.location);
  // The end counts as inside: for code from 5 to 12, a caret at 12 is still in code and one at 13
  // is not. A negative index means no code starts before the caret.
  const bool insideCode = before >= 0 && range.location <= parsed->codeTokens.rangeAt(before).end();
  // This rule answers the other way round from those above: false is its sign that the input has
  // been dealt with.
  if (!MarkdownListHandler::handleTextInput(view, edits, typingListStyle(view), range.location, range.length,
                                            replacement, insideCode))
    return false;
  return !MarkdownListHandler::insertRespectingUndo(view, edits, text, range.location, range.length, replacement);
}

// True means the command is used up; false leaves it to the view. The order decides who wins a
// shared key: the completion offer first, then the open link or embed preview, then the tables.
bool NativeTextViewCoordinator::doCommand(platform::TextView* view, Command command) {
  if (configuration_.rawSourceMode || !view) return false;
  if (handleCompletionOfferCommand(view, command)) return true;
  // In a table Shift-Tab moves the caret; only when the table code declines is the line tried as a
  // list line.
  if (command == Command::insertBacktab)
    return moveCaretInTable(TableCaretCommand::backtab, view) || outdentListLine(view);
  if ((isWikiLinkActive.get && isWikiLinkActive()) || isImageEmbedActive) {
    std::optional<InlinePreviewKey> key;
    if (command == Command::moveUp) key = InlinePreviewKey::moveUp;
    if (command == Command::moveDown) key = InlinePreviewKey::moveDown;
    if (command == Command::insertNewline) key = InlinePreviewKey::confirm;
    if (command == Command::cancelOperation) key = InlinePreviewKey::cancel;
    // A command without a preview key, or one the host turns down, goes on to the table handling
    // below.
    if (key && onInlinePreviewKey && onInlinePreviewKey(*key)) return true;
  }
  const TableCaretCommand table = tableCaretCommand(command);
  if (table == TableCaretCommand::other) return deleteLineBreakTag(command, view);
  // Expansion comes before the table move, yet Tab still moves between cells, because
  // expandCompletion declines when the caret is in a cached table.
  if (table == TableCaretCommand::tab && expandCompletion(view)) return true;
  return moveCaretInTable(table, view);
}

bool NativeTextViewCoordinator::expandCompletion(platform::TextView* view) {
  // Expansion stands back while other input has a claim on the text: a composition, a rewrite run,
  // or an open link or embed.
  if (configuration_.completions.isEmpty() || !view || !view->isEditable() || view->hasMarkedText() ||
      isWritingToolsActive() || (isWikiLinkActive.get && isWikiLinkActive()) || isImageEmbedActive)
    return false;
  auto* native = dynamic_cast<NativeTextView*>(view);
  const Range selection = view->selectedRange();
  if (!native || selection.length != 0) return false;
  if (native->cachedTableToken(selection.location)) return false;
  const QString text = view->string();
  const std::optional<CompletionMatch> match = completionMatch(selection.location, text, configuration_.completions);
  if (!match) return false;
  // Parsing waits until a completion has matched, so an ordinary Tab does not pay for it here.
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  // Expanding a match that reaches into a wiki link or an image embed would rewrite part of that
  // token.
  if (tokensOverlap(parsed->wikiLinkTokens, match->range) || tokensOverlap(parsed->imageEmbedTokens, match->range))
    return false;
  // The breaks before and after keep the expansion from merging with the typing around it, so it
  // can be undone alone.
  view->breakUndoCoalescing();
  view->insertText(match->completion.insert, match->range);
  if (platform::UndoManager* undo = view->undoManager()) undo->setActionName(match->completion.label);
  view->breakUndoCoalescing();
  return true;
}

// Works on the line holding the selection's start. A list line that cannot move further out still
// returns true, so the key is used up; false is left for lines with neither a marker nor a leading
// tab.
bool NativeTextViewCoordinator::outdentListLine(platform::TextView* view) {
  const QString text = view->string();
  const qsizetype caret = view->selectedRange().location;
  const Range line = platform::textutil::lineRange(text, Range(std::min(caret, text.size()), 0));
  const QString lineText = text.mid(line.location, line.length);
  CoordinatorRuleEdits edits(*this, *view);
  qsizetype removed = 0;
  if (const QRegularExpressionMatch match = outdentLinePattern().match(lineText); match.hasMatch()) {
    const QString indentation = match.captured(1);
    // A bullet drawn as • has to be at level 2 or deeper to move out, the other markers at level
    // 1.
    const qsizetype minimum = match.captured(2).startsWith(u'•') ? 2 : 1;
    if (MarkdownListHandler::indentLevel(indentation) < minimum) return true;
    // The whole "or" is the condition: a leading tab or a single leading space loses one
    // character, two leading spaces lose both, so four spaces before a dash become two.
    removed = indentation.startsWith(u'\t') || !indentation.startsWith(QStringLiteral("  ")) ? 1 : 2;
    MarkdownListHandler::replace(*view, edits, line.location + match.capturedStart(1), removed, QString());
  } else if (lineText.startsWith(u'\t')) {
    removed = 1;
    MarkdownListHandler::replace(*view, edits, line.location, removed, QString());
  } else {
    return false;
  }
  view->setSelectedRange(Range(std::max<qsizetype>(0, caret - removed), 0));
  return true;
}

}  // namespace nv
