// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Minimal extensions and directives for the registry and argument tests.
#include <memory>
#include <optional>
#include <utility>

#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"

namespace nv::test {

class FakeExtension : public MarkdownExtension {
 public:
  FakeExtension(QString id, std::optional<InlineSyntax> inlineSyntax, std::optional<BlockSyntax> block)
      : id_(std::move(id)), inline_(std::move(inlineSyntax)), block_(std::move(block)) {}
  QString id() const override { return id_; }
  std::optional<InlineSyntax> inlineSyntax() const override { return inline_; }
  std::optional<BlockSyntax> block() const override { return block_; }
  platform::AttributeDict contentAttributes(const MarkdownEditorTheme&) const override { return {}; }
  // The children's HTML passes through with no wrapper, so rendered output carries no trace of the
  // extension.
  QString html(const QString& childrenHTML) const override { return childrenHTML; }

 private:
  QString id_;
  std::optional<InlineSyntax> inline_;
  std::optional<BlockSyntax> block_;
};

// Uses every default of the interface except the id when one is given.
class FakeDirective : public MarkdownDirective {
 public:
  explicit FakeDirective(DirectiveSyntax syntax, std::optional<QString> id = std::nullopt)
      : syntax_(std::move(syntax)), id_(std::move(id)) {}
  // The qualified call reaches the base class's default id; an unqualified `id()` here would call
  // itself without end.
  QString id() const override { return id_ ? *id_ : MarkdownDirective::id(); }
  DirectiveSyntax syntax() const override { return syntax_; }

 private:
  DirectiveSyntax syntax_;
  std::optional<QString> id_;
};

inline MarkdownExtensionRef inlineExtension(QString id, QString open, QString close, bool parsesContent = true,
                                            bool requiresNonEmpty = true) {
  return std::make_shared<FakeExtension>(
      std::move(id), InlineSyntax(std::move(open), std::move(close), parsesContent, requiresNonEmpty, false, false),
      std::nullopt);
}

// The inline syntax is nullopt, so only the fence can match. `documentStartOnly` is off unless the
// test asks for it.
inline MarkdownExtensionRef blockExtension(QString id, QString fence, bool documentStartOnly = false) {
  return std::make_shared<FakeExtension>(std::move(id), std::nullopt, BlockSyntax(std::move(fence), documentStartOnly));
}

// With a name alone this gives a container with no marker whose body is parsed, and its id is the
// interface's default. Passing `id` replaces that default without touching the name.
inline MarkdownDirectiveRef directive(QString name, DirectiveSyntax::Form form = DirectiveSyntax::Form::container,
                                      std::optional<QString> marker = std::nullopt, bool parsesBody = true,
                                      std::optional<QString> id = std::nullopt) {
  return std::make_shared<FakeDirective>(DirectiveSyntax(std::move(name), form, std::move(marker), {}, parsesBody),
                                         std::move(id));
}

// A registry with one "==" inline extension named `id`, so that no other
// test has filled the token caches for it.
inline ExtensionRegistry registryNamed(const QString& id) {
  return ExtensionRegistry({inlineExtension(id, "==", "==")}, DirectiveRegistry::empty());
}

}  // namespace nv::test
