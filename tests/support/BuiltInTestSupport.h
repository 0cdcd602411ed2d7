// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry an application builds from the built-in extensions:
// strikethrough, the eight highlights, footnotes and front matter, with the
// container added for block tests.
#include <memory>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ContainerExtension.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/extensions/FootnoteExtension.h"
#include "MarkdownEngine/syntax/extensions/FrontMatterExtension.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/extensions/StrikethroughExtension.h"

namespace nv::test {

inline std::vector<MarkdownExtensionRef> builtInExtensions() {
  std::vector<MarkdownExtensionRef> extensions{std::make_shared<StrikethroughExtension>()};
  for (const HighlightExtension& highlight : HighlightExtension::all()) {
    extensions.push_back(std::make_shared<HighlightExtension>(highlight));
  }
  extensions.push_back(std::make_shared<FootnoteExtension>());
  extensions.push_back(std::make_shared<FrontMatterExtension>());
  extensions.push_back(std::make_shared<ContainerExtension>(platform::Color::gray()));
  return extensions;
}

inline const ExtensionRegistry& builtInRegistry() {
  static const ExtensionRegistry registry(builtInExtensions(), DirectiveRegistry::empty());
  return registry;
}

}  // namespace nv::test
