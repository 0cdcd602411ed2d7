// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the inline directive that starts at a marker unit of a text.
#include <optional>

#include "MarkdownEngine/syntax/directives/DirectiveGroupScan.h"
#include "MarkdownEngine/syntax/directives/DirectiveMatch.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::inlinescan {

// Where the argument lists and bodies of the directives of one text close,
// kept for every directive tried in that text.
struct DirectiveGroups {
  explicit DirectiveGroups(const InlineText& text)
      : arguments(text.chars, text.count, u'(', u')'), bodies(text.chars, text.count, u'{', u'}') {}

  ClosingGroupUnits arguments;
  ClosingGroupUnits bodies;
};

// The directive whose marker is at `i`: a registered name right after the
// marker, then "(arguments)" and "{body}" as its form allows, each closed on
// its line. Nothing after a doubled marker, a letter or digit, or an odd run
// of backslashes.
// `groups` belongs to `text`.
std::optional<DirectiveMatch> matchDirective(const InlineText& text, qsizetype i, const DirectiveRegistry& registry,
                                             DirectiveGroups& groups);

}  // namespace nv::inlinescan
