// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry the application builds: strikethrough, the eight
// highlights, footnotes and front matter, with the font and colour
// directives under the default marker. Shared by benchmarks and fuzzers.
#include <memory>
#include <vector>

#include "MarkdownEngine/syntax/directives/ColorDirective.h"
#include "MarkdownEngine/syntax/directives/FontDirective.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/extensions/FootnoteExtension.h"
#include "MarkdownEngine/syntax/extensions/FrontMatterExtension.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/extensions/StrikethroughExtension.h"

namespace nv::test {

// Builds the parser's extensions and directives once per process and hands out references to the
// same objects. applicationRegistry() joins the two lists. Each piece is a function-local static,
// made on first use, so callers need no set-up order and concurrent first calls are guarded by the
// language.
inline const std::vector<MarkdownExtensionRef>& applicationExtensions() {
  static const std::vector<MarkdownExtensionRef> extensions = [] {
    std::vector<MarkdownExtensionRef> list{std::make_shared<StrikethroughExtension>()};
    for (const HighlightExtension& highlight : HighlightExtension::all()) {
      // Each highlight is copied into a shared object of its own, so the list does not depend on
      // the range it was read from.
      list.push_back(std::make_shared<HighlightExtension>(highlight));
    }
    list.push_back(std::make_shared<FootnoteExtension>());
    list.push_back(std::make_shared<FrontMatterExtension>());
    return list;
  }();
  return extensions;
}

inline const std::vector<MarkdownDirectiveRef>& applicationDirectives() {
  static const std::vector<MarkdownDirectiveRef> directives{std::make_shared<FontDirective>(),
                                                            std::make_shared<ColorDirective>()};
  return directives;
}

inline const ExtensionRegistry& applicationRegistry() {
  // Calling the two functions here forces their lists to be built first, whichever function a
  // program calls first.
  static const ExtensionRegistry registry(
      applicationExtensions(), DirectiveRegistry(applicationDirectives(), DirectiveRegistrySettings::defaults()));
  return registry;
}

}  // namespace nv::test
