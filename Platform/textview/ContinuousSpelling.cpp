// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/textview/ContinuousSpelling.h"

#include <QEvent>

#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"
#include "Platform/spelling/SpellChecker.h"
#include "Platform/spelling/SpellingEngine.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextView.h"

namespace nv::platform {

namespace {

// How far a slice boundary or a changed word is looked for around a position.
constexpr qsizetype boundaryReach = 256;
// The pause after drawing before the shown text is checked.
constexpr double visibleCheckDelay = 0.25;

// Scheduling, cancelling and the idle test must share this key to mean the same delayed check.
QString visibleCheckKey() { return QStringLiteral("spelling.visible"); }

// Replacing 10 to 15 by 2 units moves 20 to 17, while 12 becomes 10 as a start and 12 as an end.
// The first test wins for an insertion exactly at `location`, which stays put: text inserted at a
// range's start joins the range, text inserted at its end does not.
qsizetype mapLocation(qsizetype location, Range old, qsizetype newLength, bool isEnd) {
  if (location <= old.location) return location;
  if (location >= old.end()) return location + newLength - old.length;
  return isEnd ? old.location + newLength : old.location;
}

// `range` after `old` was replaced by `newLength` units; an end inside the
// replaced text goes to the edit's end, a start to its start.
Range mapThrough(Range range, Range old, qsizetype newLength) {
  const qsizetype start = mapLocation(range.location, old, newLength, false);
  const qsizetype end = mapLocation(range.end(), old, newLength, true);
  return Range::fromBounds(start, std::max(start, end));
}

// Ranges that merely meet count too: 0 to 5 touches 5 to 8. An edit right at the edge of a word
// can change that word.
bool touches(Range a, Range b) { return a.location <= b.end() && b.location <= a.end(); }

// The words an edit changed: `range` (the new text) with the non-space runs
// it joins on either side, within reach. Text beyond a space the edit starts
// or ends with is left out.
Range tokenAround(QStringView text, Range range) {
  auto space = [&](qsizetype i) { return textutil::isWhitespaceOrNewline(text[i].unicode()); };
  qsizetype start = std::min(range.location, text.size());
  qsizetype end = std::min(range.end(), text.size());
  const bool empty = start == end;
  // After a deletion the range is empty and grows both ways: removing the space of "ab cd" leaves
  // position 2 in "abcd", which becomes 0 to 4.
  if (empty || !space(start)) {
    const qsizetype lowest = std::max<qsizetype>(0, start - boundaryReach);
    while (start > lowest && !space(start - 1)) --start;
  }
  if (empty || !space(end - 1)) {
    const qsizetype highest = std::min(text.size(), end + boundaryReach);
    while (end < highest && !space(end)) ++end;
  }
  return Range::fromBounds(start, end);
}

// A slice boundary near `location` inside `paragraph`: after a space when one is near.
qsizetype sliceBoundary(QStringView text, Range paragraph, qsizetype location) {
  if (location >= paragraph.end()) return paragraph.end();
  if (location <= paragraph.location) return paragraph.location;
  // Starting one past the paragraph's start keeps `i - 1` inside the paragraph and keeps the
  // result from falling back to its start.
  const qsizetype lowest = std::max(paragraph.location + 1, location - boundaryReach);
  for (qsizetype i = location; i >= lowest; --i) {
    if (textutil::isWhitespaceOrNewline(text[i - 1].unicode())) return i;
  }
  // With no space in reach the cut falls at `location` itself, so the result still depends on
  // nothing but the text and the position asked for.
  return location;
}

// Cutting 4 to 6 out of 0 to 10 leaves 0 to 4 and 6 to 10, hence the room for one more range. The
// order is kept, which the binary searches over `checked_` rely on.
void subtract(std::vector<Range>& ranges, Range cut) {
  std::vector<Range> kept;
  kept.reserve(ranges.size() + 1);
  for (const Range range : ranges) {
    if (range.end() <= cut.location || range.location >= cut.end()) {
      kept.push_back(range);
      continue;
    }
    if (range.location < cut.location) kept.push_back(Range::fromBounds(range.location, cut.location));
    if (range.end() > cut.end()) kept.push_back(Range::fromBounds(cut.end(), range.end()));
  }
  ranges = std::move(kept);
}

}  // namespace

ContinuousSpelling::ContinuousSpelling(TextView& view)
    : view_(view),
      queue_(
          std::make_unique<workqueue::SerialQueue>(QStringLiteral("spelling"), workqueue::QualityOfService::utility)) {
  // Paint events of the view arrive in eventFilter, which starts the delayed check of the shown
  // text.
  view_.installEventFilter(this);
  connect(&view_, &TextView::selectionDidChange, this, &ContinuousSpelling::selectionChanged);
  connectChecker();
}

ContinuousSpelling::~ContinuousSpelling() { view_.removeEventFilter(this); }

SpellChecker& ContinuousSpelling::checker() const { return ownChecker_ ? *ownChecker_ : SpellChecker::shared(); }

void ContinuousSpelling::setChecker(SpellChecker* checker) {
  ownChecker_ = checker;
  connectChecker();
  // Marks and pending results came from the former checker, so checking starts over with the new
  // one.
  restart();
}

void ContinuousSpelling::connectChecker() {
  // The old connections go first; otherwise a replaced checker would still call in here, and a
  // repeated call would connect the same one twice.
  for (const auto& connection : std::as_const(checkerConnections_)) disconnect(connection);
  checkerConnections_.clear();
  // The shared checker is made on first use, when checking is switched on.
  if (!ownChecker_ && !enabled_) return;
  SpellChecker& current = checker();
  checkerConnections_.append(connect(&current, &SpellChecker::wordAccepted, this, &ContinuousSpelling::forgetWord));
  checkerConnections_.append(connect(&current, &SpellChecker::languageChanged, this, &ContinuousSpelling::restart));
}

void ContinuousSpelling::setEnabled(bool on) {
  if (on == enabled_) return;
  // The flag must be set before connectChecker runs, which returns early for the shared checker
  // while checking is off.
  enabled_ = on;
  if (on && checkerConnections_.isEmpty()) connectChecker();
  restart();
}

void ContinuousSpelling::restart() {
  // Checks already posted carry the old epoch, so apply drops their results. That is why the
  // recorded edits can be cleared here, while `inFlight_` must stay: those checks still report
  // back and count it down.
  ++epoch_;
  edits_.clear();
  dirty_.clear();
  checked_.clear();
  held_ = Range::notFound();
  view_.layoutManager().removeRenderingAttribute(AttrKey::spellingState, Range(0, view_.textStorage().length()));
  Scheduler::instance().cancel(this, visibleCheckKey());
  if (enabled_) scheduleVisibleCheck();
}

void ContinuousSpelling::textEdited(Range old, qsizetype newLength) {
  // Raised before the edit is recorded, so the edit's generation is higher than that of any check
  // posted earlier, and apply can tell which edits a result has missed.
  ++generation_;
  // Edits are needed just to bring results still under way up to date. They are recorded before
  // the enabled test, whatever the setting.
  if (inFlight_ > 0) edits_.push_back({generation_, old, newLength});
  if (!enabled_) return;
  const Range edited(old.location, newLength);
  const QString& text = view_.textStorage().string();
  // A changed word loses its mark at once; the check brings it back when still wrong.
  const Range token = tokenAround(text, edited);
  LayoutManager& layout = view_.layoutManager();
  if (!layout.renderingAttributes().entries(AttrKey::spellingState, token).empty())
    layout.removeRenderingAttribute(AttrKey::spellingState, token);

  for (Range& range : checked_) range = mapThrough(range, old, newLength);
  // Mapping alone would leave the new text counted as checked. The cut reaches one unit further on
  // each side, so it is not empty after a deletion either: deleting at 10 cuts 9 to 11.
  subtract(checked_, Range::fromBounds(std::max<qsizetype>(0, edited.location - 1), edited.end() + 1));
  // Waiting ranges were recorded in the coordinates of the text before this edit, so they move
  // along before the new one joins them.
  for (Range& range : dirty_) range = mapThrough(range, old, newLength);
  dirty_.push_back(token);
  // The held word follows edits; a caret moved off it lets it be marked.
  if (!held_.isNotFound()) held_ = mapThrough(held_, old, newLength);
  // Only an edit made during a key press counts as typing; apply then spares the word at the
  // caret.
  typing_ = view_.currentEvent().type == EventInfo::Type::keyDown;
  typedEnd_ = edited.end();
  scheduleFlush();
}

void ContinuousSpelling::selectionChanged() {
  const Range selection = view_.selectedRange();
  // Typing lasts while the caret stands right after the last edit; a selection or any other
  // position ends it.
  if (selection.length != 0 || selection.location != typedEnd_) typing_ = false;
  if (held_.isNotFound()) return;
  // Both ends of the word count as being on it, so a caret just after the last letter keeps the
  // word held.
  if (selection.length == 0 && selection.location >= held_.location && selection.location <= held_.end()) return;
  // The caret left the word being typed: check it again, now to be marked.
  dirty_.push_back(held_);
  held_ = Range::notFound();
  scheduleFlush();
}

void ContinuousSpelling::scheduleFlush() {
  // Edits made before the flush runs share that one flush, their ranges gathering in `dirty_`.
  if (flushScheduled_) return;
  flushScheduled_ = true;
  QPointer<ContinuousSpelling> self(this);
  Scheduler::instance().performNextTurn(RunMode::common, [self] {
    if (self) self->flush();
  });
}

void ContinuousSpelling::flush() {
  // Cleared before the early return below; otherwise a flush while checking is off would block
  // later ones.
  flushScheduled_ = false;
  std::vector<Range> dirty;
  dirty.swap(dirty_);
  if (!enabled_ || !checker().isAvailable()) return;
  const qsizetype length = view_.textStorage().length();
  for (Range range : dirty) {
    range = range.intersection(Range(0, length));
    // Only the part of a large change within the viewport is posted here. The rest is not entered
    // in `checked_`, so checkVisible can pick it up once it is shown.
    if (range.length > largeEdit) {
      // A large change (a whole new text) is checked where it shows.
      const Range shown = view_.layoutManager().viewportRange();
      if (shown.isNotFound()) continue;
      range = range.intersection(shown);
      if (range.isEmpty()) continue;
    }
    // No isChecked test here, unlike in checkVisible: an edited word must be checked again even
    // when its surroundings count as checked. Each unit is a whole paragraph or slice, not just
    // the changed word.
    for (const Range unit : units(range)) {
      post(unit);
      addChecked(unit);
    }
  }
}

void ContinuousSpelling::scheduleVisibleCheck() {
  QPointer<ContinuousSpelling> self(this);
  Scheduler::instance().performAfter(this, visibleCheckKey(), visibleCheckDelay, RunMode::common, [self] {
    if (self) self->checkVisible();
  });
}

void ContinuousSpelling::checkVisible() {
  if (!enabled_ || !checker().isAvailable()) return;
  Range shown = view_.layoutManager().viewportRange();
  if (shown.isNotFound()) return;
  shown = shown.intersection(Range(0, view_.textStorage().length()));
  for (const Range unit : units(shown)) {
    // Repeated painting would otherwise post the same paragraphs again and again.
    if (isChecked(unit)) continue;
    post(unit);
    addChecked(unit);
  }
}

QList<Range> ContinuousSpelling::units(Range range) const {
  QList<Range> found;
  const QString& text = view_.textStorage().string();
  range = range.intersection(Range(0, text.size()));
  if (range.isNotFound()) return found;
  // The loop body runs before its condition is tested, so an empty range, as a deletion may leave,
  // still yields the paragraph holding it.
  qsizetype position = range.location;
  do {
    const Range paragraph = textutil::paragraphRange(text, Range(position, 0));
    if (paragraph.length <= sliceLength) {
      if (!paragraph.isEmpty()) found.append(paragraph);
    } else {
      const qsizetype from = std::max(range.location, paragraph.location) - paragraph.location;
      const qsizetype to = std::min(range.end(), paragraph.end()) - paragraph.location;
      // Slices are counted from the paragraph's start, not from the range's, so that different
      // ranges in an unchanged paragraph give the same slices and isChecked can recognise them.
      qsizetype slice = from / sliceLength;
      if (slice > 0 &&
          sliceBoundary(text, paragraph, paragraph.location + slice * sliceLength) > paragraph.location + from)
        --slice;
      for (; slice * sliceLength <= to; ++slice) {
        const qsizetype start = sliceBoundary(text, paragraph, paragraph.location + slice * sliceLength);
        // The same computation gives the next slice's start, so neighbouring slices meet without a
        // gap or an overlap.
        const qsizetype end = sliceBoundary(text, paragraph, paragraph.location + (slice + 1) * sliceLength);
        if (end > start) found.append(Range::fromBounds(start, end));
        if (end >= paragraph.end()) break;
      }
    }
    // A paragraph that does not reach past `position` gives no progress, and going on could repeat
    // it without end.
    if (paragraph.end() <= position) break;
    position = paragraph.end();
  } while (position < range.end());
  return found;
}

void ContinuousSpelling::post(Range unit) {
  const TextStorage& storage = view_.textStorage();
  // The queue works on this copy, since the text may change in the meantime.
  QString snapshot = storage.string().mid(unit.location, unit.length);
  QList<Range> excluded;
  storage.enumerateAttribute(AttrKey::spellingState, unit, {}, [&](const QVariant* value, Range run, bool&) {
    // A run whose stored spelling state is 0 is left out of checking. Its range is made relative
    // to the snapshot: in a unit at 100, a run at 110 starts at 10.
    if (value && value->canConvert<int>() && value->toInt() == 0) excluded.append(run.shifted(-unit.location));
  });
  ++inFlight_;
  QPointer<ContinuousSpelling> self(this);
  // Epoch, generation and unit are captured as they are now, so that apply can compare them with
  // the state at its own time. The background part uses just the engine, the snapshot and the
  // exclusions; this object is touched again on the main thread.
  queue_->async([engine = checker().engine(), snapshot = std::move(snapshot), excluded = std::move(excluded), self,
                 epoch = epoch_, generation = generation_, unit] {
    QList<Range> misspelled = engine->misspelledRanges(snapshot, excluded);
    Scheduler::mainAsync([self, epoch, generation, unit, misspelled = std::move(misspelled)] {
      if (self) self->apply(epoch, generation, unit, misspelled);
    });
  });
}

void ContinuousSpelling::apply(quint64 epoch, quint64 generation, Range unit, const QList<Range>& misspelled) {
  // Counted down before any return, so that stale results do not keep isIdle false or the edit
  // list alive.
  --inFlight_;
  Range target = unit;
  bool stale = epoch != epoch_ || !enabled_;
  // Replays in order the edits made since the check was posted, each in the coordinates of its own
  // moment. With a unit at 100 to 150, inserting 3 units at 40 moves the target to 103 to 153, and
  // the next edit is compared with that.
  for (const Edit& edit : edits_) {
    if (stale) break;
    if (edit.generation <= generation) continue;
    // An edit that reached the text (or its ends) makes the result stale; it queued its own check.
    if (touches(edit.old, target))
      stale = true;
    else if (edit.old.end() <= target.location)
      target = target.shifted(edit.newLength - edit.old.length);
  }
  // With no check under way nothing needs the edits any more. This must follow the loop above,
  // which still reads them.
  if (inFlight_ == 0) edits_.clear();
  if (stale) return;
  target = target.intersection(Range(0, view_.textStorage().length()));
  // A target clipped by the text's end no longer matches the checked snapshot, so its offsets
  // cannot be used.
  if (target.length != unit.length) return;
  const Range selection = view_.selectedRange();
  QList<Range> wanted;
  for (const Range found : misspelled) {
    const Range word = found.shifted(target.location);
    // The word at the caret is held back while it is typed; selectionChanged queues it again once
    // the caret leaves it.
    if (typing_ && selection.length == 0 && selection.location >= word.location && selection.location <= word.end()) {
      held_ = word;
      continue;
    }
    wanted.append(word);
  }
  // Unchanged marks are left alone: no redraw for a paragraph that stays as it was.
  QList<Range> present;
  for (const auto& entry : view_.layoutManager().renderingAttributes().entries(AttrKey::spellingState, target))
    present.append(entry.range);
  if (present == wanted) return;
  // The whole unit is set to 0 before the wrong words are set to 1; the other order would
  // overwrite them.
  view_.setSpellingState(0, target);
  for (const Range word : wanted) view_.setSpellingState(1, word);
}

bool ContinuousSpelling::isIdle() const {
  // A held word does not count as pending work, since it waits for the caret and not for a check.
  return !flushScheduled_ && inFlight_ == 0 && dirty_.empty() &&
         !Scheduler::instance().isPending(const_cast<ContinuousSpelling*>(this), visibleCheckKey());
}

Range ContinuousSpelling::markedWordAt(qsizetype index) const {
  const qsizetype length = view_.textStorage().length();
  if (index < 0 || index >= length) return Range::notFound();
  // Looking at 256 units on either side avoids going through the marks of the whole text.
  const Range around =
      Range::fromBounds(std::max<qsizetype>(0, index - boundaryReach), std::min(length, index + boundaryReach));
  for (const auto& entry : view_.layoutManager().renderingAttributes().entries(AttrKey::spellingState, around)) {
    if (entry.value.toInt() != 0 && entry.range.contains(index)) return entry.range;
  }
  return Range::notFound();
}

bool ContinuousSpelling::eventFilter(QObject* watched, QEvent* event) {
  if (enabled_ && watched == &view_ && event->type() == QEvent::Paint) scheduleVisibleCheck();
  // False lets the view handle the event as usual.
  return false;
}

void ContinuousSpelling::forgetWord(const QString& word) {
  const QString& text = view_.textStorage().string();
  const auto entries =
      view_.layoutManager().renderingAttributes().entries(AttrKey::spellingState, Range(0, text.size()));
  for (const auto& entry : entries) {
    // Composed form lets "e" followed by U+0301 match an accepted word written with U+00E9; `word`
    // has to be in that form as well. The comparison is case-sensitive.
    const QString marked = text.mid(entry.range.location, entry.range.length).normalized(QString::NormalizationForm_C);
    if (marked == word) view_.setSpellingState(0, entry.range);
  }
}

bool ContinuousSpelling::isChecked(Range unit) const {
  // Finds the first range starting after the unit's start. The ranges are sorted, so the one
  // before it is the candidate: with 0 to 10 and 20 to 30 checked, a unit at 22 to 25 is tested
  // against 20 to 30.
  auto it = std::upper_bound(checked_.begin(), checked_.end(), unit.location,
                             [](qsizetype location, Range range) { return location < range.location; });
  if (it == checked_.begin()) return false;
  return std::prev(it)->contains(unit);
}

void ContinuousSpelling::addChecked(Range unit) {
  // Starts at the first range that ends at or after the unit's start, so neighbours that just meet
  // are merged too: adding 10 to 20 between 0 to 10 and 20 to 30 leaves 0 to 30. Without that,
  // isChecked, which looks at a single range, would miss a unit spanning two of them.
  auto it = std::lower_bound(checked_.begin(), checked_.end(), unit.location,
                             [](Range range, qsizetype location) { return range.end() < location; });
  Range merged = unit;
  auto last = it;
  while (last != checked_.end() && last->location <= merged.end()) {
    merged = merged.unionWith(*last);
    ++last;
  }
  // The merged range takes the place of those it swallowed, which keeps the list sorted.
  it = checked_.erase(it, last);
  checked_.insert(it, merged);
}

}  // namespace nv::platform
