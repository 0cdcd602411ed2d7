// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownSourceEdit.h"

#include <algorithm>

#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"

namespace nv {

using platform::Range;

// Checks edits of the stored source and translates them into edits of the shown text.
// MarkdownSourceMapping::make() first proves that the two texts belong together and records a
// fragment for each link whose lengths differ. prepareSourceChange() then sorts and checks the
// edits, shifts each by the fragments before it, and derives the shown text anew from the new
// source to confirm the result. Mapping and input are never modified: a caller gets a complete
// result or an exception.
bool utf8BytesEqual(QStringView a, QStringView b) {
  // UTF-16 and UTF-8 of the same code points agree unit for unit.
  return a.size() == b.size() && a == b;
}

void checkSourceRange(Range range, QStringView text) {
  const qsizetype size = text.size();
  // The last test subtracts instead of adding location and length, so a huge length cannot
  // overflow and slip through.
  if (range.isNotFound() || range.location < 0 || range.length < 0 || range.location > size ||
      range.length > size - range.location)
    throw MarkdownSourceTransactionError::invalidRange;
  for (const qsizetype boundary : {range.location, range.end()}) {
    // The two ends of the text cannot split a pair, and skipping them keeps both reads below in
    // bounds.
    if (boundary <= 0 || boundary >= size) continue;
    const QChar before = text[boundary - 1];
    const QChar after = text[boundary];
    if (before.isHighSurrogate() && after.isLowSurrogate()) throw MarkdownSourceTransactionError::invalidRange;
    // In "a\r\nb" a boundary at 2 is refused, while 1 and 3 pass.
    if (before == u'\r' && after == u'\n') throw MarkdownSourceTransactionError::invalidRange;
  }
}

namespace {

bool sourceEditSameMetadata(const WikiLinkService::MetadataTable& derived,
                            const WikiLinkService::MetadataTable& given) {
  // With equal sizes, finding each derived key in the given table is enough; no search the other
  // way is needed.
  if (derived.size() != given.size()) return false;
  for (auto it = derived.cbegin(); it != derived.cend(); ++it) {
    const auto found = given.constFind(it.key());
    if (found == given.cend()) return false;
    if (found->id != it->id || found->storageRange != it->storageRange) return false;
  }
  return true;
}

}  // namespace

MarkdownSourceMapping MarkdownSourceMapping::make(const QString& source, const QString& display,
                                                  const WikiLinkService::MetadataTable& metadata, bool rawMode) {
  MarkdownSourceMapping mapping;
  mapping.source = source;
  mapping.display = display;
  mapping.metadata = metadata;
  mapping.rawMode = rawMode;
  // Raw mode shows the source itself, so it needs no fragments and positions map to themselves.
  if (rawMode) {
    if (!utf8BytesEqual(source, display)) throw MarkdownSourceTransactionError::unsupportedMapping;
    return mapping;
  }
  const WikiLinkService::State derived = WikiLinkService::makeDisplayState(source);
  if (!utf8BytesEqual(derived.text, display)) throw MarkdownSourceTransactionError::unsupportedMapping;
  if (!sourceEditSameMetadata(derived.metadata, metadata)) throw MarkdownSourceTransactionError::unsupportedMapping;
  for (auto it = derived.metadata.cbegin(); it != derived.metadata.cend(); ++it) {
    // A link of equal length in both texts shifts nothing behind it, so it needs no fragment.
    if (it.key().length == it->storageRange.length) continue;
    mapping.fragments.append(Fragment{it->storageRange, Range(it.key().location, it.key().length)});
  }
  // sourceLocation() stops at the first fragment not before the position, which is right only in
  // ascending order.
  std::sort(mapping.fragments.begin(), mapping.fragments.end(),
            [](const Fragment& a, const Fragment& b) { return a.source.location < b.source.location; });
  return mapping;
}

// Take the source "a [[T|7]] b", shown as "a [[T]] b": the link is 2 to 9 in the source and 2 to 7
// in the display. Position 5, before "]]", maps to 7 as a selection start and to 5 otherwise.
// Position 6, between the brackets, is counted from the end and gives 8. Position 7 lies behind
// the link and gets the shift of 2, giving 9.
qsizetype MarkdownSourceMapping::sourceLocation(qsizetype position, bool isSelectionStart) const {
  qsizetype shift = 0;
  for (const Fragment& fragment : fragments) {
    // A position at the very start of a link counts as lying before it, so the link adds no shift.
    if (fragment.display.location >= position) break;
    if (position < fragment.display.end()) {
      const qsizetype offset = position - fragment.display.location;
      if (isSelectionStart && offset == fragment.display.length - 2) return fragment.source.end() - 2;
      if (offset > fragment.display.length - 2) return fragment.source.end() - (fragment.display.end() - position);
      return fragment.source.location + offset;
    }
    shift += fragment.source.length - fragment.display.length;
  }
  return position + shift;
}

namespace {

QString sourceEditApplied(QString text, const QList<MarkdownSourceEdit>& edits) {
  // Goes from the last edit to the first, so that the offsets of those still to come stay valid.
  // This needs ascending edits that do not overlap.
  for (auto it = edits.crbegin(); it != edits.crend(); ++it)
    text.replace(it->range.location, it->range.length, it->replacement);
  return text;
}

PreparedSourceChange sourceEditNoChange(const MarkdownSourceMapping& mapping) {
  return PreparedSourceChange{{}, mapping.metadata, mapping.rawMode, mapping.source};
}

}  // namespace

PreparedSourceChange prepareSourceChange(const QList<MarkdownSourceEdit>& edits, const MarkdownSourceMapping& mapping) {
  QList<MarkdownSourceEdit> sorted = edits;
  std::stable_sort(sorted.begin(), sorted.end(), [](const MarkdownSourceEdit& a, const MarkdownSourceEdit& b) {
    return a.range.location < b.range.location;
  });
  for (qsizetype i = 0; i < sorted.size(); ++i) {
    checkSourceRange(sorted[i].range, mapping.source);
    if (i == 0) continue;
    const Range previous = sorted[i - 1].range;
    // Edits may touch: 2 to 4 followed by 4 to 6 passes. Two edits with the same start are refused
    // even when both are insertions, since their order would decide the result.
    if (sorted[i].range.location <= previous.location || sorted[i].range.location < previous.end())
      throw MarkdownSourceTransactionError::overlappingEdits;
  }
  QList<MarkdownSourceEdit> changing;
  for (const MarkdownSourceEdit& edit : sorted) {
    const QStringView current = QStringView(mapping.source).mid(edit.range.location, edit.range.length);
    // An edit that replaces text with itself is dropped here, so it cannot be refused below for
    // touching a link.
    if (!utf8BytesEqual(current, edit.replacement)) changing.append(edit);
  }
  if (changing.isEmpty()) return sourceEditNoChange(mapping);
  const QString newSource = sourceEditApplied(mapping.source, changing);
  // Edits can also cancel each other: in "aa", inserting "a" at 0 and deleting 1 to 2 gives "aa"
  // again.
  if (utf8BytesEqual(newSource, mapping.source)) return sourceEditNoChange(mapping);

  QList<MarkdownSourceEdit> displayEdits;
  for (const MarkdownSourceEdit& edit : changing) {
    qsizetype shift = 0;
    for (const MarkdownSourceMapping::Fragment& fragment : mapping.fragments) {
      // An insertion covers no units, so its position is tested instead. Inserting exactly at
      // either end of a link is allowed.
      const bool insideEmpty = edit.range.isEmpty() && edit.range.location > fragment.source.location &&
                               edit.range.location < fragment.source.end();
      if (edit.range.intersects(fragment.source) || insideEmpty)
        throw MarkdownSourceTransactionError::unsupportedMapping;
      // With "[[T|7]] b" shown as "[[T]] b", the link is 7 units long in the source and 5 in the
      // display, so an edit at 8 moves to 6.
      if (fragment.source.end() <= edit.range.location) shift += fragment.source.length - fragment.display.length;
    }
    displayEdits.append(MarkdownSourceEdit{edit.range.shifted(-shift), edit.replacement});
  }
  const QString newDisplay = sourceEditApplied(mapping.display, displayEdits);
  if (mapping.rawMode) return PreparedSourceChange{displayEdits, {}, true, newSource};

  const WikiLinkService::State derived = WikiLinkService::makeDisplayState(newSource);
  // An edit outside the fragments can still make or break a link. Inserting "[[A|1]]" is refused
  // here, because the shown text would hide the id that the translated edit inserts.
  if (!utf8BytesEqual(derived.text, newDisplay)) throw MarkdownSourceTransactionError::unsupportedMapping;
  // The way back must also hold: the shown text with its new metadata has to give exactly the new
  // source.
  const WikiLinkService::State back = WikiLinkService::makeStorageState(newDisplay, derived.metadata);
  if (!utf8BytesEqual(back.text, newSource)) throw MarkdownSourceTransactionError::unsupportedMapping;
  return PreparedSourceChange{displayEdits, derived.metadata, false, newSource};
}

}  // namespace nv
