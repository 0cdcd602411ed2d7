// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/LayoutManager.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "Platform/text/TextUtil.h"

namespace nv::platform {

// Keeps a table with one record per paragraph of the storage and lays paragraphs out on demand. A
// record starts with an estimated height; layOut replaces it with the measured one and attaches a
// fragment, which may later be released while the height stays. Edits reach processEditing, which
// swaps or resets the touched records before listeners hear of it. Fragments are not updated when
// text above them changes, so access goes through placed, which refreshes offset and position.
// movedFrom_, the laid-out counters and the reported height must follow changes to the table.
LayoutManager::LayoutManager(QObject* parent) : QObject(parent) {
  container_.setGeometryChangedHandler([this] { dropAll(); });
}

LayoutManager::~LayoutManager() {
  if (storage_) storage_->removeClient(this);
}

// The old storage is left before the new one is joined, so this object is the client of one
// storage at a time. Rendering attributes are bound to offsets in the old text and are discarded.
// A null storage leaves an empty table.
void LayoutManager::setTextStorage(TextStorage* storage) {
  if (storage == storage_) return;
  if (storage_) storage_->removeClient(this);
  storage_ = storage;
  if (storage_) storage_->addClient(this);
  rendering_ = RenderingAttributes();
  rebuild();
  noteUsedHeight();
}

Range LayoutManager::documentRange() const { return Range(0, storage_ ? storage_->length() : 0); }

// Leading changes both real line heights and the cached estimate metrics, so everything is
// dropped; rebuild also resets lineHeight_.
void LayoutManager::setUsesFontLeading(bool uses) {
  if (uses == usesFontLeading_) return;
  usesFontLeading_ = uses;
  dropAll();
}

void LayoutManager::setHeightEstimateProvider(HeightEstimateProvider provider) {
  // Measured paragraphs keep their heights, including those whose fragment was released. As an
  // estimate anywhere may change, movedFrom_ goes to the top of the text.
  estimate_ = std::move(provider);
  movedFrom_ = 0;
  // One walk with a running location: a long text has a hundred thousand paragraphs.
  table_.updateHeights([this](qsizetype location, ParagraphTable::Record& record) {
    if (!record.measured) record.height = estimateHeight(Range(location, record.length));
  });
  noteUsedHeight();
}

void LayoutManager::reestimateHeights(Range range) {
  if (!storage_ || range.isNotFound() || table_.count() == 0) return;
  const qsizetype first = table_.indexAtLocation(range.location);
  for (qsizetype i = first, location = table_.locationOf(first); i < table_.count(); ++i) {
    const Range r(location, table_.at(i).length);
    // The test on `first` lets an empty range still reach the paragraph it stands in. The same
    // guard appears in the other range walks below.
    if (i > first && r.location >= range.end()) break;
    if (!table_.at(i).measured) setHeight(i, estimateHeight(r));
    location = r.end();
  }
  noteUsedHeight();
}

void LayoutManager::setAppearance(Appearance appearance) {
  if (appearance == appearance_) return;
  appearance_ = appearance;
  // Colours are part of the typeset runs; the geometry stays the same.
  for (qsizetype i = 0; i < table_.count(); ++i) {
    // placed runs first because typeset compares the fragment's range with the end of the text to
    // decide on the extra line; a stale offset would give the wrong answer.
    if (table_.at(i).fragment) typeset(*placed(i));
  }
  emit renderingAttributesChanged(documentRange());
}

Range LayoutManager::paragraphAt(qsizetype location) const {
  const qsizetype index = table_.indexAtLocation(location);
  return index < 0 ? Range() : rangeOf(index);
}

// Works without a layout: the height comes from the table and may be an estimate.
QRectF LayoutManager::paragraphFrame(qsizetype location) const {
  const qsizetype index = table_.indexAtLocation(location);
  if (index < 0) return QRectF();
  return QRectF(0, table_.topOf(index), container_.width(), table_.at(index).height);
}

Range LayoutManager::paragraphAtY(qreal y) const {
  const qsizetype index = table_.indexAtY(y);
  return index < 0 ? Range() : rangeOf(index);
}

Range LayoutManager::rangeOf(qsizetype index) const { return Range(table_.locationOf(index), table_.at(index).length); }

TextElement LayoutManager::elementFor(Range paragraph) const {
  return TextElement{paragraph, storage_->substring(paragraph)};
}

// Without a filter the test short-circuits, which avoids copying the paragraph's text just to ask.
bool LayoutManager::isVisible(Range paragraph) const {
  return !filter_ || filter_->shouldEnumerate(elementFor(paragraph));
}

// A delegate may decline by returning null, in which case the plain fragment is used.
std::unique_ptr<LayoutFragment> LayoutManager::makeFragment(const TextElement& element) {
  std::unique_ptr<LayoutFragment> fragment;
  if (delegate_) fragment = delegate_->makeFragment(element, *this);
  if (!fragment) fragment = std::make_unique<LayoutFragment>(element, this);
  return fragment;
}

void LayoutManager::typeset(LayoutFragment& fragment, const TypesetReuse& reuse) {
  const Range range = fragment.rangeInElement();
  const QString& text = storage_->string();
  TypesetOptions options;
  options.width = container_.width();
  options.padding = container_.lineFragmentPadding();
  options.usesFontLeading = usesFontLeading_;
  // The extra line belongs to a paragraph that ends the text with a terminator. For the text
  // "ab\n" the range is [0, 3), its end equals the size and the last character is the terminator.
  // The length test comes before the character is read, so an empty range does not index in front
  // of itself.
  options.extraLine = range.end() == text.size() && range.length > 0 &&
                      textutil::isParagraphTerminator(text[range.end() - 1].unicode());
  options.extraLineAttributes = fragment.extraLineFragmentAttributes();
  options.appearance = appearance_;
  fragment.setLayout(paragraphtypesetter::typeset(fragment.textElement().attributedString, options, reuse));
  fragment.setWidth(container_.width());
}

// Edits and height changes above a paragraph touch the table but not its fragment. Offset and top
// are therefore copied in from the table here, just before use, which spares a pass over the
// fragments below an edit. Returns null when the paragraph has no fragment.
LayoutFragment* LayoutManager::placed(qsizetype index) const {
  LayoutFragment* fragment = table_.at(index).fragment.get();
  if (fragment) {
    fragment->element_.elementRange.location = table_.locationOf(index);
    fragment->setOrigin(table_.topOf(index));
  }
  return fragment;
}

qreal LayoutManager::estimateHeight(Range paragraph) const {
  // The provider may return no value for a paragraph; the font-based guess then takes over.
  if (estimate_) {
    if (const auto height = estimate_(paragraph)) return *height;
  }
  // Zero means not worked out yet. The metrics come from the font at offset 0 and serve for the
  // whole text until rebuild resets them.
  if (lineHeight_ == 0) {
    QFont font;
    if (storage_ && storage_->length() > 0) {
      if (auto f = storage_->attributeValue<QFont>(AttrKey::font, 0)) font = *f;
    }
    const QFontMetricsF metrics(font);
    lineHeight_ = usesFontLeading_ ? metrics.lineSpacing() : metrics.height();
    averageAdvance_ = metrics.averageCharWidth();
  }
  // The floor of 1 keeps the division below valid when the padding uses up the container's width.
  const qreal usable = std::max<qreal>(1, container_.width() - 2 * container_.lineFragmentPadding());
  const QString& text = storage_->string();
  qsizetype contents = paragraph.length;
  while (contents > 0 && textutil::isParagraphTerminator(text[paragraph.location + contents - 1].unicode())) --contents;
  // 250 characters at an average of 8 px need 2000 px; in 600 usable px that is 3.33, rounded up
  // to 4 lines. An empty paragraph still counts as one line.
  const qreal lines = std::max<qreal>(1, std::ceil(qreal(contents) * averageAdvance_ / usable));
  const bool extraLine = paragraph.end() == text.size() && contents < paragraph.length;
  return (lines + (extraLine ? 1 : 0)) * lineHeight_;
}

namespace {

// The end of the paragraph starting at `at`: past its terminator (CR LF as one).
qsizetype paragraphEnd(const QString& text, qsizetype at) {
  return at >= text.size() ? at : textutil::paragraphRange(text, Range(at, 0)).end();
}

// Room for the paragraphs of [from, to) at once: a long text has a hundred thousand.
qsizetype expectedParagraphs(const QString& text, qsizetype from, qsizetype to) {
  // This is a capacity hint and not a count to rely on: short stretches give 0, and separators
  // other than LF are not counted.
  return to - from > 4096 ? QStringView(text).sliced(from, to - from).count(u'\n') + 1 : 0;
}

}  // namespace

// `from` must be the start of a paragraph. The last record may reach past `to`, since paragraphs
// are taken whole. For "a\nbb\n" the records have lengths 2 and 3.
std::vector<ParagraphTable::Record> LayoutManager::recordsFor(qsizetype from, qsizetype to) const {
  std::vector<ParagraphTable::Record> records;
  const QString& text = storage_->string();
  records.reserve(size_t(expectedParagraphs(text, from, to)));
  for (qsizetype at = from; at < to;) at = estimatedRecord(text, at, records.emplace_back());
  return records;
}

qsizetype LayoutManager::estimatedRecord(const QString& text, qsizetype at, ParagraphTable::Record& record) const {
  const qsizetype end = paragraphEnd(text, at);
  record.length = end - at;
  record.height = estimateHeight(Range(at, end - at));
  return end;
}

// Records the smallest top among paragraphs whose height changed, so that what lies below is known
// to have moved. An equal height returns early and leaves that mark alone.
void LayoutManager::setHeight(qsizetype index, qreal height) {
  if (table_.at(index).height == height) return;
  movedFrom_ = std::min(movedFrom_, table_.topOf(index));
  table_.setHeight(index, height);
}

void LayoutManager::rebuild() {
  movedFrom_ = 0;
  table_.clear();
  laidOutCount_ = laidOutLength_ = 0;
  lineHeight_ = 0;
  if (!storage_) return;
  const QString& text = storage_->string();
  qsizetype at = 0;
  // The callback fills one record per call and ends the walk by returning false at the end of the
  // text. An empty text therefore gives a table without records, which is why several methods test
  // for an empty table or storage first.
  table_.assign(expectedParagraphs(text, 0, text.size()), [&](ParagraphTable::Record& record) {
    if (at >= text.size()) return false;
    at = estimatedRecord(text, at, record);
    return true;
  });
}

// The counters cover records that have a fragment, so the early return prevents a second
// subtraction. Call this before the record's length changes or the record is replaced, or
// laidOutLength_ drifts. Height and the measured flag are left to the caller.
void LayoutManager::forget(ParagraphTable::Record& record) {
  record.reuse = {};
  if (!record.fragment) return;
  record.fragment.reset();
  --laidOutCount_;
  laidOutLength_ -= record.length;
}

// Leaves the record without a fragment but with a description of what changed since its last
// typeset. `changed` is in offsets of the new text, relative to the paragraph, and `delta` is the
// growth in length.
void LayoutManager::forgetEdited(ParagraphTable::Record& record, Range changed, qsizetype delta) {
  TypesetReuse reuse = std::move(record.reuse);
  if (record.fragment && record.fragment->typeset_) {
    reuse = {record.fragment->typeset_, changed, delta};
  } else if (reuse.previous) {
    // Edits since the last layout: the changed stretch grows to hold this one.
    qsizetype end = reuse.changed.end();
    // An earlier end at or behind the new edit moves with it. If [10, 12) changed with delta 2 and
    // 3 characters are then inserted at 5, the end becomes 15 and the result is [5, 15) with delta
    // 5. An insertion at 20 would leave 12 alone, and the union below would stretch to the new
    // edit's end.
    if (end >= changed.location + changed.length - delta) end += delta;
    reuse.changed = Range::fromBounds(std::min(reuse.changed.location, changed.location), std::max(end, changed.end()));
    reuse.delta += delta;
  }
  forget(record);
  // Put back after forget, which clears the field.
  record.reuse = std::move(reuse);
}

// With keepHeight the fragment is released to save memory and a measured height stays valid;
// without it the paragraph counts as unmeasured and must be laid out afresh.
void LayoutManager::dropLayout(qsizetype index, bool keepHeight) {
  ParagraphTable::Record& record = table_.at(index);
  // Laid out again with the same text (a view that places it anew), a long
  // paragraph keeps its pieces; one with pictures lays them out afresh, as
  // their sizes may have changed.
  TypesetReuse reuse;
  if (!keepHeight) {
    const TypesetParagraph* typeset = record.fragment ? record.fragment->typesetParagraph() : nullptr;
    if (typeset && typeset->pieces.size() > 1 && typeset->attachments.empty())
      reuse = {record.fragment->typeset_, Range(0, 0), 0};
    else if (!record.fragment)
      reuse = std::move(record.reuse);
  }
  // The reuse data is taken out above because forget clears it along with the fragment. The empty
  // changed range stored there says that the text is the same as before.
  forget(record);
  record.reuse = std::move(reuse);
  if (keepHeight && record.measured) return;
  // Without a measurement the last known height stands in, except a hidden paragraph's 0.
  const bool hidden = record.hidden;
  record.measured = record.hidden = false;
  if (hidden) setHeight(index, estimateHeight(rangeOf(index)));
}

LayoutFragment* LayoutManager::layOut(qsizetype index) {
  ParagraphTable::Record& record = table_.at(index);
  if (record.fragment) return placed(index);
  // A hidden paragraph stays hidden without asking the filter again until its record is dropped or
  // replaced.
  if (record.measured && record.hidden) return nullptr;
  const Range paragraph = rangeOf(index);
  const TextElement element = elementFor(paragraph);
  if (filter_ && !filter_->shouldEnumerate(element)) {
    record.measured = record.hidden = true;
    setHeight(index, 0);
    return nullptr;
  }
  std::unique_ptr<LayoutFragment> fragment = makeFragment(element);
  // Taking the reuse data out of the record releases the old typeset once the new one is made.
  typeset(*fragment, std::exchange(record.reuse, {}));
  const qreal height = fragment->layoutFragmentFrame().height();
  // The record is looked up again because the filter, the delegate and the typesetter have run
  // since the first lookup.
  ParagraphTable::Record& laid = table_.at(index);
  laid.fragment = std::move(fragment);
  laid.measured = true;
  laid.hidden = false;
  laid.lastShown = ++shownStamp_;
  ++laidOutCount_;
  laidOutLength_ += laid.length;
  setHeight(index, height);
  // Comes after the fragment is stored and the height set, so the result has its final position,
  // and listeners to the signal below find a finished record.
  LayoutFragment* result = placed(index);
  emit fragmentsLaidOut(paragraph);
  return result;
}

void LayoutManager::ensureLayout(Range range) {
  if (!storage_ || storage_->length() == 0 || range.isNotFound()) return;
  const qsizetype n = storage_->length();
  for (qsizetype index = table_.indexAtLocation(range.location); index < table_.count(); ++index) {
    layOut(index);
    // The end is capped at the text's length, so a range reaching past the text stops at the last
    // paragraph. The test follows layOut, so an empty range still lays out one paragraph.
    if (table_.locationOf(index) + table_.at(index).length >= std::min(range.end(), n)) break;
  }
  noteUsedHeight();
}

// Measured heights are lost as well: rebuild creates fresh records with estimates, since a new
// width or leading makes the old measurements wrong.
void LayoutManager::dropAll() {
  if (!storage_) return;
  for (qsizetype i = 0; i < table_.count(); ++i) forget(table_.at(i));
  rebuild();
  noteUsedHeight();
  emit layoutInvalidated(documentRange());
}

void LayoutManager::invalidateLayout(Range range) {
  if (!storage_ || range.isNotFound() || table_.count() == 0) return;
  const qsizetype n = storage_->length();
  const qsizetype first = table_.indexAtLocation(range.location);
  for (qsizetype index = first, location = table_.locationOf(first); index < table_.count(); ++index) {
    const Range r(location, table_.at(index).length);
    if (index > first && r.location >= range.end()) break;
    // The end of the text lies in no paragraph's range, so an empty range there counts as touching
    // the last one. In a text of length 10 whose last paragraph is [4, 10), position 10 is not
    // contained but the ends match.
    const bool touched =
        range.isEmpty() ? r.contains(range.location) || (range.location == n && r.end() == n) : r.intersects(range);
    if (touched) dropLayout(index, false);
    location = r.end();
  }
  noteUsedHeight();
  emit layoutInvalidated(range);
}

// Measured heights survive, so nothing moves and no signal is sent.
void LayoutManager::releaseLayout(Range range) {
  if (!storage_ || range.isNotFound() || table_.count() == 0) return;
  const qsizetype first = table_.indexAtLocation(range.location);
  for (qsizetype index = first, location = table_.locationOf(first); index < table_.count(); ++index) {
    if (index > first && location >= range.end()) break;
    location += table_.at(index).length;
    dropLayout(index, true);
  }
}

void LayoutManager::setViewportRange(Range range) {
  viewportRange_ = range;
  if (table_.count() == 0 || range.isNotFound()) return;
  const qsizetype first = table_.indexAtLocation(range.location);
  for (qsizetype index = first, location = table_.locationOf(first); index < table_.count(); ++index) {
    ParagraphTable::Record& record = table_.at(index);
    // The growing stamp orders paragraphs by when they were last in the viewport or laid out;
    // releaseDistant drops the lowest first.
    record.lastShown = ++shownStamp_;
    location += record.length;
    if (location >= range.end()) break;
  }
  releaseDistant();
}

void LayoutManager::releaseDistant() {
  // The limit counts characters of laid-out paragraphs, and zero or less turns releasing off. With
  // a limit of 1000 a sweep starts at 1001 and stops at 750 or below.
  if (retentionLimit_ <= 0 || laidOutLength_ <= retentionLimit_) return;
  // Down to three quarters of the limit, so that sweeps stay rare.
  std::vector<std::pair<quint64, qsizetype>> laid;
  laid.reserve(size_t(laidOutCount_));
  qsizetype location = 0;
  table_.forEach([&](qsizetype index, ParagraphTable::Record& record) {
    // Paragraphs in the viewport are not candidates, so the total can stay above the limit when
    // the viewport itself holds more.
    if (record.fragment && !Range(location, record.length).intersects(viewportRange_))
      laid.emplace_back(record.lastShown, index);
    location += record.length;
  });
  std::sort(laid.begin(), laid.end());
  for (const auto& [stamp, index] : laid) {
    if (laidOutLength_ <= retentionLimit_ * 3 / 4) break;
    dropLayout(index, true);
  }
}

void LayoutManager::noteUsedHeight() {
  const qreal height = usedHeight();
  if (height == reportedHeight_) return;
  // Stored before the signal, so a listener that leads back here does not cause the same height to
  // be reported again.
  reportedHeight_ = height;
  emit usedHeightChanged(height);
}

namespace {

// Whether the laid-out `fragment` of paragraph `r` holds what the storage
// holds where `part` was written. Every change of the text or of other
// attributes since its layout dropped it, so a long paragraph is compared
// where the write reached, not whole.
bool hasAttributesOf(const LayoutFragment& fragment, const TextStorage& storage, Range r, Range part) {
  constexpr qsizetype comparedWhole = 65536;
  const AttributedString& laid = fragment.textElement().attributedString;
  const Range written = part.intersection(r);
  // Short paragraphs are compared whole. So are long ones that the write did not reach or whose
  // length differs, since offsets could not be matched there.
  if (r.length <= comparedWhole || written.isEmpty() || laid.length() != r.length) return laid == storage.substring(r);
  return laid.substring(written.shifted(-r.location)) == storage.substring(written);
}

}  // namespace

void LayoutManager::processEditing(TextStorage& storage) {
  const Range edited = storage.editedRange();
  if (edited.isNotFound()) return;
  if (storage.editedMask() & TextStorage::EditedCharacters) {
    const qsizetype delta = storage.changeInLength();
    // The table still describes the text before the edit, so lookups need the old range. Replacing
    // 3 characters at 10 with 5 gives an edited range of (10, 5), delta 2 and an old range of (10,
    // 3).
    const Range old(edited.location, edited.length - delta);
    const qsizetype oldLength = storage.length() - delta;
    const QString& text = storage.string();
    if (old.location == 0 && old.length == oldLength) {
      for (qsizetype i = 0; i < table_.count(); ++i) forget(table_.at(i));
      rebuild();
    } else {
      // The paragraphs the edit reaches, a neighbour whose CR may join an LF,
      // and the paragraph that stops or starts being the last.
      qsizetype first = table_.indexAtLocation(old.location);
      const qsizetype last = table_.indexAtLocation(old.end());
      // If the character before the edit is a CR, an LF written here joins the previous paragraph.
      // If the edit reached the old end, that paragraph may become the last one and gain or lose
      // the extra line.
      if (first > 0 && table_.locationOf(first) == old.location &&
          (old.end() == oldLength || text[old.location - 1] == u'\r'))
        --first;
      const qsizetype from = table_.locationOf(first);
      // The start is the same before and after the edit, but the end must be moved by delta, since
      // recordsFor reads the new text.
      const qsizetype to = table_.locationOf(last) + table_.at(last).length + delta;
      qreal oldHeight = 0, newHeight = 0;
      std::vector<ParagraphTable::Record> records = recordsFor(from, to);
      // An edit inside one paragraph keeps its layout for the next to reuse
      // what the edit left alone: a long line is laid out in pieces.
      if (first == last && records.size() == 1) {
        forgetEdited(table_.at(first), Range(old.location - from, edited.length), delta);
        records[0].reuse = std::move(table_.at(first).reuse);
      }
      for (qsizetype i = first; i <= last; ++i) {
        // The old records are forgotten before replace discards them, which keeps the laid-out
        // counters right.
        forget(table_.at(i));
        oldHeight += table_.at(i).height;
      }
      // Measured paragraphs edited within themselves keep their heights
      // until they are laid out again: most keys move nothing below them.
      if (qsizetype(records.size()) == last - first + 1) {
        // Typing a letter turns one record into one record, so its old height stands in and
        // nothing below moves. Hidden paragraphs are left out: their 0 would stay if the filter
        // now showed them.
        for (qsizetype i = first; i <= last; ++i)
          if (table_.at(i).measured && !table_.at(i).hidden) records[size_t(i - first)].height = table_.at(i).height;
      }
      for (const ParagraphTable::Record& record : records) newHeight += record.height;
      // The top is read before replace, while `first` still names the old record.
      if (newHeight != oldHeight) movedFrom_ = std::min(movedFrom_, table_.topOf(first));
      table_.replace(first, last - first + 1, std::move(records));
    }
    rendering_.applyEdit(old, edited.length);
  } else if (table_.count() > 0) {
    std::vector<qsizetype> shownAgain;
    const bool written = storage.isAttributeWriteOnly();
    // Walked record by record from each edited place: restyling a whole
    // text reaches every paragraph, two places far apart in one batch only
    // their own.
    const auto walk = [&](const Range part) {
      const qsizetype first = table_.indexAtLocation(part.location);
      qsizetype location = table_.locationOf(first);
      // Returning false ends the walk. Heights are not changed during it; paragraphs that were
      // hidden are noted and get their estimates afterwards.
      table_.visitFrom(first, [&](qsizetype index, ParagraphTable::Record& record) {
        const Range r(location, record.length);
        if (index > first && r.location >= part.end()) return false;
        const bool touched = part.isEmpty() ? r.contains(part.location) : r.intersects(part);
        // Attributes written back as a laid-out paragraph already had them (a
        // key's restyle of its paragraph) leave its layout as it is.
        if (touched && !(written && record.fragment && hasAttributesOf(*record.fragment, storage, r, part))) {
          // As dropLayout(index, false); a hidden paragraph's estimate is set after the walk.
          const Range changed =
              part.isEmpty() ? Range(part.location - r.location, 0) : part.intersection(r).shifted(-r.location);
          // An attribute change leaves the length alone, hence delta 0. The old typeset is kept
          // for reuse together with the stretch that was restyled.
          forgetEdited(record, changed, 0);
          if (record.hidden) shownAgain.push_back(index);
          record.measured = record.hidden = false;
        }
        location = r.end();
        return true;
      });
    };
    const std::vector<Range> parts = storage.editedAttributeRanges();
    // Without separate attribute ranges, the edited range as a whole is walked.
    if (parts.empty()) walk(edited);
    for (const Range part : parts) walk(part);
    for (const qsizetype index : shownAgain) setHeight(index, estimateHeight(rangeOf(index)));
  }
  noteUsedHeight();
  emit layoutInvalidated(edited);
}

void LayoutManager::enumerateFragments(qsizetype from, EnumerationOptions options, const FragmentVisitor& visit) {
  if (!storage_ || storage_->length() == 0) return;
  const bool reverse = options.testFlag(EnumerationOption::reverse);
  qsizetype index = table_.indexAtLocation(from);
  while (index >= 0 && index < table_.count()) {
    LayoutFragment* fragment = nullptr;
    std::unique_ptr<LayoutFragment> placeholder;
    if (options.testFlag(EnumerationOption::ensuresLayout)) {
      // Gives null for a paragraph the filter hides, and the visitor is then not called for it.
      fragment = layOut(index);
    } else if (table_.at(index).fragment) {
      fragment = placed(index);
    } else if (!table_.at(index).hidden) {
      // A paragraph that was not laid out may still be one the filter hides, as its flag is set by
      // layOut; the filter is therefore asked here.
      const Range paragraph = rangeOf(index);
      if (isVisible(paragraph)) {
        // The placeholder dies at the end of this pass of the loop, so a visitor must not keep a
        // pointer to it.
        placeholder = makeFragment(elementFor(paragraph));
        fragment = placeholder.get();
      }
    }
    if (fragment) {
      const qsizetype count = table_.count();
      const bool goOn = visit(*fragment);
      // Reported before the visitor's answer is acted on, so stopping early still announces
      // heights measured so far.
      if (options.testFlag(EnumerationOption::ensuresLayout)) noteUsedHeight();
      if (!goOn) return;
      // A visitor that edits the text ends the walk.
      if (!storage_ || storage_->length() == 0 || table_.count() != count) return;
    }
    index += reverse ? -1 : 1;
  }
  if (options.testFlag(EnumerationOption::ensuresLayout)) noteUsedHeight();
}

// Does not lay anything out: null can mean an offset outside the text or a paragraph without a
// fragment. The text's end itself is accepted.
LayoutFragment* LayoutManager::fragmentForLocation(qsizetype location) const {
  if (!storage_ || location < 0 || location > storage_->length()) return nullptr;
  const qsizetype index = table_.indexAtLocation(location);
  return index < 0 ? nullptr : placed(index);
}

LayoutFragment* LayoutManager::fragmentForPoint(QPointF point) const {
  if (table_.count() == 0 || point.y() < 0 || point.y() >= usedHeight()) return nullptr;
  return placed(table_.indexAtY(point.y()));
}

void LayoutManager::enumerateSegments(Range range, SegmentType type, SegmentOptions options,
                                      const SegmentVisitor& visit) const {
  if (!storage_ || range.isNotFound() || range.location < 0 || range.end() > storage_->length()) return;
  if (range.isEmpty()) {
    const LayoutFragment* fragment = fragmentForLocation(range.location);
    if (!fragment) return;
    const TypesetParagraph& p = *fragment->typesetParagraph();
    const qsizetype local = range.location - fragment->rangeInElement().location;
    const TypesetLine* chosen = nullptr;
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const TypesetLine& line = p.lines[i];
      const bool isLast = i + 1 == p.lines.size();
      // The last line also takes positions at or past its end, which no line's range contains.
      if (line.characterRange.contains(local) || (isLast && local >= line.characterRange.location)) {
        chosen = &line;
        // At a soft wrap one offset stands for two places: the end of one line and the start of
        // the next. Upstream affinity picks the former. After a line separator the break is real,
        // so the caret stays on the new line.
        const bool softWrap = i > 0 && p.lines[i - 1].layoutLine >= 0 && line.layoutLine >= 0 &&
                              local == line.characterRange.location &&
                              p.text.string()[local - 1] != QChar::LineSeparator;
        if (softWrap && options.testFlag(SegmentOption::upstreamAffinity)) chosen = &p.lines[i - 1];
        break;
      }
    }
    if (!chosen) return;
    // At the end of a text ending with a terminator the caret is on the extra line.
    if (p.hasExtraLine() && local == p.text.length()) chosen = &p.lines.back();
    const qreal x = p.xForIndex(*chosen, local);
    const QRectF bounds = chosen->typographicBounds;
    const qreal top = fragment->layoutFragmentFrame().y() + bounds.y();
    // The caret is a rectangle of zero width, and the last argument is the baseline's distance
    // from its top. The visitor's answer is not needed, as there is one segment.
    visit(range, QRectF(x, top, 0, bounds.height()), chosen->baseline - bounds.y());
    return;
  }
  for (qsizetype index = table_.indexAtLocation(range.location);
       index >= 0 && index < table_.count() && table_.locationOf(index) < range.end(); ++index) {
    // Paragraphs without a layout are passed over, so callers that need the full range lay it out
    // first.
    if (!table_.at(index).fragment) continue;
    const LayoutFragment& fragment = *placed(index);
    const Range paragraph = fragment.rangeInElement();
    if (!paragraph.intersects(range)) continue;
    const TypesetParagraph& p = *fragment.typesetParagraph();
    const QRectF frame = fragment.layoutFragmentFrame();
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const TypesetLine& line = p.lines[i];
      if (line.layoutLine < 0) continue;
      const Range lineRange = line.characterRange.shifted(paragraph.location);
      const Range part = range.intersection(lineRange);
      if (part.isEmpty()) continue;
      const qreal x1 = p.xForIndex(line, part.location - paragraph.location);
      const qreal x2 = p.xForIndex(line, part.end() - paragraph.location);
      qreal left = std::min(x1, x2), right = std::max(x1, x2);
      if (type == SegmentType::selection) {
        const bool lastTextLine = i + 1 == p.lines.size() || p.lines[i + 1].layoutLine < 0;
        const qsizetype contentsEnd =
            lastTextLine ? std::min(lineRange.end(), paragraph.location + p.contentsLength) : lineRange.end();
        // A selection that goes on past the line is drawn to the frame's edge. For "ab\n" the last
        // text line's contents end at 2: selecting [0, 2) stops after the b, while [0, 3) takes in
        // the terminator and fills the width.
        if (range.end() > contentsEnd) right = std::max(right, frame.width());
        const bool blank = lastTextLine && lineRange.location == paragraph.location + p.contentsLength;
        if (blank) {
          const QFont font = paragraphtypesetter::fontOf(p.text.attributesAt(line.characterRange.location));
          // A line holding nothing but the terminator gets at least a space's width, even if the
          // frame is narrower.
          right = std::max(right, left + QFontMetricsF(font).horizontalAdvance(u' '));
        }
      }
      const QRectF bounds = line.typographicBounds;
      if (!visit(part, QRectF(left, frame.y() + bounds.y(), right - left, bounds.height()), line.baseline - bounds.y()))
        return;
    }
  }
}

// Rendering attributes are read when drawing, so the typeset and heights stay valid and a signal
// is enough.
void LayoutManager::addRenderingAttribute(AttrKey key, const QVariant& value, Range range) {
  rendering_.add(key, value, range);
  emit renderingAttributesChanged(range);
}

void LayoutManager::removeRenderingAttribute(AttrKey key, Range range) {
  rendering_.remove(key, range);
  emit renderingAttributesChanged(range);
}

}  // namespace nv::platform
