// SPDX-License-Identifier: GPL-3.0-or-later
// Far keyboard jumps after a caret history: a page down and then to the
// end, a few arrows and then to the start. Each jump is timed until the
// screen settles; memory is read before the first and after the last.
#include <string>

#include "WindowBench.h"

namespace nv::windowbench {

namespace {

constexpr int jumpArrowCount = 3;

// Control with `keysym`: milliseconds until the screen settled again.
void timedJump(WindowBenchRun& run, const std::string& keysym, const std::string& name) {
  run.settle();
  run.mark(name.c_str());
  run.x.key(keysym, {"Control_L"});
  const std::vector<double> changes = run.watchUntilQuiet(500, 120000);
  run.record(name, changes.empty() ? 0 : changes.back(), "ms");
}

}  // namespace

void jumpScenario(WindowBenchRun& run) {
  run.x.click(run.window, run.textArea.x + run.textArea.width / 2, run.textArea.y + run.textArea.height / 2);
  run.x.key("Home", {"Control_L"});
  run.settle();
  const double before = run.editor.residentMegabytes();
  run.x.key("Page_Down");
  run.settle();
  timedJump(run, "End", "jump/end-after-page-down");
  for (int i = 0; i < jumpArrowCount; ++i) run.x.key("Up");
  run.settle();
  timedJump(run, "Home", "jump/start-after-arrows");
  run.settle();
  run.record("rss/after-jumps", run.editor.residentMegabytes() - before, "MB more");
}

}  // namespace nv::windowbench
