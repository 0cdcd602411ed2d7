// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the user was in a workspace window's note, kept with the window's
// scene state so that a relaunch puts the caret and the scroll position
// back: one line of JSON naming the note, its selected ranges, the
// selection's affinity and the scroll origin.
#include <QString>
#include <optional>

#include "Editor/workspace/WorkspaceNavigationPosition.h"

namespace nv {

QString savedPositionText(const QString& documentURL, const WorkspaceNavigationPosition& position);
// The place kept for `documentURL`, marked as one from an earlier run;
// nothing when the text keeps another note's or cannot be read.
std::optional<WorkspaceNavigationPosition> savedPosition(const QString& text, const QString& documentURL);

}  // namespace nv
