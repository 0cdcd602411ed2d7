// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/TextStorage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <algorithm>
#include <utility>

#include "Platform/runtime/NotificationCenter.h"

namespace nv::platform {

namespace {

// Attribute edits of one batch kept apart: past this many, an edit joins
// the part nearest to it.
constexpr std::size_t attributePartLimit = 16;

// Adds `range` to `parts`, at most `attributePartLimit` of them. The runs a
// restyle writes into one place (a code block's colours) join each other,
// and a far place restyled in the same batch stays a part of its own,
// where their union would reach every paragraph in between.
void addAttributePart(std::vector<Range>& parts, Range range) {
  // Parts may overlap or arrive out of order here; editedAttributeRanges sorts and merges them
  // when asked.
  if (parts.size() < attributePartLimit) {
    parts.push_back(range);
    return;
  }
  // Units between the two ranges, 0 when they touch or overlap: a part (0, 5) and a range (8, 2)
  // are 3 apart.
  const auto gap = [&](Range part) {
    return std::max<qsizetype>({part.location - range.end(), range.location - part.end(), 0});
  };
  // The strict comparison keeps the earliest part on a tie. The union then also covers the text
  // between the two, so the list never grows past the limit.
  Range* nearest = &parts.front();
  for (Range& part : parts)
    if (gap(part) < gap(*nearest)) nearest = &part;
  *nearest = nearest->unionWith(range);
}

}  // namespace

TextStorage::TextStorage(QObject* parent) : QObject(parent) {}

TextStorage::TextStorage(const AttributedString& text, QObject* parent) : QObject(parent), AttributedString(text) {}

TextStorage::~TextStorage() = default;

bool TextStorage::validRange(Range range, const char* operation) const {
  // The length is compared with what is left after the location instead of adding the two, so a
  // huge length cannot overflow the sum. The location has to be checked first for that remainder
  // to make sense.
  if (range.location >= 0 && range.length >= 0 && range.location <= length() &&
      range.length <= length() - range.location) {
    return true;
  }
  qWarning("TextStorage::%s: range (%lld, %lld) outside the text of length %lld; ignored", operation,
           qlonglong(range.location), qlonglong(range.length), qlonglong(length()));
  return false;
}

void TextStorage::setAttributes(const AttributeDict& attributes, Range range) {
  if (!validRange(range, "setAttributes") || range.isEmpty()) return;
  // The text changes before record is called, since record takes length() as the length after the
  // edit and, outside a batch, calls the clients at once.
  AttributedString::setAttributes(attributes, range);
  record(EditedAttributes, range, 0, true);
}

void TextStorage::addAttribute(AttrKey key, const QVariant& value, Range range) {
  if (!validRange(range, "addAttribute") || range.isEmpty()) return;
  AttributedString::addAttribute(key, value, range);
  record(EditedAttributes, range, 0, true);
}

void TextStorage::addAttributes(const AttributeDict& attributes, Range range) {
  if (!validRange(range, "addAttributes") || range.isEmpty()) return;
  AttributedString::addAttributes(attributes, range);
  record(EditedAttributes, range, 0, true);
}

void TextStorage::removeAttribute(AttrKey key, Range range) {
  if (!validRange(range, "removeAttribute") || range.isEmpty()) return;
  AttributedString::removeAttribute(key, range);
  record(EditedAttributes, range, 0, true);
}

void TextStorage::replaceCharacters(Range range, const QString& text) {
  if (!validRange(range, "replaceCharacters") || (range.isEmpty() && text.isEmpty())) return;
  AttributedString::replaceCharacters(range, text);
  // The recorded range covers the new text, not the replaced one: 3 units at 10 replaced by 5 give
  // the range (10, 5) and a delta of 2.
  record(EditedCharacters, Range(range.location, text.size()), text.size() - range.length, false);
}

void TextStorage::replaceCharacters(Range range, const AttributedString& text) {
  if (!validRange(range, "replaceCharacters") || (range.isEmpty() && text.length() == 0)) return;
  const qsizetype inserted = text.length();
  // The very same text again (shared, so unchanged) with other attributes
  // edits attributes only: paragraphs, selection and checked spelling stay.
  const bool sameCharacters = range.location == 0 && range.length == length() && text.string().isSharedWith(string());
  // The inserted length and the sameCharacters test are taken before this call, because it changes
  // the length() and string() they are measured against.
  AttributedString::replaceCharacters(range, text);
  record(sameCharacters ? EditMask(EditedAttributes) : EditedCharacters | EditedAttributes,
         Range(range.location, inserted), inserted - range.length, sameCharacters);
}

// Going through replaceCharacters lets a string that shares this storage's characters count as an
// attribute edit.
void TextStorage::setAttributedString(const AttributedString& text) { replaceCharacters(Range(0, length()), text); }

void TextStorage::beginEditing() { ++editingLevel_; }

void TextStorage::endEditing() {
  if (editingLevel_ == 0) {
    qWarning("TextStorage::endEditing without beginEditing; ignored");
    return;
  }
  // Only the outermost end processes; a batch in which nothing was recorded leaves no pending
  // edit, and no one is called.
  if (--editingLevel_ == 0) processEditing();
}

// The false marks the edit as an announcement, so isAttributeWriteOnly() answers no for its whole
// batch even when the mask names attributes alone.
void TextStorage::edited(EditMask mask, Range range, qsizetype delta) { record(mask, range, delta, false); }

// Merges one edit, already made in the text, into pending_, and processes it at once when no batch
// is open.
void TextStorage::record(EditMask mask, Range range, qsizetype delta, bool attributeWrite) {
  Q_ASSERT(QThread::currentThread() == thread());
  mask &= EditedAttributes | EditedCharacters;
  if (mask == 0) return;
  // The text already has its new length, so the old one is worked back from delta. In the same way
  // range.length - delta is the number of units replaced, which cannot be negative.
  const qsizetype oldLength = length() - delta;
  if (range.location < 0 || range.length < 0 || range.end() > length() || range.length - delta < 0 || oldLength < 0) {
    qWarning(
        "TextStorage::edited: range (%lld, %lld) with change %lld does not fit the text of length %lld; "
        "ignored",
        qlonglong(range.location), qlonglong(range.length), qlonglong(delta), qlonglong(length()));
    return;
  }
  if (!pending_.isPending()) {
    pending_ = {range, delta, mask, attributeWrite && mask == EditedAttributes, {}};
    if (mask == EditedAttributes) pending_.attributeParts.push_back(range);
  } else {
    // Separate parts are kept only while the batch holds nothing but attribute edits. One
    // character edit empties the list for the rest of the batch, and the single range stands for
    // it all.
    if (mask == EditedAttributes && pending_.mask == EditedAttributes && !pending_.attributeParts.empty())
      addAttributePart(pending_.attributeParts, range);
    else
      pending_.attributeParts.clear();
    // Carry the earlier range through this edit, then take the union.
    const qsizetype replacedEnd = range.location + range.length - delta;  // before this edit
    // Moves a position from before this edit to after it; one inside the replaced text goes to the
    // near edge for a start and the far edge for an end. With (4, 6) pending and 3 units at 8
    // replaced by 5, replacedEnd is 11: the start 4 stays, the end 10 becomes 13, and the union is
    // (4, 9).
    auto map = [&](qsizetype p, bool isEnd) {
      if (p < range.location || (isEnd && p == range.location)) return p;
      if (p >= replacedEnd) return p + delta;
      return isEnd ? range.end() : range.location;
    };
    const Range carried = Range::fromBounds(map(pending_.range.location, false), map(pending_.range.end(), true));
    pending_.range = carried.unionWith(range);
    pending_.delta += delta;
    pending_.mask |= mask;
    pending_.attributeWriteOnly = pending_.attributeWriteOnly && attributeWrite && mask == EditedAttributes;
  }
  if (editingLevel_ == 0) processEditing();
}

std::vector<Range> TextStorage::editedAttributeRanges() const {
  std::vector<Range> parts = current_.attributeParts;
  std::sort(parts.begin(), parts.end(), [](Range a, Range b) { return a.location < b.location; });
  std::vector<Range> merged;
  // In sorted order a part can only join the last merged one. Touching parts join too: (0, 5) and
  // (5, 3) become (0, 8).
  for (const Range part : parts) {
    if (!merged.empty() && part.location <= merged.back().end())
      merged.back() = merged.back().unionWith(part);
    else
      merged.push_back(part);
  }
  return merged;
}

void TextStorage::processEditing() {
  if (processing_) return;  // the running pass picks the new edit up
  processing_ = true;
  while (pending_.isPending()) {
    // pending_ is emptied before anyone is called, so an edit made by a client starts a record of
    // its own, which the next turn of the loop takes up.
    current_ = std::exchange(pending_, Edit());
    // Clients may be added or removed during the calls, so the loop runs over a copy. Looking each
    // one up in the live list skips a client removed meanwhile, whose pointer may be dead; one
    // added meanwhile waits for the next edit.
    const std::vector<StorageClient*> clients = clients_;
    for (StorageClient* client : clients) {
      if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) client->processEditing(*this);
    }
    emit didProcessEditing(this);
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is no thread to compare with, and the notification is
    // posted.
    if (!app || app->thread() == thread()) {
      NotificationCenter::defaultCenter().post(DidProcessEditingNotification.toString(), this);
    }
    current_ = Edit();
  }
  processing_ = false;
}

// The storage does not own its clients, so each has to be removed before it is destroyed. Null and
// repeated clients are ignored.
void TextStorage::addClient(StorageClient* client) {
  if (client && std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TextStorage::removeClient(StorageClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

}  // namespace nv::platform
