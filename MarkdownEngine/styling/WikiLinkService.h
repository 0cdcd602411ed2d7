// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two forms of wiki links and image embeds. The file stores
// "[[target|id]]" (and "![[name|id|params]]"); the text view shows
// "[[target]]" and keeps what it dropped in a table keyed by each link's
// range in the shown text. Conversions go both ways, in UTF-16 units.
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

#include "Platform/text/Range.h"

class QRegularExpression;
class QRegularExpressionMatch;

namespace nv::platform {
class TextStorage;
class TextView;
}  // namespace nv::platform

namespace nv::WikiLinkService {

// The range of one link in the display text.
struct RangeKey {
  qint64 location = 0;
  qint64 length = 0;

  RangeKey() = default;
  RangeKey(qint64 location, qint64 length) : location(location), length(length) {}
  explicit RangeKey(platform::Range range) : location(range.location), length(range.length) {}
  friend bool operator==(const RangeKey&, const RangeKey&) = default;
};

inline size_t qHash(const RangeKey& key, size_t seed = 0) { return qHashMulti(seed, key.location, key.length); }

// What the display form of one link leaves out.
struct LinkMetadata {
  // Everything after the first "|" up to "]]": an identifier, for an embed
  // followed by "|"-separated parameters. Absent for a link without "|".
  std::optional<QString> id;
  // The link's range in the storage text.
  platform::Range storageRange;
  friend bool operator==(const LinkMetadata&, const LinkMetadata&) = default;
};

using MetadataTable = QHash<RangeKey, LinkMetadata>;

// A text in one form with the table of its links.
struct State {
  QString text;
  MetadataTable metadata;
  friend bool operator==(const State&, const State&) = default;
};

// A stored link: optional "!", "[[", the target, optional "|" and the id, "]]".
QStringView storagePattern();
// A shown link that is not an embed.
QStringView displayPattern();
// The storage pattern, compiled on first use (safely from any thread) and
// shared by every conversion.
const QRegularExpression& storageExpression();

// The display form of a storage text. With `nameForID`, a link's target
// shows as the current name of its identifier (the id's first non-empty
// "|" part) when the lookup answers a name without "|", "]" or a line break.
State makeDisplayState(const QString& storage,
                       const std::function<std::optional<QString>(const QString&)>& nameForID = {});

// The storage form of a display text. A link's identifier is the
// "NodeLinkID" string of `textStorage` at its target's first unit (an empty
// string drops it), else the table's entry for the link's range.
State makeStorageState(const QString& display, const MetadataTable& existingMetadata,
                       const platform::TextStorage* textStorage = nullptr);

// The storage state after one edit of the display text, from the state
// before it; nothing when the edit may touch a link (the caller then
// converts the whole text). `editedRange` is in the new display text;
// a change in length of the smallest 64-bit integer means "unknown".
std::optional<State> updatedStorageState(const QString& displayText, platform::Range editedRange, qint64 changeInLength,
                                         const QString& previousStorage, const MetadataTable& previousMetadata);

// The identifier of a clicked link: "NodeLinkID" at `index`, else the link
// value when it is a string.
std::optional<QString> resolveIdentifier(const QVariant& link, const platform::TextView& textView, qsizetype index);

// The display form of a fragment holding one stored link, and that link's id.
std::pair<QString, std::optional<QString>> displayFragmentAndID(const QString& fragment);

// Where the caret goes after `replacement` (storage form) has replaced the
// text at `displayRange`: right after its display form.
platform::Range caretRangeAfterReplacing(platform::Range displayRange, const QString& replacement);

// For an enumeration of storage-pattern matches: sets `found` and asks to
// stop (true) at the first match that carries an identifier.
bool matchHasIdentifier(const QRegularExpressionMatch& match, bool& found);

// Whether `text` holds "[[".
bool containsWikiLinkOpener(QStringView text);

}  // namespace nv::WikiLinkService
