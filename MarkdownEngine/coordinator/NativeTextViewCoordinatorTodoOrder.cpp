// SPDX-License-Identifier: GPL-3.0-or-later
// Done to-dos sink to the bottom of their lists: every list the range
// touches is reordered in one replacement of the text, with the selection
// carried along with the items.
#include <algorithm>

#include "MarkdownEngine/commands/DoneTodoOrder.h"
#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/coordinator/FormatReplacement.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

using platform::Range;

namespace {

struct TodoOrderList {
  std::vector<Range> items;
  std::vector<Range> reordered;
  // Needs at least one item, since front and back of an empty vector are undefined.
  Range span() const { return Range::fromBounds(items.front().location, items.back().end()); }
};

// newStart counts from the start of the whole text, not of the replacement, so an edge inside the
// item keeps its distance from the item's start.
struct TodoOrderMovedItem {
  qsizetype oldStart = 0;
  qsizetype oldLength = 0;
  qsizetype newStart = 0;
};

// The end never falls before the start: with a length of 10, the range 8 to 15 becomes 8 to 10,
// and 12 to 15 becomes the empty range at 10.
Range todoOrderClamped(Range range, qsizetype length) {
  const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
  return Range::fromBounds(start, std::clamp<qsizetype>(range.end(), start, length));
}

}  // namespace

void NativeTextViewCoordinator::moveDoneTodosToBottom(platform::Range range) {
  NativeTextView* view = textView();
  if (!view) return;
  const QString text = view->string();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  std::vector<Range> codeBlocks;
  const ChunkedTokenList& filed = parsed->codeBlockTokensWithIndices;
  for (qsizetype b = 0; b < filed.size(); ++b) codeBlocks.push_back(filed.rangeAt(b));

  std::vector<std::vector<Range>> collected;
  for (const LineMarker& line : lineMarkers(text, todoOrderClamped(range, text.size()))) {
    const qsizetype start = line.content.location;
    // A line that starts inside a code block is code even when it looks like a list item, so it
    // must not be moved.
    if (std::any_of(codeBlocks.begin(), codeBlocks.end(),
                    [start](const Range& code) { return code.location <= start && start < code.end(); }))
      continue;
    if (std::optional<std::vector<Range>> items = listItemRanges(line, text)) collected.push_back(std::move(*items));
  }
  // A list nested in another is moved with the item holding it; repeats go.
  std::vector<TodoOrderList> lists;
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const Range span = Range::fromBounds(collected[i].front().location, collected[i].back().end());
    bool dropped = false;
    for (std::size_t j = 0; j < collected.size() && !dropped; ++j) {
      if (i == j) continue;
      const Range other = Range::fromBounds(collected[j].front().location, collected[j].back().end());
      const bool contains = other.location <= span.location && span.end() <= other.end();
      // Of equal spans the first stays: with 0 to 20, 0 to 20 and 5 to 12, the second and third
      // are dropped.
      dropped = contains && (other != span || j < i);
    }
    if (!dropped) lists.push_back(TodoOrderList{collected[i], {}});
  }
  // The replacement is built front to back, and its span runs from the first list's start to the
  // last one's end, so the lists must be in text order.
  std::sort(lists.begin(), lists.end(), [](const TodoOrderList& a, const TodoOrderList& b) {
    return a.items.front().location < b.items.front().location;
  });
  std::vector<TodoOrderList> changed;
  for (TodoOrderList& list : lists) {
    if (std::optional<std::vector<Range>> order = reorderedDoneItems(list.items, text)) {
      list.reordered = std::move(*order);
      changed.push_back(std::move(list));
    }
  }
  if (changed.empty()) return;

  platform::TextStorage& storage = view->textStorage();
  const Range span = Range::fromBounds(changed.front().span().location, changed.back().span().end());
  platform::AttributedString replacement;
  std::vector<TodoOrderMovedItem> moved;
  qsizetype copiedTo = span.location;
  for (const TodoOrderList& list : changed) {
    const Range listSpan = list.span();
    // What lies between two changed lists is copied with its attributes, because the one
    // replacement covers it too.
    replacement.append(storage.substring(Range::fromBounds(copiedTo, listSpan.location)));
    // Without a final break, "- [x] a" above "- [ ] b" needs a break added to b as it moves up and
    // the break taken from a as it becomes last.
    const bool lacksFinalBreak = text[listSpan.end() - 1] != u'\n';
    const QString lineEnd = lineEndAt(text, listSpan.location);
    for (std::size_t k = 0; k < list.reordered.size(); ++k) {
      const Range item = list.reordered[k];
      platform::AttributedString copy = storage.substring(item);
      if (k + 1 == list.reordered.size()) {
        const qsizetype breakLength = lineBreakLengthEndingAt(copy.string(), copy.length());
        if (lacksFinalBreak && breakLength > 0)
          copy.replaceCharacters(Range(copy.length() - breakLength, breakLength), QString());
      } else if (!copy.string().endsWith(u'\n')) {
        const platform::AttributeDict attributes =
            copy.length() > 0 ? copy.attributesAt(copy.length() - 1) : view->typingAttributes();
        copy.append(platform::AttributedString(lineEnd, attributes));
      }
      // Noted before the item is appended, while the replacement's length is still the item's
      // offset in it.
      moved.push_back(TodoOrderMovedItem{item.location, item.length, span.location + replacement.length()});
      replacement.append(copy);
    }
    copiedTo = listSpan.end();
  }
  const qsizetype delta = replacement.length() - span.length;

  const Range selection = view->selectedRange();
  const auto carried = [&](qsizetype edge) {
    if (edge >= span.end()) return edge + delta;
    // Edges of a selection on a list's border stay there, so a wholly selected list stays wholly
    // selected; a bare caret follows its item instead.
    if (selection.length > 0) {
      for (const TodoOrderList& list : changed)
        if (edge == list.span().location || edge == list.span().end()) return edge;
    }
    for (const TodoOrderMovedItem& item : moved)
      if (item.oldStart <= edge && edge < item.oldStart + item.oldLength) return item.newStart + edge - item.oldStart;
    return edge;
  };
  const qsizetype start = carried(selection.location);
  const qsizetype end = carried(selection.end());

  const ProgrammaticEditScope scope(*this);
  if (!view->shouldChangeText(span, replacement.string())) return;
  storage.replaceCharacters(span, replacement);
  view->didChangeText();
  // Edges in items that change places can come out reversed; the length is then zero and a caret
  // is left at the start.
  view->setSelectedRange(Range(start, std::max<qsizetype>(0, end - start)));
}

}  // namespace nv
