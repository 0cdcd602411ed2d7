// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How an occurrence without content is shown while the caret is away from
// it: a named symbol, a text, a picture, or the source as typed.
#include <QString>
#include <optional>
#include <utility>

#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"

namespace nv {

class DirectivePresentation {
 public:
  enum class Tag { symbol, text, image, literal };

  // The source stays as written.
  DirectivePresentation() = default;

  static DirectivePresentation symbol(QString name, std::optional<platform::Color> tint) {
    DirectivePresentation p(Tag::symbol);
    p.text_ = std::move(name);
    p.tint_ = tint;
    return p;
  }
  static DirectivePresentation text(QString text) {
    DirectivePresentation p(Tag::text);
    p.text_ = std::move(text);
    return p;
  }
  static DirectivePresentation image(platform::PictureRef picture, double baselineOffset) {
    DirectivePresentation p(Tag::image);
    p.picture_ = std::move(picture);
    p.baselineOffset_ = baselineOffset;
    return p;
  }
  static DirectivePresentation literal() { return {}; }

  Tag tag() const { return tag_; }
  // The symbol's name (symbol) or the text shown (text).
  const QString& symbolName() const { return text_; }
  const QString& displayText() const { return text_; }
  const std::optional<platform::Color>& tint() const { return tint_; }
  const platform::PictureRef& picture() const { return picture_; }
  double baselineOffset() const { return baselineOffset_; }

 private:
  explicit DirectivePresentation(Tag tag) : tag_(tag) {}

  Tag tag_ = Tag::literal;
  QString text_;
  std::optional<platform::Color> tint_;
  platform::PictureRef picture_;
  double baselineOffset_ = 0;
};

}  // namespace nv
