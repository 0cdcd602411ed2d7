// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/TableAnchorIndex.h"

#include <algorithm>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

// Keeps a cached, sorted list of the ranges that carry an integer source ID attribute; this test
// decides which runs count. Nothing is scanned until the list is first asked for, and edits before
// that are ignored. From then on, a processed edit of the storage drops the ranges it touched,
// shifts the later ones and rescans the paragraphs around the edit.
bool anchorIndexIsSourceID(const QVariant* value) {
  if (!value) return false;
  const int type = value->metaType().id();
  return type == QMetaType::Int || type == QMetaType::LongLong;
}

}  // namespace

TableAnchorIndex::TableAnchorIndex(platform::TextStorage* storage) : storage_(storage) {
  if (!storage) return;
  connect(storage, &platform::TextStorage::didProcessEditing, this, [this](platform::TextStorage* edited) {
    if (edited) applyEdit(edited->editedRange(), edited->changeInLength(), *edited);
  });
}

QList<Range> TableAnchorIndex::currentAnchors() {
  if (anchors_) return *anchors_;
  if (!storage_) return {};
  anchors_ = collectRuns(*storage_, Range(0, storage_->length()));
  return *anchors_;
}

QList<Range> TableAnchorIndex::collectRuns(const platform::TextStorage& storage, Range range) {
  QList<Range> runs;
  if (range.length <= 0) return runs;
  const Range whole(0, storage.length());
  storage.enumerateAttribute(attr::scrollableBlockSourceID(), range, {}, [&](const QVariant* value, Range run, bool&) {
    if (!anchorIndexIsSourceID(value)) return;
    // The enumeration stops at the range's borders, so a run touching one is looked up again over
    // the whole text for its full extent.
    if (run.location == range.location || run.end() == range.end()) {
      Range longest = run;
      storage.attribute(attr::scrollableBlockSourceID(), run.location, &longest, whole);
      run = longest;
    }
    if (!runs.isEmpty() && runs.last() == run) return;
    runs.append(run);
  });
  return runs;
}

void TableAnchorIndex::applyEdit(Range editedRange, qsizetype changeInLength, const platform::TextStorage& storage) {
  if (!anchors_ || editedRange.isNotFound()) return;
  const qsizetype length = storage.length();
  const qsizetype delta = changeInLength;
  const qsizetype start = editedRange.location;
  const qsizetype newEnd = editedRange.end();
  const qsizetype oldEnd = newEnd - delta;
  qsizetype rescanStart = start;
  qsizetype rescanEnd = newEnd;

  QList<Range> kept;
  for (const Range& anchor : *anchors_) {
    // A range ending exactly where the edit starts counts as touched, since inserted text may
    // extend it: with 10 to 20 and three units inserted at 20, the range is dropped and 10 to 23
    // rescanned.
    if (anchor.end() < start) {
      kept.append(anchor);
    } else if (anchor.location <= oldEnd) {
      // Touched by the edit: dropped, and its old extent rescanned.
      rescanStart = std::min(rescanStart, anchor.location);
      rescanEnd = std::max(rescanEnd, std::min(length, anchor.end() + std::max<qsizetype>(delta, 0)));
    } else {
      kept.append(Range(anchor.location + delta, anchor.length));
    }
  }

  // A deletion can leave old extents past the new end.
  rescanStart = std::clamp<qsizetype>(rescanStart, 0, length);
  rescanEnd = std::clamp<qsizetype>(rescanEnd, rescanStart, length);
  const Range paragraphs =
      platform::textutil::paragraphRange(storage.string(), Range::fromBounds(rescanStart, rescanEnd));
  // The rescan finds these again, so keeping them would give duplicates. Empty ranges have no
  // overlap to measure and are tested by position.
  kept.removeIf([&](const Range& anchor) {
    if (anchor.length == 0) return anchor.location >= paragraphs.location && anchor.location < paragraphs.end();
    return anchor.intersection(paragraphs).length > 0;
  });

  qsizetype insertAt = 0;
  while (insertAt < kept.size() && kept[insertAt].location < paragraphs.location) ++insertAt;
  for (const Range& run : collectRuns(storage, paragraphs)) kept.insert(insertAt++, run);
  anchors_ = std::move(kept);
}

}  // namespace nv
