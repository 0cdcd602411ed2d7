// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"

#include "MarkdownEngine/syntax/model/AttributeKeys.h"

namespace nv {

namespace {

// Defines plain and coloured highlights as one type whose optional colour drives the id, the
// closing marker, the editor background and the HTML. All variants open with "==", so the closing
// marker and the order of the shared list tell them apart.
constexpr double highlightAlpha = 0.22;

}  // namespace

const std::vector<HighlightExtension>& HighlightExtension::all() {
  static const std::vector<HighlightExtension> extensions = [] {
    std::vector<HighlightExtension> list;
    for (MarkdownHighlightColor c : highlightcolor::allCases()) list.emplace_back(c);
    list.emplace_back(std::nullopt);
    return list;
  }();
  return extensions;
}

// Compares with the whole id that each colour builds, so the plain id and an unknown name after
// the dot both give nothing.
std::optional<MarkdownHighlightColor> HighlightExtension::colorForID(QStringView id) {
  for (MarkdownHighlightColor c : highlightcolor::allCases()) {
    if (id == HighlightExtension(c).id()) return c;
  }
  return std::nullopt;
}

bool HighlightExtension::isHighlightID(QStringView id) { return id == identifier() || colorForID(id).has_value(); }

QString HighlightExtension::closingMarker(std::optional<MarkdownHighlightColor> color) {
  return highlightClosingMarker(color);
}

QString HighlightExtension::id() const {
  if (!color) return identifier();
  return identifier() + u'.' + highlightcolor::rawValue(*color);
}

std::optional<InlineSyntax> HighlightExtension::inlineSyntax() const {
  if (!color) return InlineSyntax(QStringLiteral("=="), QStringLiteral("=="), true, true, true, false);
  // Unlike the plain form, a coloured highlight may be empty; the other flags are the same.
  return InlineSyntax(QStringLiteral("=="), closingMarker(color), true, false, true, false);
}

platform::AttributeDict HighlightExtension::contentAttributes(const MarkdownEditorTheme& theme) const {
  const platform::Color background =
      color ? highlightcolor::color(*color).withAlphaComponent(highlightAlpha) : theme.highlightColor;
  return {{attr::markdownBlockBackground(), QVariant::fromValue(background)}};
}

QString HighlightExtension::html(const QString& childrenHTML) const {
  if (!color) return QStringLiteral("<mark>") + childrenHTML + QStringLiteral("</mark>");
  const QColor own(highlightcolor::hex(*color));
  // The opacity repeats highlightAlpha as text, so both must change together to keep the HTML and
  // the editor alike.
  const QString css = QStringLiteral("rgba(%1, %2, %3, 0.22)").arg(own.red()).arg(own.green()).arg(own.blue());
  // Browsers give mark a text colour of its own, so "color: inherit" is needed to keep that of the
  // surrounding text.
  return QStringLiteral("<mark data-norvel-highlight=\"") + highlightcolor::rawValue(*color) +
         QStringLiteral("\" style=\"background-color: ") + css + QStringLiteral("; color: inherit\">") + childrenHTML +
         QStringLiteral("</mark>");
}

}  // namespace nv
