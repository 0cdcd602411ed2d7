// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace over the text the reader sees: matches ignore case and
// diacritics and run across hidden markup; they are kept as source ranges,
// drawn as rendering attributes (no storage edit, no undo), and replaced
// only in their visible pieces.
#include <QCoreApplication>
#include <algorithm>

#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextFolding.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::Range;

namespace {

// Whether the view shows on screen (a hidden or never shown view is in no window).
bool findViewIsInWindow(const NativeTextView& view) { return view.isVisible() && view.window(); }

// Updates the view and what it holds, except scroll views and their content.
void redisplayFindHighlights(NativeTextView& view) {
  view.setNeedsDisplay();
  for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!qobject_cast<platform::ScrollView*>(child)) child->update();
  }
}

// Whether every match of `needle` starts where `shorter` matched: it
// extends `shorter`, holds no line break, and `shorter` never overlaps
// itself (no proper prefix is also a suffix), so the search that found
// `shorter`'s matches one after another found every place it occurs.
bool findNeedleNarrows(const QString& shorter, const QString& needle) {
  // The empty check also protects border.back() below, which needs at least one element.
  if (shorter.isEmpty() || needle.size() <= shorter.size() || !needle.startsWith(shorter)) return false;
  // The narrowed search in findMatches looks no further than the end of the candidate's line, so a
  // needle that crosses a line break could be missed.
  if (needle.contains(u'\n') || needle.contains(u'\r')) return false;
  // The longest proper prefix that is also a suffix, as the prefix function finds it.
  std::vector<qsizetype> border(std::size_t(shorter.size()), 0);
  // For "aba" the last border is 1, so it is refused: in "ababac" the search finds "aba" at 0 and
  // continues after it, yet "abac" starts at 2. For "abc" the border is 0 and narrowing is
  // allowed.
  for (qsizetype i = 1; i < shorter.size(); ++i) {
    qsizetype k = border[std::size_t(i - 1)];
    while (k > 0 && shorter[i] != shorter[k]) k = border[std::size_t(k - 1)];
    if (shorter[i] == shorter[k]) ++k;
    border[std::size_t(i)] = k;
  }
  return border.back() == 0;
}

// Adding count before the second remainder brings negative indices into range: with 5 matches, -1
// becomes 4 and 7 becomes 2. A count of 0 must not reach the division.
int wrappedFindIndex(int index, int count) { return count == 0 ? 0 : (index % count + count) % count; }

// "allRanges": a list of [location, length] pairs.
std::optional<QList<Range>> findRangesFromUserInfo(const QVariant& value) {
  // One malformed pair rejects the whole list instead of being skipped, since dropping it would
  // shift the positions that currentIndex refers to. Whether the ranges fit the text is checked
  // later, in showFindHighlights.
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  QList<Range> ranges;
  for (const QVariant& item : value.toList()) {
    const QVariantList pair = item.toList();
    if (item.typeId() != QMetaType::QVariantList || pair.size() != 2) return std::nullopt;
    bool locationOk = false;
    bool lengthOk = false;
    const qsizetype location = pair[0].toLongLong(&locationOk);
    const qsizetype length = pair[1].toLongLong(&lengthOk);
    if (!locationOk || !lengthOk || location < 0 || length < 0) return std::nullopt;
    ranges.append(Range(location, length));
  }
  return ranges;
}

// Numbers are not converted to text, and a missing key gives nothing. An empty string is passed on
// as a value.
std::optional<QString> findStringFromUserInfo(const QVariantMap& info, const QString& key) {
  const QVariant value = info.value(key);
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

// Absent: `fallback`; present but not an integer: nothing.
std::optional<int> findIntFromUserInfo(const QVariantMap& info, const QString& key, std::optional<int> fallback) {
  if (!info.contains(key)) return fallback;
  const QVariant value = info.value(key);
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return value.toInt();
    default:
      return std::nullopt;
  }
}

// Takes the find highlights off the view.
void removeFindHighlights(NativeTextView* view, bool& hasFindHighlights) {
  // The flag spares a pass over the layout when nothing was drawn. The removal covers the whole
  // document, so the old match ranges need not be known. With no view the flag stays as it is,
  // which is why clearFindMatches resets it itself.
  if (!hasFindHighlights || !view) return;
  platform::LayoutManager& layout = view->layoutManager();
  layout.removeRenderingAttribute(platform::AttrKey::backgroundColor, layout.documentRange());
  hasFindHighlights = false;
  view->setNeedsDisplay();
}

void postFindResults(const MarkdownEditorBus& bus, int count) {
  if (!bus.findResults) return;
  platform::NotificationCenter::defaultCenter().post(*bus.findResults, nullptr, {{QStringLiteral("count"), count}});
}

}  // namespace

// Returns the visible text of `source`, built again only when the source differs. Callers may
// compare the returned pointer: the same object means the same text, which findMatches relies on
// to reuse earlier hits.
std::shared_ptr<const NativeTextViewCoordinator::FindText> NativeTextViewCoordinator::findText(const QString& source) {
  if (findTextCache && findTextCache->source.size() == source.size() &&
      QStringView(findTextCache->source) == QStringView(source))
    return findTextCache->text;
  // The parse must be of this text, not an older cached one of equal length.
  ++parseGeneration;
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(source);
  auto made = std::make_shared<const FindText>(FindText::make(source, hiddenMarkupRanges(parsed->tokens)));
  findTextCache = FindTextCache{source, made};
  // The kept hits are positions in the previous visible text and mean nothing in the new one.
  lastFindHits.reset();
  return made;
}

// Folds the query, searches the visible text and maps the hits back to source ranges in text
// order. It updates the hits kept for narrowing but not lastFindMatches or lastFindQuery, which
// are left to the callers.
QList<Range> NativeTextViewCoordinator::findMatches(const QString& query) {
  NativeTextView* view = textView_;
  if (!view || query.isEmpty()) return {};
  const std::shared_ptr<const FindText> found = findText(view->string());
  using platform::textutil::Folding;
  const QString needle = platform::textutil::folded(query, Folding::caseAndDiacritics);
  if (needle.isEmpty()) return {};
  // Folded as it is searched: a query typed letter by letter never folds a
  // copy of the whole note, and once it has a few letters only the places
  // the shorter query matched are looked at again.
  std::vector<Range> hits;
  const std::optional<FindHits>& previous = lastFindHits;
  // Earlier hits can be reused only if they come from this very text object and the new needle
  // extends the old one, as when "hea" grows to "head".
  if (previous && previous->text == found && findNeedleNarrows(previous->needle, needle)) {
    const QStringView text(found->text);
    qsizetype takenUpTo = 0;
    for (const Range candidate : previous->hits) {
      // Skipping candidates inside an accepted hit gives the same non-overlapping result as a full
      // search. For "aa" in "aaaa" the old hits of "a" are 0, 1, 2 and 3: 0 is taken up to 2, 1 is
      // skipped, 2 is taken and 3 is skipped.
      if (candidate.location < takenUpTo) continue;
      const qsizetype feed = text.indexOf(u'\n', candidate.location);
      const qsizetype lineEnd = feed < 0 ? text.size() : feed + 1;
      platform::textutil::findEachFolded(text.sliced(candidate.location, lineEnd - candidate.location), needle,
                                         Folding::caseAndDiacritics, [&](Range hit) {
                                           // Just a hit right at the candidate counts; one further
                                           // along belongs to a later candidate. Returning false
                                           // ends the search after its first hit.
                                           if (hit.location == 0) {
                                             hits.push_back(hit.shifted(candidate.location));
                                             takenUpTo = hits.back().length > 0 ? hits.back().end() : takenUpTo;
                                           }
                                           return false;
                                         });
    }
  } else {
    platform::textutil::findEachFolded(found->text, needle, Folding::caseAndDiacritics, [&](Range hit) {
      hits.push_back(hit);
      return true;
    });
  }
  // The end is the source position of the last matched unit plus one, not that of the unit after
  // it, which would take in hidden markup behind the match. With the asterisks hidden in "**ab**
  // c", the hit "ab" becomes 2 to 4; using the following space would give 2 to 6. Markup inside a
  // match stays within its range.
  QList<Range> matches;
  for (const Range hit : hits) {
    if (hit.length > 0)
      matches.append(Range::fromBounds(found->sourcePosition(hit.location), found->sourcePosition(hit.end() - 1) + 1));
  }
  // Stored last because the hits are moved away here.
  lastFindHits = FindHits{found, needle, std::move(hits)};
  return matches;
}

// Finds, remembers the result for refreshFind and finishFind, and shows it. The outcome is the
// number of matches and the index of the current one.
NativeTextViewCoordinator::FindOutcome NativeTextViewCoordinator::performFind(const QString& query,
                                                                              std::optional<int> current) {
  NativeTextView* view = textView_;
  if (!view) return {0, 0};
  const QList<Range> matches = findMatches(query);
  const int count = int(matches.size());
  int index = 0;
  if (current) {
    // A given index wraps round, so stepping past the last match returns to the first.
    index = wrappedFindIndex(*current, count);
  } else {
    const qsizetype caret = view->selectedRange().location;
    // Without an index the first match at or after the caret is chosen. With matches at 3, 12 and
    // 20, a caret at 10 picks index 1, and a caret at 25 goes back to index 0.
    const auto at = std::find_if(matches.begin(), matches.end(), [caret](Range m) { return m.location >= caret; });
    index = at == matches.end() ? 0 : int(at - matches.begin());
  }
  lastFindMatches = matches;
  // An empty query is kept as none, so refreshFind has nothing to repeat.
  lastFindQuery = query.isEmpty() ? std::nullopt : std::optional<QString>(query);
  lastFindIndex = index;
  showFindHighlights(matches, index, true);
  return {count, index};
}

// Lines count from 0. A line beyond the end of the text stops at the last one.
NativeTextViewCoordinator::FindOutcome NativeTextViewCoordinator::performFindFromLine(const QString& query, int line) {
  NativeTextView* view = textView_;
  if (!view) return {0, 0};
  const QString text = view->string();
  qsizetype lineStart = 0;
  for (int n = 0; n < line; ++n) {
    const qsizetype next = platform::textutil::lineRange(text, Range(lineStart, 0)).end();
    // The last line has no line after it.
    const bool endsWithBreak = !text.isEmpty() && platform::textutil::isLineTerminator(text.back().unicode());
    // A final line break opens one more, empty line. In "a\n" the next start 2 is below 3 and is
    // accepted; in "a\nb" the next start after the second line is 3, which is not below 3, so the
    // walk stays on "b". The first test stops a walk that no longer advances.
    if (next <= lineStart || next >= text.size() + (endsWithBreak ? 1 : 0)) break;
    lineStart = next;
  }
  const QList<Range> matches = findMatches(query);
  // Comparing the end lets a match that begins on an earlier line but reaches into this one count.
  // If none follows, the first match of the text is used.
  const auto at = std::find_if(matches.begin(), matches.end(), [lineStart](Range m) { return m.end() > lineStart; });
  const FindOutcome outcome = performFind(query, at == matches.end() ? 0 : int(at - matches.begin()));
  // The match opened from a line is selected as well: the caret stays with
  // it, so a later reveal of the selection keeps it in view.
  const auto& [count, index] = outcome;
  // The count test must come first, as an empty result still carries index 0.
  if (count > 0 && lastFindMatches[index].end() <= view->textStorage().length()) {
    view->setSelectedRange(lastFindMatches[index]);
  }
  return outcome;
}

// Redraws the highlights and, with `scroll`, also opens folds and brings the current match into
// view. Ranges may come straight from a notification, so each is checked against the text length
// before use.
void NativeTextViewCoordinator::showFindHighlights(const QList<Range>& matches, int current, bool scroll) {
  NativeTextView* view = textView_;
  if (!view) return;
  const qsizetype length = view->textStorage().length();
  // An index or range that does not fit turns off just the unfolding and scrolling; the matches
  // that do fit are still drawn.
  const bool target = scroll && current >= 0 && current < matches.size() && matches[current].end() <= length;
  if (target && !view->headingFolds.sections.empty()) {
    const Range match = matches[current];
    // Keeps the folds the match lies outside of, which opens those hiding it. They are applied
    // again only if the number changed.
    const HeadingFoldList kept = HeadingFolds::foldsOutside(match.location, match.length, view->headingFolds.sections);
    if (kept.size() != view->headingFolds.sections.size()) view->applyHeadingFolds(kept);
  }
  removeFindHighlights(view, hasFindHighlights);
  platform::LayoutManager& layout = view->layoutManager();
  const QVariant currentColor = QVariant::fromValue(configuration_.theme.findCurrentMatchHighlight);
  const QVariant otherColor = QVariant::fromValue(
      configuration_.theme.findMatchHighlight.withAlphaComponent(configuration_.markers.findMatchHighlightAlpha));
  for (int i = 0; i < matches.size(); ++i) {
    if (matches[i].end() > length) continue;
    layout.addRenderingAttribute(platform::AttrKey::backgroundColor, i == current ? currentColor : otherColor,
                                 matches[i]);
  }
  hasFindHighlights = true;
  redisplayFindHighlights(*view);
  if (!target) return;

  // Scrolls the current match's paragraph into view: a fully visible one
  // stays, another lands a fifth of the visible height below the top inset.
  const Range match = matches[current];
  platform::ScrollView* scrollView = view->enclosingScrollView();
  ViewportLayout& viewport = view->viewportLayout();
  viewport.invalidateLayout(match.location);
  const std::optional<qreal> top = viewport.estimatedTop(match.location);
  const std::optional<qreal> clipTop = top ? viewport.clipY(*top) : std::nullopt;
  // With no scroll view or no position for the paragraph, the view's own scrolling has to do.
  if (!scrollView || !clipTop) {
    view->scrollRangeToVisible(match);
    return;
  }
  // The paragraph is laid out first so that the height read below is that of real layout.
  layout.ensureLayout(Range(match.location, 0));
  const qreal fragmentTop = *clipTop;
  const qreal fragmentBottom = fragmentTop + layout.paragraphFrame(match.location).height();
  const QRectF bounds = scrollView->clipBounds();
  const qreal inset = scrollView->contentInsets().top;
  // The area under the top inset does not count as visible. A paragraph taller than the rest never
  // passes this test and is scrolled to each time.
  if (fragmentTop >= bounds.top() + inset && fragmentBottom <= bounds.bottom()) return;
  // With the paragraph at 1000, an inset of 50 and a height of 600, the target is 1000 - 50 - 120
  // = 830. The inset then ends at 880, and the paragraph starts 120 below it.
  const qreal targetY = fragmentTop - inset - 0.2 * bounds.height();
  auto* clamped = qobject_cast<ClampedScrollView*>(scrollView);
  // A restore still waiting in the scroll view would later pull it away from the match.
  if (clamped) clamped->cancelScrollRestore();
  view->applyOverscroll(scrollView);
  scrollView->scrollToPoint(QPointF(bounds.x(), targetY));
  scrollView->reflectScrolledClipView();
  if (clamped) clamped->clampScrollOffset();
  view->refreshViewportLayout();
}

// Repeats the last query on the current text without moving the view or opening folds, so it does
// not disturb the reader.
void NativeTextViewCoordinator::refreshFind() {
  if (!lastFindQuery) return;
  const QList<Range> matches = findMatches(*lastFindQuery);
  const int count = int(matches.size());
  // The index is held at the end, not wrapped: index 4 of 5 becomes 2 when three matches remain.
  const int index = count == 0 ? 0 : std::min(lastFindIndex, count - 1);
  lastFindMatches = matches;
  lastFindIndex = index;
  showFindHighlights(matches, index, false);
  if (onFindResultsChange) onFindResultsChange(count, index);
}

// Replaces one match, then searches again, since the ranges have moved. The index is clamped, not
// wrapped as in performFind.
NativeTextViewCoordinator::FindOutcome NativeTextViewCoordinator::replaceMatch(const QString& query,
                                                                               const QString& replacement, int index) {
  NativeTextView* view = textView_;
  const QList<Range> matches = replaceableMatches(view, query);
  const int count = int(matches.size());
  // This also covers a missing view, for which replaceableMatches returns nothing, so `view` can
  // be used below.
  if (count == 0) return {0, 0};
  const int clamped = std::clamp(index, 0, count - 1);
  if (matches[clamped].end() > view->textStorage().length()) return {count, clamped};
  if (!applyReplacements({matches[clamped]}, replacement,
                         QCoreApplication::translate("FindReplace", "Replace", "Undo action name")))
    return {count, clamped};
  const QList<Range> again = findMatches(query);
  const int newCount = int(again.size());
  lastFindMatches = again;
  // The same index now names the following match, provided the replacement does not contain the
  // query. After index 1 of 5 is replaced, 1 is the former 2; after the last, 4, it drops to 3.
  lastFindIndex = newCount == 0 ? 0 : std::min(newCount - 1, clamped);
  showFindHighlights(again, lastFindIndex, true);
  return {newCount, lastFindIndex};
}

// The outcome differs from the other methods: first the number replaced, then the number of
// matches in the text afterwards. A refused edit therefore gives 0 and the unchanged count.
NativeTextViewCoordinator::FindOutcome NativeTextViewCoordinator::replaceAllMatches(const QString& query,
                                                                                    const QString& replacement) {
  NativeTextView* view = textView_;
  const QList<Range> matches = replaceableMatches(view, query);
  const int count = int(matches.size());
  if (count == 0) return {0, 0};
  if (!applyReplacements(matches, replacement,
                         QCoreApplication::translate("FindReplace", "Replace All", "Undo action name")))
    return {0, count};
  // Matches can remain: replacing "a" with "aa" in "a a" gives "aa aa", so the outcome is 2 and 4.
  const QList<Range> again = findMatches(query);
  lastFindMatches = again;
  lastFindIndex = 0;
  showFindHighlights(again, 0, true);
  return {count, int(again.size())};
}

// Makes all replacements as one announced edit, and returns false if nothing was left to edit or
// the view refused it.
bool NativeTextViewCoordinator::applyReplacements(const QList<Range>& ranges, const QString& replacement,
                                                  const QString& actionName) {
  NativeTextView* view = textView_;
  if (!view) return false;
  const QString source = view->string();
  const std::shared_ptr<const FindText> found = findText(source);
  QList<Range> editRanges;
  QStringList strings;
  for (const Range& range : ranges) {
    // Pieces beyond the text are no longer what was found.
    if (range.end() > source.size()) continue;
    // Hidden markup between the pieces is left alone. With the asterisks hidden in "a**b**", a
    // match on "ab" has the pieces "a" and "b": the first receives the whole replacement and the
    // second is emptied.
    const QList<Range> pieces = FindText::segmentsIntersecting(range, found->sourceStarts, found->lengths);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      editRanges.append(pieces[i]);
      strings.append(i == 0 ? replacement : QString());
    }
  }
  if (editRanges.isEmpty()) return false;
  // Together with the call after the edit, this keeps the replacement from merging with typing
  // before or after it in the undo history.
  view->breakUndoCoalescing();
  // With the flag up, the coordinator's shouldChangeText records the edit but skips the typing
  // rules. It must stay up through didChangeText and come down on each way out, or later typing
  // would pass as programmatic.
  isProgrammaticEdit = true;
  if (!view->shouldChangeText(editRanges, strings)) {
    isProgrammaticEdit = false;
    return false;
  }
  platform::TextStorage& storage = view->textStorage();
  storage.beginEditing();
  // From back to front, so the ranges still to come stay valid: replacing 10 to 13 first leaves 2
  // to 5 where it was. This relies on the ranges being in text order.
  for (qsizetype i = editRanges.size() - 1; i >= 0; --i) storage.replaceCharacters(editRanges[i], strings[i]);
  storage.endEditing();
  view->didChangeText();
  if (platform::UndoManager* undo = view->undoManager()) undo->setActionName(actionName);
  view->breakUndoCoalescing();
  isProgrammaticEdit = false;
  return true;
}

// Ends the search. The matches are copied before they are cleared because `selectingMatch` is an
// index into them.
void NativeTextViewCoordinator::finishFind(std::optional<int> selectingMatch, bool focusEditor) {
  const QList<Range> previous = lastFindMatches;
  lastFindMatches.clear();
  lastFindHits.reset();
  lastFindQuery.reset();
  // A refresh still waiting belongs to the search that has just ended.
  platform::Scheduler::instance().cancel(this, findRefreshKey());
  NativeTextView* view = textView_;
  if (!view) return;
  removeFindHighlights(view, hasFindHighlights);
  view->refreshViewportLayout();
  // The text may have changed since the search, so the range is checked before it is selected.
  if (selectingMatch && *selectingMatch >= 0 && *selectingMatch < previous.size() &&
      previous[*selectingMatch].end() <= view->textStorage().length())
    view->setSelectedRange(previous[*selectingMatch]);
  if (focusEditor) view->setFocus(Qt::OtherFocusReason);
}

// Unlike finishFind, this keeps lastFindQuery, so refreshFind can find and draw the matches again.
void NativeTextViewCoordinator::clearFindMatches() {
  lastFindMatches.clear();
  lastFindHits.reset();
  if (!textView_) hasFindHighlights = false;
  removeFindHighlights(textView_, hasFindHighlights);
}

// A view that cannot be edited, or an empty query, yields nothing and leaves lastFindMatches as it
// was.
QList<Range> NativeTextViewCoordinator::replaceableMatches(NativeTextView* view, const QString& query) {
  if (!view || !view->isEditable() || query.isEmpty()) return {};
  QList<Range> matches = findMatches(query);
  if (matches.isEmpty()) lastFindMatches.clear();
  return matches;
}

void NativeTextViewCoordinator::handleFindQuery(const platform::Notification& notification) {
  NativeTextView* view = textView_;
  if (!view || !findViewIsInWindow(*view)) return;
  const std::optional<QString> query = findStringFromUserInfo(notification.userInfo, QStringLiteral("query"));
  // A missing index means 0, so a search started this way does not begin from the caret.
  const std::optional<int> index = findIntFromUserInfo(notification.userInfo, QStringLiteral("currentIndex"), 0);
  if (!query || !index) return;
  const FindOutcome outcome = performFind(*query, *index);
  postFindResults(configuration_.services.bus, outcome.first);
}

// Draws the ranges the sender supplies without searching, and leaves the remembered query and
// matches as they are. Here currentIndex is required.
void NativeTextViewCoordinator::handleFindScrollToRange(const platform::Notification& notification) {
  const std::optional<int> index =
      findIntFromUserInfo(notification.userInfo, QStringLiteral("currentIndex"), std::nullopt);
  const std::optional<QList<Range>> ranges = findRangesFromUserInfo(notification.userInfo.value("allRanges"));
  if (!index || !ranges) return;
  showFindHighlights(*ranges, *index, true);
}

void NativeTextViewCoordinator::handleReplaceCurrent(const platform::Notification& notification) {
  const std::optional<QString> query = findStringFromUserInfo(notification.userInfo, QStringLiteral("query"));
  const std::optional<QString> replacement =
      findStringFromUserInfo(notification.userInfo, QStringLiteral("replacement"));
  const std::optional<int> index = findIntFromUserInfo(notification.userInfo, QStringLiteral("currentIndex"), 0);
  if (!query || !replacement || !index) return;
  // The count posted is the one after the replacement, or the unchanged one if the edit was
  // refused.
  const FindOutcome outcome = replaceMatch(*query, *replacement, *index);
  postFindResults(configuration_.services.bus, outcome.first);
}

void NativeTextViewCoordinator::handleReplaceAll(const platform::Notification& notification) {
  const std::optional<QString> query = findStringFromUserInfo(notification.userInfo, QStringLiteral("query"));
  const std::optional<QString> replacement =
      findStringFromUserInfo(notification.userInfo, QStringLiteral("replacement"));
  if (!query || !replacement) return;
  const FindOutcome outcome = replaceAllMatches(*query, *replacement);
  // The second value is the number of matches left, which is what listeners get as the count; the
  // first is how many were replaced.
  postFindResults(configuration_.services.bus, outcome.second);
}

}  // namespace nv
