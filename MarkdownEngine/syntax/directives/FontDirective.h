// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "@font(size: …, family: …, weight: …){text}": sets the size, family and
// weight of its body.
#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"

namespace nv {

class FontDirective : public MarkdownDirective {
 public:
  static QString identifier() { return QStringLiteral("font"); }

  QString id() const override { return identifier(); }
  DirectiveSyntax syntax() const override;
  // The font change; any argument problem shows the body in the theme's
  // disabled colour instead.
  DirectiveStyle style(const DirectiveArguments& arguments, const DirectiveContext& context) const override;
  // A span with the font declarations, or the body alone when there are none.
  QString html(const DirectiveArguments& arguments, const QString& bodyHTML) const override;

  friend bool operator==(const FontDirective&, const FontDirective&) { return true; }
};

}  // namespace nv
