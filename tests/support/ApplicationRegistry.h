#pragma once
// The registry the application builds: strikethrough, the eight
// highlights, footnotes and front matter, with the font and colour
// directives under the default marker. Shared by benchmarks and fuzzers.
#include <memory>
#include <vector>

#include "MarkdownEngine/syntax/ColorDirective.h"
#include "MarkdownEngine/syntax/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/FontDirective.h"
#include "MarkdownEngine/syntax/FootnoteExtension.h"
#include "MarkdownEngine/syntax/FrontMatterExtension.h"
#include "MarkdownEngine/syntax/HighlightExtension.h"
#include "MarkdownEngine/syntax/StrikethroughExtension.h"

namespace nv::test {

inline const ExtensionRegistry& applicationRegistry() {
  static const ExtensionRegistry registry = [] {
    std::vector<MarkdownExtensionRef> extensions{std::make_shared<StrikethroughExtension>()};
    for (const HighlightExtension& highlight : HighlightExtension::all()) {
      extensions.push_back(std::make_shared<HighlightExtension>(highlight));
    }
    extensions.push_back(std::make_shared<FootnoteExtension>());
    extensions.push_back(std::make_shared<FrontMatterExtension>());
    const std::vector<MarkdownDirectiveRef> directives{std::make_shared<FontDirective>(),
                                                       std::make_shared<ColorDirective>()};
    return ExtensionRegistry(extensions, DirectiveRegistry(directives, DirectiveRegistrySettings::defaults()));
  }();
  return registry;
}

}  // namespace nv::test
