// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A syntax extension: an inline span between an opener and a closer and/or a
// fenced block, with the attributes and HTML it is shown with.
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/extensions/BlockSyntax.h"
#include "MarkdownEngine/syntax/extensions/InlineSyntax.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "Platform/text/AttributeDict.h"

namespace nv {

class MarkdownExtension {
 public:
  virtual ~MarkdownExtension() = default;

  // Names the extension; also the kind of its tokens and blocks.
  virtual QString id() const = 0;
  // The inline span, if the extension has one.
  virtual std::optional<InlineSyntax> inlineSyntax() const { return std::nullopt; }
  // The fenced block, if the extension has one.
  virtual std::optional<BlockSyntax> block() const { return std::nullopt; }
  // Attributes the styler sets on the extension's tokens.
  virtual platform::AttributeDict contentAttributes(const MarkdownEditorTheme& theme) const = 0;
  // The HTML of the whole construct around its already rendered content.
  virtual QString html(const QString& childrenHTML) const = 0;
};

using MarkdownExtensionRef = std::shared_ptr<const MarkdownExtension>;

// The extensions keyed by id; a later extension with the same id wins.
QHash<QString, MarkdownExtensionRef> extensionsByID(const std::vector<MarkdownExtensionRef>& extensions);

}  // namespace nv
