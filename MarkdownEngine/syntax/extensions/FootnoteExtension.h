// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "[^label]": a footnote reference, shown as a superscript link colour.
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"

namespace nv {

class FootnoteExtension : public MarkdownExtension {
 public:
  static QString identifier() { return QStringLiteral("footnote"); }

  QString id() const override { return identifier(); }
  // The label is kept as written, not parsed further, and never empty.
  std::optional<InlineSyntax> inlineSyntax() const override;
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme& theme) const override;
  QString html(const QString& childrenHTML) const override;

  friend bool operator==(const FootnoteExtension&, const FootnoteExtension&) { return true; }
};

}  // namespace nv
