// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the lines of a paragraph are placed: indents, alignment, line heights,
// spacing, wrapping and tab stops. A value compared field by field; the
// attribute value of AttrKey::paragraphStyle.
#include <QMetaType>
#include <vector>

#include "Platform/text/TextTab.h"

namespace nv::platform {

enum class LineBreakMode { wordWrap, charWrap, clip };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::left;
  qreal firstLineHeadIndent = 0;
  qreal headIndent = 0;
  qreal tailIndent = 0;  // <= 0: inset from the trailing edge; > 0: line length from the leading edge
  qreal lineSpacing = 0;
  qreal paragraphSpacing = 0;
  qreal paragraphSpacingBefore = 0;
  qreal minimumLineHeight = 0;   // 0: none
  qreal maximumLineHeight = 0;   // 0: none
  qreal lineHeightMultiple = 0;  // 0: none
  LineBreakMode lineBreakMode = LineBreakMode::wordWrap;
  std::vector<TextTab> tabStops = defaultTabStops();
  qreal defaultTabInterval = 0;  // 0: no stops after the last one

  // Twelve left stops every 28 points, the stops of a plain paragraph.
  static std::vector<TextTab> defaultTabStops();

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

}  // namespace nv::platform

Q_DECLARE_METATYPE(nv::platform::ParagraphStyle)
