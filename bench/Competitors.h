// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The libraries we compare against, each with the GitHub-flavoured set of
// extensions (tables, strikethrough, autolinks, task lists).
#include <string>
#include <string_view>

namespace nv::bench {

// md4c's parse with empty callbacks.
void md4cParse(std::string_view markdown);
// md4c's Markdown to HTML.
std::string md4cHTML(std::string_view markdown);

// cmark-gfm's parse into its tree, freed afterwards.
void cmarkParse(std::string_view markdown);
// cmark-gfm's parse and HTML render.
std::string cmarkHTML(std::string_view markdown);

}  // namespace nv::bench
