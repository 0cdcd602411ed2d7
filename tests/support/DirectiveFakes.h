// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A directive that shows itself in a fixed way: a presentation for the form
// without a body, a style for its body.
#include <optional>
#include <utility>

#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"

namespace nv::test {

class ShowingDirective : public MarkdownDirective {
 public:
  ShowingDirective(QString name, DirectiveSyntax::Form form, DirectivePresentation presentation,
                   std::optional<DirectiveStyle> style = std::nullopt)
      : name_(std::move(name)), form_(form), presentation_(std::move(presentation)), style_(std::move(style)) {}
  DirectiveSyntax syntax() const override { return DirectiveSyntax(name_, form_, std::nullopt, {}, true); }
  DirectiveStyle style(const DirectiveArguments&, const DirectiveContext&) const override {
    return style_.value_or(DirectiveStyle::inherit());
  }
  DirectivePresentation presentation(const DirectiveArguments&, const DirectiveContext&) const override {
    return presentation_;
  }

 private:
  QString name_;
  DirectiveSyntax::Form form_;
  DirectivePresentation presentation_;
  std::optional<DirectiveStyle> style_;
};

// A directive without a body, shown as `presentation`.
inline MarkdownDirectiveRef presenting(QString name, DirectivePresentation presentation) {
  return std::make_shared<ShowingDirective>(std::move(name), DirectiveSyntax::Form::selfContained,
                                            std::move(presentation));
}

// A directive with a body that doubles its font size and colours it.
inline MarkdownDirectiveRef doublingSize(QString name, platform::Color color) {
  return std::make_shared<ShowingDirective>(
      std::move(name), DirectiveSyntax::Form::container, DirectivePresentation(),
      DirectiveStyle(DirectiveFontTransform(DirectiveFontTransform::Size::scale(2), std::nullopt, std::nullopt, {}),
                     {{platform::AttrKey::foregroundColor, QVariant::fromValue(color)}}));
}

}  // namespace nv::test
