// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/AttributedString.h"

#include <QDebug>
#include <algorithm>

#include "Platform/text/TextBufferPool.h"

namespace nv::platform {

// The run lengths must add up to the text's size, so a writer that changes the text's length
// replaces the same range in `runs`. Non-const access through `d` detaches shared storage first;
// const readers never copy it.
struct AttributedString::Data : QSharedData {
  QString text;
  RunList runs;
};

AttributedString::AttributedString() : d(new Data) {}

AttributedString::AttributedString(QString text, AttributeDict attributes) : d(new Data) {
  d->text = std::move(text);
  // The size is read from d->text because `text` has been moved from by now.
  d->runs.replace(0, 0, {{d->text.size(), std::move(attributes)}});
}

// These are defaulted here, not in the header, because QSharedDataPointer needs the complete Data
// to copy or destroy it.
AttributedString::AttributedString(const AttributedString&) = default;
AttributedString::AttributedString(AttributedString&&) noexcept = default;
AttributedString& AttributedString::operator=(const AttributedString&) = default;
AttributedString& AttributedString::operator=(AttributedString&&) noexcept = default;
AttributedString::~AttributedString() = default;

const QString& AttributedString::string() const { return d->text; }
qsizetype AttributedString::length() const { return d->text.size(); }

bool AttributedString::checkRange(Range range, const char* operation) const {
  // Comparing with length() - location avoids the sum location + length, which could overflow. An
  // empty range at the very end passes, as append needs.
  if (range.location >= 0 && range.length >= 0 && range.location <= length() &&
      range.length <= length() - range.location) {
    return true;
  }
  qWarning("AttributedString::%s: range (%lld, %lld) outside the text of length %lld; ignored", operation,
           qlonglong(range.location), qlonglong(range.length), qlonglong(length()));
  return false;
}

AttributeDict AttributedString::attributesAt(qsizetype index, Range* effective) const {
  // The index just past the last character is refused too, since no character holds attributes
  // there.
  if (index < 0 || index >= length()) {
    if (effective) *effective = Range::notFound();
    return {};
  }
  const RunList::Cursor cursor = d->runs.find(index);
  if (effective) *effective = d->runs.rangeOf(cursor);
  return d->runs.at(cursor).attributes;
}

AttributeDict AttributedString::attributesAt(qsizetype index, Range* longestEffective, Range limit) const {
  // An index outside the text leaves `run` as not found, and that is passed on without clipping.
  Range run;
  AttributeDict attributes = attributesAt(index, &run);
  // Adjacent runs always differ, so the run is already the longest stretch.
  if (longestEffective) *longestEffective = run.isNotFound() ? run : run.intersection(limit);
  return attributes;
}

QVariant AttributedString::attribute(AttrKey key, qsizetype index, Range* effective) const {
  // The effective range is that of the whole dictionary. If a link covers 0 to 10 and the font
  // changes at 5, asking for the link at 2 gives 0 to 5; the overload with a limit gives 0 to 10.
  return attributesAt(index, effective).value(key);
}

namespace {

bool sameValue(const QVariant* a, const QVariant* b) {
  // An absent value equals only another absent one, so a stretch without the key is never joined
  // to one that has it.
  if (!a || !b) return a == b;
  return a->metaType() == b->metaType() && *a == *b;
}

// The whole text replaced takes the new one shared, with no copy: a
// document's text is installed this way, and at 10 MB a copy costs 20 MB.
void replaceText(QString& target, Range range, const QString& text) {
  // An insertion into an empty target also takes this branch.
  if (range.location == 0 && range.length == target.size()) {
    target = text;
    return;
  }
  textbuffers::replace(target, range, text);
}

}  // namespace

QVariant AttributedString::attribute(AttrKey key, qsizetype index, Range* longestEffective, Range limit) const {
  if (index < 0 || index >= length()) {
    if (longestEffective) *longestEffective = Range::notFound();
    return {};
  }
  const RunList& runs = d->runs;
  const RunList::Cursor at = runs.find(index);
  const QVariant* value = runs.at(at).attributes.find(key);
  const QVariant result = value ? *value : QVariant();
  if (!longestEffective) return result;

  // Both walks start from the run holding `index` and stop at the first different value or at the
  // limit, so a small limit keeps them short. With equal values in 0 to 5 and 5 to 8 and none in 8
  // to 12, index 6 yields 0 to 8 before clipping.
  qsizetype start = at.start;
  for (RunList::Cursor c = at; start > limit.location && runs.previous(c);) {
    if (!sameValue(runs.at(c).attributes.find(key), value)) break;
    start = c.start;
  }
  qsizetype end = at.start + runs.at(at).length;
  for (RunList::Cursor c = at; end < limit.end() && runs.next(c);) {
    if (!sameValue(runs.at(c).attributes.find(key), value)) break;
    end = c.start + runs.at(c).length;
  }
  *longestEffective = Range::fromBounds(start, end).intersection(limit);
  return result;
}

void AttributedString::enumerateAttribute(AttrKey key, Range range, EnumerationOptions options,
                                          const AttributeVisitor& visit) const {
  if (!checkRange(range, "enumerateAttribute") || range.isEmpty()) return;
  const RunList& runs = d->runs;
  const bool reverse = options.testFlag(EnumerationOption::reverse);
  const bool merge = !options.testFlag(EnumerationOption::longestEffectiveRangeNotRequired);
  // The range is not empty here, so end() - 1 is a valid index: the last character to visit.
  RunList::Cursor c = runs.find(reverse ? range.end() - 1 : range.location);
  bool stop = false;
  bool more = true;
  // `more` tells whether `c` has moved to a run not yet reported. For values A, A, B the first
  // pass widens over both A runs, breaks with `c` on B and visits A; the second finds no further
  // run, visits B and ends.
  while (more && !stop) {
    const QVariant* value = runs.at(c).attributes.find(key);
    Range piece = runs.rangeOf(c);
    // Widen over neighbouring runs with an equal value, inside the range.
    while ((more = reverse ? (c.start > range.location && runs.previous(c))
                           : (piece.end() < range.end() && runs.next(c)))) {
      // Without merging this breaks at once, after `c` has advanced by one run, so every stored
      // run is visited separately.
      if (!merge || !sameValue(runs.at(c).attributes.find(key), value)) break;
      piece = piece.unionWith(runs.rangeOf(c));
    }
    // A run can reach beyond the range, hence the clipping. `value` points into the string's own
    // dictionaries, so a visitor that wants to keep it must copy it.
    visit(value, piece.intersection(range), stop);
  }
}

void AttributedString::enumerateAttributes(Range range, EnumerationOptions options,
                                           const AttributesVisitor& visit) const {
  if (!checkRange(range, "enumerateAttributes") || range.isEmpty()) return;
  const RunList& runs = d->runs;
  const bool reverse = options.testFlag(EnumerationOption::reverse);
  RunList::Cursor c = runs.find(reverse ? range.end() - 1 : range.location);
  bool stop = false;
  do {
    const Range piece = runs.rangeOf(c).intersection(range);
    // The loop condition does not look at the range; an empty intersection shows that the walk has
    // left it.
    if (piece.isEmpty()) break;
    visit(runs.at(c).attributes, piece, stop);
  } while (!stop && (reverse ? runs.previous(c) : runs.next(c)));
}

AttributedString AttributedString::substring(Range range) const {
  AttributedString result;
  if (!checkRange(range, "substring")) return result;
  result.d->text = d->text.mid(range.location, range.length);
  // The slice takes start and end offsets, where mid() takes a start and a length; both must cover
  // the same characters.
  result.d->runs.replace(0, 0, d->runs.slice(range.location, range.end()));
  return result;
}

std::vector<AttributedString::Run> AttributedString::runs() const { return d->runs.runs(); }

template <typename Fn>
void AttributedString::transform(Range range, Fn&& fn) {
  if (range.isEmpty()) return;
  // Callers have checked the range. Slicing cuts the runs at its ends, so attributes outside stay
  // as they are: with two runs of 5, range (3, 4) gives two pieces of 2. Their total length is
  // unchanged, so the text needs no edit.
  std::vector<Run> pieces = d->runs.slice(range.location, range.end());
  for (Run& piece : pieces) piece.attributes = fn(piece.attributes);
  d->runs.replace(range.location, range.end(), std::move(pieces));
}

void AttributedString::setAttributes(const AttributeDict& attributes, Range range) {
  if (!checkRange(range, "setAttributes") || range.isEmpty()) return;
  // One run replaces everything in the range, so attributes not in `attributes` are lost there,
  // unlike with addAttributes.
  d->runs.replace(range.location, range.end(), {{range.length, attributes}});
}

void AttributedString::addAttribute(AttrKey key, const QVariant& value, Range range) {
  if (!checkRange(range, "addAttribute")) return;
  transform(range, [&](const AttributeDict& a) { return a.with(key, value); });
}

void AttributedString::addAttributes(const AttributeDict& attributes, Range range) {
  if (!checkRange(range, "addAttributes")) return;
  transform(range, [&](const AttributeDict& a) { return a.merged(attributes); });
}

void AttributedString::removeAttribute(AttrKey key, Range range) {
  if (!checkRange(range, "removeAttribute")) return;
  transform(range, [&](const AttributeDict& a) { return a.without(key); });
}

void AttributedString::replaceCharacters(Range range, const QString& text) {
  if (!checkRange(range, "replaceCharacters")) return;
  // The attributes are read before the edit, while the indices still refer to the old text.
  // Inserting into an empty string leaves them empty.
  AttributeDict inherited;
  if (!range.isEmpty()) {
    inherited = attributesAt(range.location);
  } else if (range.location > 0) {
    inherited = attributesAt(range.location - 1);
  } else if (length() > 0) {
    inherited = attributesAt(0);
  }
  replaceText(d->text, range, text);
  d->runs.replace(range.location, range.end(), {{text.size(), std::move(inherited)}});
}

void AttributedString::replaceCharacters(Range range, const AttributedString& text) {
  if (!checkRange(range, "replaceCharacters")) return;
  // The copy only shares storage; the first write through `d` detaches from it, so source.runs()
  // below still describes the old text.
  const AttributedString source = text;  // `text` may be this very string
  replaceText(d->text, range, source.string());
  d->runs.replace(range.location, range.end(), source.runs());
}

void AttributedString::append(const AttributedString& text) { replaceCharacters(Range(length(), 0), text); }

bool operator==(const AttributedString& a, const AttributedString& b) {
  if (a.d == b.d) return true;
  // Comparing runs one by one is enough because adjacent runs always differ: the same attributes
  // over the same text split in only one way.
  return a.d->text == b.d->text && a.runs() == b.runs();
}

}  // namespace nv::platform
