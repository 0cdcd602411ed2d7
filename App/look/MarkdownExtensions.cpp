// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/MarkdownExtensions.h"

#include "MarkdownEngine/syntax/extensions/FootnoteExtension.h"
#include "MarkdownEngine/syntax/extensions/FrontMatterExtension.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/extensions/StrikethroughExtension.h"

namespace nv {

// Builds the list of syntax extensions on the first call and returns a reference to that same list
// afterwards. C++ makes other threads wait while a function's static is initialised, so none sees
// it half filled.
const std::vector<MarkdownExtensionRef>& markdownExtensions() {
  static const std::vector<MarkdownExtensionRef> list = [] {
    std::vector<MarkdownExtensionRef> made;
    made.push_back(std::make_shared<StrikethroughExtension>());
    // Each highlight is copied into its own shared object, in the order of all().
    for (const HighlightExtension& highlight : HighlightExtension::all())
      made.push_back(std::make_shared<HighlightExtension>(highlight));
    made.push_back(std::make_shared<FootnoteExtension>());
    made.push_back(std::make_shared<FrontMatterExtension>());
    return made;
  }();
  return list;
}

}  // namespace nv
