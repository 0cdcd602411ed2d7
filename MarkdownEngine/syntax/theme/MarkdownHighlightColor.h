// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven colours of a coloured "==text==" highlight, their names, titles
// and the opaque background a highlight shows on a given background.
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv {

enum class MarkdownHighlightColor { red, orange, yellow, green, blue, indigo, purple };

namespace highlightcolor {

// Every colour in declaration order.
const std::array<MarkdownHighlightColor, 7>& allCases();
// The case name: "red", "orange", ...
QString rawValue(MarkdownHighlightColor color);
// Exactly one of the seven names (case-sensitive), or nothing.
std::optional<MarkdownHighlightColor> fromRawValue(QStringView raw);
// "#" and six upper-case hexadecimal digits, e.g. "#CB1B45".
QString hex(MarkdownHighlightColor color);
// The colour's own opaque sRGB value.
platform::Color color(MarkdownHighlightColor color);
// The title in the user's language ("Red · Kurenai" in English).
QString title(MarkdownHighlightColor color);
// The opaque colour a 22 % highlight shows on `background` (resolved in
// `appearance`); a background without a usable colour counts as white.
platform::Color backgroundColor(MarkdownHighlightColor color, const platform::Color& background,
                                platform::Appearance appearance = platform::Appearance::light);
// backgroundColor(on:) as "#RRGGBB", components rounded half away from zero.
QString backgroundHex(MarkdownHighlightColor color, const platform::Color& background,
                      platform::Appearance appearance = platform::Appearance::light);

}  // namespace highlightcolor

// The marker that closes a highlight written into the source: "==" for a plain
// highlight, "==<!--norvel:highlight=NAME-->" for a coloured one.
QString highlightClosingMarker(std::optional<MarkdownHighlightColor> color);

inline size_t qHash(MarkdownHighlightColor color, size_t seed = 0) { return ::qHash(int(color), seed); }

}  // namespace nv

template <>
struct std::hash<nv::MarkdownHighlightColor> {
  size_t operator()(nv::MarkdownHighlightColor color) const noexcept { return std::hash<int>()(int(color)); }
};
