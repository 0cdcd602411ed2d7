// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's built-in syntax extensions, one list for documents and
// exported pages.
#include <vector>

#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"

namespace nv {

// Strikethrough, the highlights (coloured ones, then the plain one),
// footnotes, front matter; built once, safe from any thread.
const std::vector<MarkdownExtensionRef>& markdownExtensions();

}  // namespace nv
