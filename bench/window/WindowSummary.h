// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The summary block of the real-window benchmark: each figure beside the
// reference editor's (when measured), the figure before the typing work,
// and its target.
#include <optional>
#include <string>
#include <vector>

#include "WindowBench.h"

namespace nv::windowbench {

void printWindowSummary(const BenchNote& note, const std::vector<Figure>& ours,
                        const std::optional<std::vector<Figure>>& reference, const std::string& referenceName);

}  // namespace nv::windowbench
