// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A front matter: a block between "---" lines that opens on the document's
// first line. It is shown muted and left out of the HTML.
#include <QStringView>
#include <optional>

#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "Platform/text/Range.h"

namespace nv {

class FrontMatterExtension : public MarkdownExtension {
 public:
  static QString identifier() { return QStringLiteral("frontMatter"); }

  // From 0 to the end of the closing "---" line, its terminator included.
  // Fence lines and the 400-line window are those the block scanner uses.
  static std::optional<platform::Range> range(QStringView text);

  QString id() const override { return identifier(); }
  std::optional<BlockSyntax> block() const override;
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme& theme) const override;
  // Always empty.
  QString html(const QString& childrenHTML) const override;

  friend bool operator==(const FrontMatterExtension&, const FrontMatterExtension&) { return true; }
};

}  // namespace nv
