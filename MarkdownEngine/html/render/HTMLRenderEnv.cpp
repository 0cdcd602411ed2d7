// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLRenderEnv.h"

namespace nv::htmlrendering {

// The nv:: before directivesByID is needed: inside the constructor the member of that name hides
// the free function that builds the map.
Env::Env(const std::vector<MarkdownExtensionRef>& extensions, const std::vector<MarkdownDirectiveRef>& directives,
         const DirectiveRegistrySettings& directiveSettings)
    : registry(extensions, DirectiveRegistry(directives, directiveSettings)),
      byID(extensionsByID(extensions)),
      directivesByID(nv::directivesByID(directives)) {}

}  // namespace nv::htmlrendering
