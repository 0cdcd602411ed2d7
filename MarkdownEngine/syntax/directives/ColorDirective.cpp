// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/ColorDirective.h"

#include <QHash>

#include "Platform/graphics/NamedColors.h"
#include "Platform/text/HTMLEscape.h"

namespace nv {

namespace {

using platform::SystemColor;

// Built on the first call and kept for the life of the program. The keys are all lower case, so a
// caller has to lower its text before looking it up, as namedColor() does.
const QHash<QString, SystemColor>& standardColors() {
  static const QHash<QString, SystemColor> table = {
      {QStringLiteral("red"), SystemColor::systemRed},       {QStringLiteral("orange"), SystemColor::systemOrange},
      {QStringLiteral("yellow"), SystemColor::systemYellow}, {QStringLiteral("green"), SystemColor::systemGreen},
      {QStringLiteral("mint"), SystemColor::systemMint},     {QStringLiteral("teal"), SystemColor::systemTeal},
      {QStringLiteral("cyan"), SystemColor::systemCyan},     {QStringLiteral("blue"), SystemColor::systemBlue},
      {QStringLiteral("indigo"), SystemColor::systemIndigo}, {QStringLiteral("purple"), SystemColor::systemPurple},
      {QStringLiteral("pink"), SystemColor::systemPink},     {QStringLiteral("brown"), SystemColor::systemBrown},
      {QStringLiteral("gray"), SystemColor::systemGray},     {QStringLiteral("grey"), SystemColor::systemGray},
  };
  return table;
}

// The text of the first positional value when it is a string or keyword.
std::optional<QString> colorName(const DirectiveArguments& arguments) {
  // front() on an empty list is undefined, so a directive without a usable positional value leaves
  // here.
  if (arguments.positional.empty()) return std::nullopt;
  return arguments.positional.front().asString();
}

}  // namespace

std::optional<platform::Color> ColorDirective::namedColor(const QString& name) {
  // Case is folded for this lookup alone: "Red" finds the "red" entry. Because the table is asked
  // first, another colour registered as "red" is not reached.
  const auto it = standardColors().constFind(name.toLower());
  if (it != standardColors().constEnd()) return platform::Color::system(*it);
  return platform::namedcolors::find(name);
}

DirectiveSyntax ColorDirective::syntax() const {
  // The empty word list lets any word through argument conversion, so an unknown colour name is
  // not a type mismatch; it is settled later, in style().
  return DirectiveSyntax(identifier(), DirectiveSyntax::Form::container, std::nullopt,
                         {DirectiveParameter(std::nullopt, DirectiveParameter::Kind::keyword({}), true, std::nullopt,
                                             QStringLiteral("Standard colour name, or a colour name your "
                                                            "application defines."))},
                         true);
}

DirectiveStyle ColorDirective::style(const DirectiveArguments& arguments, const DirectiveContext&) const {
  const auto name = colorName(arguments);
  if (!name) return DirectiveStyle::inherit();
  const auto color = namedColor(*name);
  // An unknown name ends here without a colour, whereas html() writes the name out without looking
  // it up.
  if (!color) return DirectiveStyle::inherit();
  // The font stays inherited; the foreground colour is the one attribute set.
  return DirectiveStyle(DirectiveFontTransform::inherit(),
                        {{platform::AttrKey::foregroundColor, QVariant::fromValue(*color)}});
}

QString ColorDirective::html(const DirectiveArguments& arguments, const QString& bodyHTML) const {
  const auto name = colorName(arguments);
  // The body goes out unchanged, with no empty span around it.
  if (!name) return bodyHTML;
  // Escaped: a quoted name may hold quotes and angle brackets.
  return QStringLiteral("<span style=\"color:") + htmlEscape(*name) + QStringLiteral("\">") + bodyHTML +
         QStringLiteral("</span>");
}

}  // namespace nv
