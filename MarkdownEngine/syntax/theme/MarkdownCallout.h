// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five callout kinds ("> [!NOTE] Title" headers), their titles and colours.
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

#include "Platform/graphics/Color.h"
#include "Platform/text/Range.h"

namespace nv {

enum class MarkdownCallout { note, tip, important, warning, caution };

namespace callout {

// Every kind in declaration order.
const std::array<MarkdownCallout, 5>& allCases();
// "note", "tip", "important", "warning", "caution".
QString rawValue(MarkdownCallout kind);
// Exactly one of the five raw values, or nothing.
std::optional<MarkdownCallout> fromRawValue(QStringView raw);
// The kind's title in the user's language ("Note", "Tip", ...).
QString title(MarkdownCallout kind);
// "#" and six lower-case hexadecimal digits.
QString cssColor(MarkdownCallout kind);
// The desktop's colour of the kind (blue, green, purple, orange, red); the
// editor draws with its theme's colour, which falls back to this one.
platform::Color color(MarkdownCallout kind);
// The symbol drawn as the kind's icon ("info.circle", "lightbulb", ...).
QString symbolName(MarkdownCallout kind);

}  // namespace callout

// Where the parts of a "[!kind]" header lie, in offsets of the parsed text.
struct CalloutHeader {
  MarkdownCallout kind = MarkdownCallout::note;
  platform::Range openingMarker;  // "[!"
  platform::Range kindText;       // the letters, as typed
  platform::Range closingMarker;  // "]"
  friend bool operator==(const CalloutHeader&, const CalloutHeader&) = default;
};

// The header starting exactly at `start` and ending before `end`: "[!", one
// or more letters naming a kind in any letter case, "]". Nothing when the
// text there is anything else.
std::optional<CalloutHeader> parseCalloutHeader(QStringView text, qsizetype start, qsizetype end);

// A callout header at the very start of `line` (quote markers already
// removed): "[!" letters "]" and an optional title after it, trimmed of
// horizontal white space.
std::optional<std::pair<MarkdownCallout, QString>> calloutHeader(QStringView line);

inline size_t qHash(MarkdownCallout kind, size_t seed = 0) { return ::qHash(int(kind), seed); }

}  // namespace nv

template <>
struct std::hash<nv::MarkdownCallout> {
  size_t operator()(nv::MarkdownCallout kind) const noexcept { return std::hash<int>()(int(kind)); }
};
