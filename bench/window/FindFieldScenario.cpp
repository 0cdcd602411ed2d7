// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into the find field: the middle marker one letter at a time. Each
// letter is timed twice: until the window first changes (the letter shown
// in the field) and until it settles (the matches shown, the view moved to
// the first). The whole window is watched, wherever an editor puts its find
// bar. Then the field is emptied and the find bar closed.
#include <algorithm>
#include <string>

#include "WindowBench.h"

namespace nv::windowbench {

void findFieldScenario(WindowBenchRun& run) {
  run.x.watch(run.window, Region{run.textArea.x, 0, run.textArea.width, run.windowHeight});
  run.x.key("f", {"Control_L"});
  run.settle();
  std::vector<double> letterShown;
  std::vector<double> matchesShown;
  for (const char letter : run.note.middleMarker) {
    run.settle(500);
    run.mark("find-letter");
    run.x.typeAtOnce(std::string(1, letter));
    const std::vector<double> changes = run.watchUntilQuiet(500, 120000);
    letterShown.push_back(changes.empty() ? 0 : changes.front());
    matchesShown.push_back(changes.empty() ? 0 : changes.back());
  }
  for (std::vector<double>* times : {&letterShown, &matchesShown}) std::sort(times->begin(), times->end());
  run.record("find-field/letter-shown/median", letterShown[letterShown.size() / 2], "ms");
  run.record("find-field/letter-shown/max", letterShown.back(), "ms");
  run.record("find-field/matches-shown/median", matchesShown[matchesShown.size() / 2], "ms");
  run.record("find-field/matches-shown/max", matchesShown.back(), "ms");
  run.x.key("Return");
  run.settle();
  // The field left empty, so that the next search types into an empty one.
  run.x.key("a", {"Control_L"});
  run.x.key("BackSpace");
  run.settle();
  run.x.key("Escape");
  run.settle();
  run.x.watch(run.window, run.textArea);
}

}  // namespace nv::windowbench
