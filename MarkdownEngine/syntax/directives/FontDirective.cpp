// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/FontDirective.h"

#include <QStringList>

#include "Platform/text/HTMLEscape.h"
#include "Platform/text/NumberText.h"

namespace nv {

namespace {

// Implements a directive with three optional arguments whose labels are shared by the declared
// syntax and the lookups. The arguments then take one of two paths. The editor style resolves the
// size to an absolute number against the inherited font, while the HTML keeps em and percent for
// the browser to resolve. Diagnostics are looked at by the style alone.
const QString& sizeLabel() {
  static const QString label = QStringLiteral("size");
  return label;
}
const QString& familyLabel() {
  static const QString label = QStringLiteral("family");
  return label;
}
const QString& weightLabel() {
  static const QString label = QStringLiteral("weight");
  return label;
}

// A missing weight compares unequal to "bold" and so counts as not bold.
bool isBold(const DirectiveArguments& arguments) { return arguments.string(weightLabel()) == QStringLiteral("bold"); }

// The size in CSS: points become pixels; em and percent stay relative to
// the surrounding text, as they are in the editor.
std::optional<QString> cssSize(const DirectiveValue& size) {
  // The number is kept and only the suffix is added, so a size of 12 becomes 12px without any
  // scaling by screen resolution.
  if (size.tag() == DirectiveValue::Tag::number) return platform::formatDouble(size.value()) + QStringLiteral("px");
  if (size.tag() != DirectiveValue::Tag::length) return std::nullopt;
  const QString number = platform::formatDouble(size.value());
  switch (size.unit()) {
    case DirectiveUnit::none:
    case DirectiveUnit::point:
      return number + QStringLiteral("px");
    case DirectiveUnit::em:
      return number + QStringLiteral("em");
    case DirectiveUnit::percent:
      return number + QStringLiteral("%");
  }
  return std::nullopt;
}

}  // namespace

DirectiveSyntax FontDirective::syntax() const {
  using Kind = DirectiveParameter::Kind;
  // The absent marker leaves the choice to the registry's default, and the final true has the body
  // parsed as inline Markdown.
  return DirectiveSyntax(
      identifier(), DirectiveSyntax::Form::container, std::nullopt,
      {DirectiveParameter(sizeLabel(), Kind::length(), false, std::nullopt,
                          QStringLiteral("Point size, or 1.5em / 120% relative to the surrounding text.")),
       DirectiveParameter(familyLabel(), Kind::string(), false, std::nullopt,
                          QStringLiteral("Font family name; falls back to the editor font when unavailable.")),
       DirectiveParameter(weightLabel(), Kind::keyword({QStringLiteral("regular"), QStringLiteral("bold")}), false,
                          DirectiveValue::keyword(QStringLiteral("regular")), QStringLiteral("Font weight."))},
      true);
}

DirectiveStyle FontDirective::style(const DirectiveArguments& arguments, const DirectiveContext& context) const {
  // Checked before any argument is read, so one bad argument drops the whole font change, even if
  // the others are usable.
  if (!arguments.diagnostics.empty()) {
    return DirectiveStyle(DirectiveFontTransform::inherit(),
                          {{platform::AttrKey::foregroundColor, QVariant::fromValue(context.theme.disabledText)}});
  }
  // Relative sizes refer to the font's own size: points, or pixels for a
  // font made in pixels, as the font transform reads it.
  const QFont& inherited = context.inheritedFont;
  // Qt reports a point size of -1 for a font set in pixels, so a value that is not positive
  // selects the pixel size. With a 16 point font, 1.5em becomes 24.
  const double reference = inherited.pointSizeF() > 0 ? inherited.pointSizeF() : inherited.pixelSize();

  std::optional<DirectiveFontTransform::Size> size;
  if (const auto points = arguments.length(sizeLabel(), reference)) {
    size = DirectiveFontTransform::Size::absolute(*points);
  }
  std::optional<DirectiveFontTransform::Traits> traits;
  // Only bold sets traits. A regular weight leaves them absent, just like no weight at all.
  if (isBold(arguments)) traits = DirectiveFontTransform::Traits(DirectiveFontTransform::Trait::bold);
  return DirectiveStyle(DirectiveFontTransform(size, traits, arguments.string(familyLabel()), {}), {});
}

QString FontDirective::html(const DirectiveArguments& arguments, const QString& bodyHTML) const {
  QStringList declarations;
  // Takes the value itself rather than a resolved length, because its unit has to survive into the
  // CSS.
  if (const auto size = arguments[sizeLabel()]) {
    if (const auto css = cssSize(*size)) declarations << QStringLiteral("font-size:") + *css;
  }
  // Escaped: a quoted family may hold quotes and angle brackets.
  if (const auto family = arguments.string(familyLabel())) {
    declarations << QStringLiteral("font-family:") + htmlEscape(*family);
  }
  if (isBold(arguments)) declarations << QStringLiteral("font-weight:bold");
  if (declarations.isEmpty()) return bodyHTML;
  // Declarations keep the order size, family, weight: 1.5em with bold gives
  // "font-size:1.5em;font-weight:bold".
  return QStringLiteral("<span style=\"") + declarations.join(u';') + QStringLiteral("\">") + bodyHTML +
         QStringLiteral("</span>");
}

}  // namespace nv
