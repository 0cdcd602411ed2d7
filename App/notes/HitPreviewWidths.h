// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widths of search hits' previews, which lists of hits measure once so
// that a row's height at any width needs no text layout.
#include <QFont>
#include <vector>

#include "Editor/workspace/WorkspaceSearch.h"

namespace nv {

// The width in `font` of each preview of `file`'s hits from `from` up to
// `to` (-1: the last), trailing spaces left out.
std::vector<qreal> hitPreviewWidths(const WorkspaceSearch::FileResult& file, const QFont& font, qsizetype from = 0,
                                    qsizetype to = -1);

}  // namespace nv
