// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/FileWikiResolver.h"

#include "Editor/workspace/WikiLinks.h"

namespace nv {

// Splits the link text into a name and a heading: without a name the link exists if it has a
// heading, otherwise the text is looked up among the folder's names.
std::optional<WikiLinkResolution> FileWikiResolver::resolve(const QString& displayName, platform::Range /*range*/) {
  const WikiLinks::Target target = WikiLinks::target(displayName);
  const bool exists = target.name.isEmpty() ? target.heading.has_value() : WikiLinks::exists(displayName, names_);
  return WikiLinkResolution{displayName, exists};
}

}  // namespace nv
