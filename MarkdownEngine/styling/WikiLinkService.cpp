// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/WikiLinkService.h"

#include <QRegularExpression>
#include <limits>

#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/text/TextBufferPool.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextView.h"

namespace nv::WikiLinkService {

namespace {

using platform::Range;

// Converts wiki links between the stored text, which carries identifiers, and the shown text,
// whose dropped parts go into a table keyed by shown range. makeDisplayState builds the shown form
// and its table; makeStorageState rescans shown text and takes identifiers back from the text
// storage or that table. For a small edit updatedStorageState patches the previous result and
// answers nothing when a link may be involved, so its caller must be ready to convert the whole
// text. No state is kept between calls except the compiled pattern.
constexpr qint64 longestIncrementalEdit = 4096;
// Edits this close to a link are converted whole.
constexpr qint64 linkMargin = 3;

// A "|" in the name would read as the start of an identifier, and "]" or a line break would end
// the link early, so such names leave the stored target in place.
bool isUsableName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'|') && !name.contains(u']') && !name.contains(u'\n') &&
         !name.contains(u'\r');
}

// The first non-empty "|" part of an id, or the whole id.
QString lookupKey(const QString& id) {
  // Empty parts are skipped, so "|x|y" gives "x"; an id made only of "|" falls through and is
  // returned whole.
  for (QStringView part : QStringView(id).split(u'|')) {
    if (!part.isEmpty()) return part.toString();
  }
  return id;
}

struct DisplayLink {
  qsizetype location = 0;  // "!" of an embed, else the first "["
  qsizetype length = 0;
  bool embed = false;
};

// The links of a display text in order: "[[", no "]", CR or LF, "]]"; an
// embed when "!" comes right before.
std::vector<DisplayLink> displayLinks(QStringView text) {
  std::vector<DisplayLink> links;
  const qsizetype n = text.size();
  if (n < 4) return links;
  qsizetype i = 0;
  while (i + 1 < n) {
    if (text[i] != u'[' || text[i + 1] != u'[') {
      ++i;
      continue;
    }
    qsizetype j = i + 2;
    bool closed = false;
    while (j < n) {
      const QChar c = text[j];
      if (c == u'\n' || c == u'\r') break;
      if (c == u']') {
        closed = j + 1 < n && text[j + 1] == u']';
        break;
      }
      ++j;
    }
    if (!closed) {
      // Moves on by one unit, not past the scanned text, so a later opener is still found: in
      // "[[a]b [[c]]" the first "[[" fails at the lone "]" and "[[c]]" is matched.
      ++i;
      continue;
    }
    // In "a![[b]]" the opener is at 2, so the link starts at 1 and its length is 5 + 2 - 1 = 6.
    const bool embed = i > 0 && text[i - 1] == u'!';
    const qsizetype start = embed ? i - 1 : i;
    links.push_back({start, j + 2 - start, embed});
    i = j + 2;
  }
  return links;
}

std::optional<QString> storedIdentifier(const platform::TextStorage* storage, qsizetype index,
                                        const MetadataTable& table, RangeKey key) {
  // A string attribute wins even when empty, which keeps the table from bringing back an
  // identifier that was dropped. An index out of range or a value of another type falls through to
  // the table.
  if (storage && index >= 0 && index < storage->length()) {
    const QVariant value = storage->attribute(attr::wikiLinkID(), index);
    if (value.metaType() == QMetaType::fromType<QString>()) return value.toString();
  }
  const auto entry = table.constFind(key);
  if (entry != table.constEnd()) return entry->id;
  return std::nullopt;
}

}  // namespace

QStringView storagePattern() { return u"!?\\[\\[([^\\|\\]\\r\\n]*)(?:\\|([^\\]\\r\\n]+))?\\]\\]"; }

QStringView displayPattern() { return u"(?<!!)\\[\\[([^\\]\\r\\n]*)\\]\\]"; }

const QRegularExpression& storageExpression() {
  static const QRegularExpression expression(storagePattern().toString());
  return expression;
}

bool containsWikiLinkOpener(QStringView text) { return text.contains(u"[["); }

// `found` is left untouched when the match has no identifier, so the caller must initialise it.
bool matchHasIdentifier(const QRegularExpressionMatch& match, bool& found) {
  if (match.capturedStart(2) < 0) return false;
  found = true;
  return true;
}

State makeDisplayState(const QString& storage, const std::function<std::optional<QString>(const QString&)>& nameForID) {
  if (!containsWikiLinkOpener(storage)) return {storage, {}};
  // The shown text is built only from the first link shown otherwise than
  // stored; until then (and for a text with no such link) it is the stored
  // text itself, shared.
  State display;
  bool building = false;
  qsizetype cursor = 0;
  qsizetype shift = 0;  // shown minus stored location so far
  for (auto it = storageExpression().globalMatch(storage); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    // Carries the length differences of earlier links: in "[[a|7]] [[b|8]]" the first link shrinks
    // from 7 to 5, so the second, stored at 8, is shown at 6.
    const qsizetype location = match.capturedStart() + shift;
    const bool embed = storage[match.capturedStart()] == u'!';
    QString target = match.captured(1);
    std::optional<QString> id;
    if (match.capturedStart(2) >= 0 && match.capturedLength(2) > 0) id = match.captured(2);
    if (nameForID && id) {
      const std::optional<QString> name = nameForID(lookupKey(*id));
      if (name && isUsableName(*name)) target = *name;
    }
    const QString link = (embed ? QStringLiteral("![[") : QStringLiteral("[[")) + target + QStringLiteral("]]");
    if (!building && QStringView(link) != match.capturedView(0)) {
      building = true;
      display.text.reserve(storage.size());
      // Every link before this one is shown as stored, so restarting at 0 copies that whole
      // stretch verbatim with the next append.
      cursor = 0;
    }
    if (building) {
      display.text += QStringView(storage).mid(cursor, match.capturedStart() - cursor);
      display.text += link;
    }
    // Recorded even for links without an identifier and while the text is still shared, because
    // the incremental update relies on the table to know where links are.
    display.metadata.insert(RangeKey(location, link.size()),
                            LinkMetadata{id, Range(match.capturedStart(), match.capturedLength())});
    shift += link.size() - match.capturedLength();
    cursor = match.capturedEnd();
  }
  if (building) {
    display.text += QStringView(storage).mid(cursor);
  } else {
    display.text = storage;
  }
  return display;
}

// Copies the text between links unchanged and rebuilds each link with its identifier. The new
// table keeps the shown range as key and records where the link lands in the output.
State makeStorageState(const QString& display, const MetadataTable& existingMetadata,
                       const platform::TextStorage* textStorage) {
  if (!containsWikiLinkOpener(display)) return {display, {}};
  State storage;
  qsizetype cursor = 0;
  for (const DisplayLink& link : displayLinks(display)) {
    storage.text += QStringView(display).mid(cursor, link.location - cursor);
    const qsizetype prefixLength = link.embed ? 3 : 2;
    const QStringView prefix = QStringView(display).mid(link.location, prefixLength);
    const QStringView inner = QStringView(display).mid(link.location + prefixLength, link.length - prefixLength - 2);
    const RangeKey key(link.location, link.length);
    // "[[]]" has no target unit to carry the attribute, so it is read at the link's first unit,
    // where styleWikiLink puts it in that case.
    const qsizetype innerStart = inner.isEmpty() ? link.location : link.location + prefixLength;
    const std::optional<QString> id = storedIdentifier(textStorage, innerStart, existingMetadata, key);
    const qsizetype start = storage.text.size();
    storage.text += prefix;
    storage.text += inner;
    if (id && !id->isEmpty()) {
      storage.text += u'|';
      storage.text += *id;
    }
    storage.text += QStringView(u"]]");
    storage.metadata.insert(key, LinkMetadata{id, Range(start, storage.text.size() - start)});
    cursor = link.location + link.length;
  }
  storage.text += QStringView(display).mid(cursor);
  return storage;
}

std::optional<State> updatedStorageState(const QString& displayText, Range editedRange, qint64 changeInLength,
                                         const QString& previousStorage, const MetadataTable& previousMetadata) {
  const qint64 loc = editedRange.location;
  const qint64 len = editedRange.length;
  const qint64 size = displayText.size();
  // The smallest integer is refused before the subtraction below, which would overflow with it;
  // `size - len` likewise avoids adding two unchecked values.
  if (changeInLength == std::numeric_limits<qint64>::min() || editedRange.location == platform::NotFound || loc < 0 ||
      len < 0 || len > longestIncrementalEdit || loc > size - len)
    return std::nullopt;
  // Length of the replaced text in the previous version: one character typed over three selected
  // gives 1 - (-2) = 3.
  const qint64 old = len - changeInLength;
  if (old < 0) return std::nullopt;

  // The margin lets a single typed bracket be seen together with its neighbours, as when a second
  // "[" completes an opener.
  const qint64 windowStart = std::max<qint64>(loc - linkMargin, 0);
  const QStringView window =
      QStringView(displayText).mid(windowStart, std::min(loc + len + linkMargin, size) - windowStart);
  if (window.contains(u"[[") || window.contains(u"]]")) return std::nullopt;

  // Taking out a "]" or a line break can join a "[[" and a "]]" far apart
  // into a new link, which only a whole conversion finds.
  const auto mayJoinLink = [&](qint64 storageLocation) {
    const QStringView removed = QStringView(previousStorage).mid(storageLocation, old);
    return (removed.contains(u']') || removed.contains(u'\n') || removed.contains(u'\r')) &&
           containsWikiLinkOpener(displayText);
  };
  if (previousMetadata.isEmpty()) {
    if (mayJoinLink(loc)) return std::nullopt;
    return State{displayText, {}};
  }

  // In previous shown positions, valid because the text before the edit is the same in both
  // versions. With loc 20 and old 2 it covers 17 up to 25.
  const Range touched(windowStart, old + 2 * linkMargin);
  qint64 storageShift = 0;
  for (auto it = previousMetadata.constBegin(); it != previousMetadata.constEnd(); ++it) {
    if (Range(it.key().location, it.key().length).intersects(touched)) return std::nullopt;
    // Each link before the edit adds its stored minus shown length: "[[a|7]]" adds 7 - 5 = 2, so
    // an edit shown at 10 lies at 12 in storage. The table is unordered, which a plain sum
    // tolerates.
    if (it.key().location < loc) storageShift += it->storageRange.length - it.key().length;
  }
  const qint64 s = loc + storageShift;
  if (s < 0 || s > previousStorage.size() - old || mayJoinLink(s)) return std::nullopt;

  State updated;
  // Links stored as shown leave the stored text equal to the shown one: it is
  // shared, not copied with the edit spliced in.
  bool storedAsShown = previousStorage.size() - old + len == size;
  for (auto it = previousMetadata.constBegin(); storedAsShown && it != previousMetadata.constEnd(); ++it)
    storedAsShown = (!it->id || it->id->isEmpty()) && it->storageRange == Range(it.key().location, it.key().length);
  if (storedAsShown) {
    updated.text = displayText;
  } else {
    updated.text =
        platform::textbuffers::replaced(previousStorage, Range(s, old), QStringView(displayText).mid(loc, len));
  }
  for (auto it = previousMetadata.constBegin(); it != previousMetadata.constEnd(); ++it) {
    // No link straddles the edit, since those returned above. Links before it keep their ranges;
    // later ones move by the same amount in both texts.
    if (it.key().location < loc + old) {
      updated.metadata.insert(it.key(), *it);
    } else {
      LinkMetadata moved = *it;
      moved.storageRange.location += changeInLength;
      updated.metadata.insert(RangeKey(it.key().location + changeInLength, it.key().length), moved);
    }
  }
  return updated;
}

std::optional<QString> resolveIdentifier(const QVariant& link, const platform::TextView& textView, qsizetype index) {
  const platform::TextStorage& storage = textView.textStorage();
  if (index >= 0 && index < storage.length()) {
    const QVariant value = storage.attribute(attr::wikiLinkID(), index);
    if (value.metaType() == QMetaType::fromType<QString>()) return value.toString();
  }
  if (link.metaType() == QMetaType::fromType<QString>()) return link.toString();
  return std::nullopt;
}

// Expects one link: the table is unordered, so with several the id taken would be arbitrary.
std::pair<QString, std::optional<QString>> displayFragmentAndID(const QString& fragment) {
  const State display = makeDisplayState(fragment);
  std::optional<QString> id;
  if (!display.metadata.isEmpty()) id = display.metadata.constBegin()->id;
  return {display.text, id};
}

// Only the location of `displayRange` counts: "[[a|7]]" put at 10 shows as "[[a]]", giving a caret
// at 15.
Range caretRangeAfterReplacing(Range displayRange, const QString& replacement) {
  return Range(displayRange.location + makeDisplayState(replacement).text.size(), 0);
}

}  // namespace nv::WikiLinkService
