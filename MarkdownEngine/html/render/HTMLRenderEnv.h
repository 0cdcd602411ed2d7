// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one HTML rendering works with: the compiled registry, extensions and
// directives by id, the host hooks and the blocks of the document.
#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistrySettings.h"
#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"

namespace nv::htmlrendering {

struct Env {
  // The compiled extensions and directives; every parse uses it.
  ExtensionRegistry registry;
  // The extensions and directives by id; a later one with the same id wins.
  QHash<QString, MarkdownExtensionRef> byID;
  QHash<QString, MarkdownDirectiveRef> directivesByID;
  MarkdownHTMLHooks hooks;
  // Given to ordinary body paragraphs.
  std::optional<QString> ordinaryParagraphClass;
  // The blocks of the document being rendered.
  Blocks blocks;

  // No hooks, no paragraph class, no blocks.
  Env(const std::vector<MarkdownExtensionRef>& extensions, const std::vector<MarkdownDirectiveRef>& directives,
      const DirectiveRegistrySettings& directiveSettings);
};

}  // namespace nv::htmlrendering
