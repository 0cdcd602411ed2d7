// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "~~text~~": struck-through text.
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"

namespace nv {

class StrikethroughExtension : public MarkdownExtension {
 public:
  static QString identifier() { return QStringLiteral("strikethrough"); }

  QString id() const override { return identifier(); }
  std::optional<InlineSyntax> inlineSyntax() const override;
  // A single strike line in the theme's strikethrough colour.
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme& theme) const override;
  QString html(const QString& childrenHTML) const override;

  friend bool operator==(const StrikethroughExtension&, const StrikethroughExtension&) { return true; }
};

}  // namespace nv
