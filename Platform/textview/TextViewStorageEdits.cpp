// SPDX-License-Identifier: GPL-3.0-or-later
// Edits made to the storage, by the view or by others: link runs, spelling
// marks, the selection and the typing record follow the text.
#include "Platform/textview/ContinuousSpelling.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewPrivate.h"

namespace nv::platform {

namespace {

// Where `location` goes when `old` is replaced by `newLength` units.
qsizetype mapLocation(qsizetype location, Range old, qsizetype newLength) {
  if (location < old.location) return location;
  if (location >= old.end() && !(old.length > 0 && location == old.location)) {
    return location + newLength - old.length;
  }
  return old.location + newLength;
}

Range mapRange(Range range, Range old, qsizetype newLength) {
  const qsizetype start = mapLocation(range.location, old, newLength);
  // Text inserted right at a range's end stays outside it.
  const qsizetype end = range.isEmpty() ? start
                        : old.isEmpty() && range.end() == old.location
                            ? range.end()
                            : std::max(start, mapLocation(range.end(), old, newLength));
  return Range::fromBounds(start, end);
}

}  // namespace

void TextView::processEditing(TextStorage& storage) {
  const Range edited = storage.editedRange();
  if (edited.isNotFound()) return;
  const Range old(edited.location, edited.length - storage.changeInLength());
  if (storage.editedMask() & TextStorage::EditedCharacters) {
    for (Range& run : linkRuns_) run = mapRange(run, old, edited.length);
  }
  const std::vector<Range> parts = storage.editedAttributeRanges();
  if (parts.empty()) refreshLinkAttributes(edited);
  for (const Range part : parts) refreshLinkAttributes(part);
  if (!(storage.editedMask() & TextStorage::EditedCharacters)) return;
  if (spelling_) spelling_->textEdited(old, edited.length);
  editedSinceLayout_ =
      editedSinceLayout_.isNotFound() ? edited : mapRange(editedSinceLayout_, old, edited.length).unionWith(edited);
  if (anchorLocation_ != NotFound) {
    if (old.location < anchorLocation_ && old.end() <= anchorLocation_)
      anchorLocation_ += edited.length - old.length;
    else if (old.location < anchorLocation_)
      anchorLocation_ = edited.location;
  }
  const qsizetype length = storage.length();
  if (!mappedSelection_) selectionBeforeMapping_ = selection_;
  QList<Range> mapped;
  for (Range range : selection_) {
    Range m = mapRange(range, old, edited.length);
    m.location = std::clamp<qsizetype>(m.location, 0, length);
    m.length = std::clamp<qsizetype>(m.length, 0, length - m.location);
    mapped.append(m);
  }
  selection_ = mapped;
  mappedSelection_ = mapped;
  if (hasMarkedText()) {
    const Range m = mapRange(marked_, old, edited.length);
    marked_ = m.isEmpty() ? Range::notFound() : m;
  }
  // An edit made by others moves the typing record with the text; one
  // inside the typed range ends coalescing.
  if (typingRecord_ && ownEditDepth_ == 0) {
    Range& affected = typingRecord_->affected;
    if (old.end() <= affected.location && !(old.isEmpty() && old.location == affected.location)) {
      affected = affected.shifted(edited.length - old.length);
    } else if (old.location < affected.end() || (old.isEmpty() && old.location == affected.location)) {
      typingRecord_.reset();
    }
  }
}

void TextView::discardMapping() {
  if (!mappedSelection_) return;
  mappedSelection_.reset();
  selection_ = selectionBeforeMapping_;
}

void TextView::applyMappedSelection() {
  if (ownEditDepth_ > 0) return;
  if (!mappedSelection_) {
    scheduleCaretUpdate();
    return;
  }
  const QList<Range> mapped = *mappedSelection_;
  discardMapping();
  selection_ = selectionBeforeMapping_;
  if (mapped != selection_) {
    // Following the text is no move of the user's: typing goes on.
    typingSelection_ = true;
    setSelectedRanges(mapped, affinity_, false);
    typingSelection_ = false;
  } else {
    scheduleCaretUpdate();
  }
}

}  // namespace nv::platform
