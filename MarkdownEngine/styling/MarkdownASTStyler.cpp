// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/MarkdownASTStyler.h"

#include <QFontDatabase>

namespace nv::MarkdownASTStyler {

using platform::AttrKey;
using platform::Range;

// Decides whether the caret touches a span, builds the attributes that make a marker vanish, and
// adds italic or bold to a font where the family has a matching face. The first two read the
// shared Ctx; the font helper depends on its arguments and on the fonts Qt lists.
bool isActive(Range range, const Ctx& ctx) {
  const qsizetype caret = ctx.caret;
  if (range.location <= caret && caret < range.end()) return true;
  // From here the caret can count only by standing right at the end. The bounds tests keep the
  // read of the character before it inside the text.
  if (caret != range.end() || range.length < 1 || caret < 1 || caret > ctx.ns.size()) return false;
  const char16_t before = ctx.ns[caret - 1].unicode();
  return before != u'\n' && before != u'\r';
}

platform::AttributeDict hiddenMarkerAttributes(const Ctx& ctx) {
  return {{AttrKey::font, QVariant::fromValue(ctx.inlineMarkerFont)},
          {AttrKey::foregroundColor, QVariant::fromValue(platform::Color::clear())},
          {AttrKey::zeroAdvance, true}};
}

namespace {

constexpr quint32 italicTrait = 1;
constexpr quint32 boldTrait = 2;
constexpr int boldWeight = QFont::DemiBold;

// Whether the family has a face of this slant and boldness.
bool familyHasFace(const QString& family, bool italic, bool bold) {
  const QStringList styles = QFontDatabase::styles(family);
  return std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
    const QFont face = QFontDatabase::font(family, style, 12);
    // Slant and boldness must both match, so a bold upright face does not satisfy a request for
    // bold italic.
    return (face.style() != QFont::StyleNormal) == italic && (face.weight() >= boldWeight) == bold;
  });
}

}  // namespace

QFont fontAddingTraits(quint32 mask, const QFont& font) {
  QFont result = font;
  if (mask & italicTrait) result.setItalic(true);
  // A font that is already DemiBold or heavier keeps its weight, so a Black face is not lowered to
  // Bold.
  if ((mask & boldTrait) && font.weight() < boldWeight) result.setWeight(QFont::Bold);
  if (result == font) return font;
  if (!familyHasFace(font.family(), result.italic(), result.weight() >= boldWeight)) return font;
  return result;
}

}  // namespace nv::MarkdownASTStyler
