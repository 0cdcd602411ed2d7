// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "@color(name){text}": colours its body with a named system colour, or a
// colour the host application defines under that name.
#include <QString>
#include <optional>

#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "Platform/graphics/Color.h"

namespace nv {

class ColorDirective : public MarkdownDirective {
 public:
  static QString identifier() { return QStringLiteral("color"); }

  // A standard name in any case ("red" … "brown", "gray" or "grey"); else
  // the host's colour of that name as written; else nothing.
  static std::optional<platform::Color> namedColor(const QString& name);

  QString id() const override { return identifier(); }
  DirectiveSyntax syntax() const override;
  // The named colour as foreground; an unknown or missing name changes nothing.
  DirectiveStyle style(const DirectiveArguments& arguments, const DirectiveContext& context) const override;
  // A span with the colour as written, or the body alone without a name.
  QString html(const DirectiveArguments& arguments, const QString& bodyHTML) const override;

  friend bool operator==(const ColorDirective&, const ColorDirective&) { return true; }
};

}  // namespace nv
