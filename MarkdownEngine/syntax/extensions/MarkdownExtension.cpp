// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"

namespace nv {

// Indexes a list of extensions by their id in one pass; null pointers in the list are skipped
// rather than dereferenced.
QHash<QString, MarkdownExtensionRef> extensionsByID(const std::vector<MarkdownExtensionRef>& extensions) {
  QHash<QString, MarkdownExtensionRef> byID;
  for (const auto& extension : extensions) {
    if (extension) byID.insert(extension->id(), extension);
  }
  return byID;
}

}  // namespace nv
