// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ":::" … ":::": a fenced container shown on a background colour.
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "Platform/graphics/Color.h"

namespace nv {

class ContainerExtension : public MarkdownExtension {
 public:
  static QString identifier() { return QStringLiteral("container"); }

  platform::Color backgroundColor;

  explicit ContainerExtension(platform::Color backgroundColor) : backgroundColor(backgroundColor) {}

  QString id() const override { return identifier(); }
  std::optional<BlockSyntax> block() const override;
  // The container's own background; the theme is not used.
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme& theme) const override;
  QString html(const QString& childrenHTML) const override;

  friend bool operator==(const ContainerExtension& a, const ContainerExtension& b) {
    return a.backgroundColor == b.backgroundColor;
  }
};

}  // namespace nv
