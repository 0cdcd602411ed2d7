// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workspace at 20,000 notes: quick open's ranking of as many paths on
// every keystroke, and a generated folder of notes searched, watched and
// linked: folder search against ripgrep and a plain read of every file,
// the main thread's longest stall while hits are shown, and the CPU one
// outside change costs.
#include <map>
#include <string>

#include "Summary.h"

namespace nv::bench {

void registerWorkspaceBenchmarks();
// The workspace figures of the summary block, and its targets.
void printWorkspaceSummary(const std::map<std::string, RunResult>& results);
void printWorkspaceTargets(const std::map<std::string, RunResult>& results);

}  // namespace nv::bench
