// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Return in Open Quickly over a generated folder of notes, in a workspace
// window's content as the application makes it: the hub's name typed, then
// Return; the longest main-thread gap from Return until the hub's editor
// shows its text, and the same for a note inside one of the folders.
// Named "workspace/quickopen-return/<notes>".
#include <map>
#include <string>

#include "Summary.h"

namespace nv::bench {

void registerQuickOpenReturnBenchmarks();
// The rows' lines of the summary's targets.
void printQuickOpenReturnTargets(const std::map<std::string, RunResult>& results);

}  // namespace nv::bench
