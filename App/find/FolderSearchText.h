// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the folder search's result list: the summary above it and
// the snippet of one line hit, the match marked the way find marks it.
// Main thread only (translations).
#include <QString>

#include "Editor/workspace/WorkspaceSearch.h"
#include "Platform/graphics/Color.h"
#include "Platform/text/AttributedString.h"

namespace nv {

struct WindowStyle;

// "Searching…" while a search runs and nothing was found yet; else "N results
// in M documents", followed by " +" when the hit limit cut the search short.
QString folderSearchSummary(const WorkspaceSearch::Result& result, bool isSearching);

// The hit's preview in three runs: the text before the match and after it in
// the style's secondary text colour, the match in black on the find
// highlight. The hit's match counts whole characters of the preview.
platform::AttributedString hitSnippet(const WorkspaceSearch::Hit& hit, const WindowStyle& style);

// The fixed yellow that marks a found match.
platform::Color findHighlightColor();

}  // namespace nv
