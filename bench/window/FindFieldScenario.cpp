// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into the find field: the middle marker one letter at a time, each
// letter timed until the screen settles (the matches shown, the view moved
// to the first), then the field emptied and the find bar closed.
#include <algorithm>
#include <string>

#include "WindowBench.h"

namespace nv::windowbench {

void findFieldScenario(WindowBenchRun& run) {
  run.x.key("f", {"Control_L"});
  run.settle();
  std::vector<double> perLetter;
  for (const char letter : run.note.middleMarker) {
    run.settle(500);
    run.mark("find-letter");
    run.x.typeAtOnce(std::string(1, letter));
    const std::vector<double> changes = run.watchUntilQuiet(500, 120000);
    perLetter.push_back(changes.empty() ? 0 : changes.back());
  }
  std::sort(perLetter.begin(), perLetter.end());
  run.record("find-field/median", perLetter[perLetter.size() / 2], "ms");
  run.record("find-field/max", perLetter.back(), "ms");
  run.x.key("Return");
  run.settle();
  // The field left empty, so that the next search types into an empty one.
  run.x.key("a", {"Control_L"});
  run.x.key("BackSpace");
  run.settle();
  run.x.key("Escape");
  run.settle();
}

}  // namespace nv::windowbench
