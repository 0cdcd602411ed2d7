// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours and corner radius of the outline list; system colours when a
// host gives none.
#include <QtGlobal>
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv {

struct MarkdownOutlineStyle {
  platform::Color selection;                       // the click flash; at half opacity the hover
  std::optional<platform::Color> selectionMarker;  // when set, hover and flash have square corners
  platform::Color text;                            // titles at depth 0 and 1
  platform::Color secondaryText;                   // deeper titles and the chevrons
  qreal radius = 0;                                // hover and flash corners are 0.8 times this

  friend bool operator==(const MarkdownOutlineStyle&, const MarkdownOutlineStyle&) = default;
};

// The corner radius of the hover and flash backgrounds: 5 without a style,
// square with a selection marker, else 0.8 times the style's radius.
inline qreal outlineHighlightRadius(const std::optional<MarkdownOutlineStyle>& style) {
  if (!style) return 5;
  if (style->selectionMarker) return 0;
  return 0.8 * style->radius;
}

}  // namespace nv
