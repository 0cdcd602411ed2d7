// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "==text==": highlighted text, plain or in one of the seven highlight
// colours. A coloured highlight names its colour in an HTML comment that is
// part of its closing marker, so the source stays readable elsewhere.
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"

namespace nv {

class HighlightExtension : public MarkdownExtension {
 public:
  static QString identifier() { return QStringLiteral("highlight"); }

  // Absent: the plain highlight.
  std::optional<MarkdownHighlightColor> color;

  explicit HighlightExtension(std::optional<MarkdownHighlightColor> color) : color(color) {}

  // The seven coloured highlights in colour order, then the plain one, so
  // that a coloured closer is tried before the plain "==" (built once).
  static const std::vector<HighlightExtension>& all();
  // The colour whose id ("highlight." and its name) is exactly `id`.
  static std::optional<MarkdownHighlightColor> colorForID(QStringView id);
  // "highlight" or a coloured highlight's id.
  static bool isHighlightID(QStringView id);
  // The closer to write after a highlight of this colour (or a plain one).
  static QString closingMarker(std::optional<MarkdownHighlightColor> color);

  // "highlight", or "highlight." and the colour's name.
  QString id() const override;
  std::optional<InlineSyntax> inlineSyntax() const override;
  // A box behind the text: the theme's highlight colour, or the own colour at 22 %.
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme& theme) const override;
  // "<mark>…</mark>"; a coloured one names its colour and sets it as background.
  QString html(const QString& childrenHTML) const override;

  friend bool operator==(const HighlightExtension& a, const HighlightExtension& b) { return a.color == b.color; }
};

}  // namespace nv
