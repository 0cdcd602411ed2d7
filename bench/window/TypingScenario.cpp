// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into the opened note: a burst of keys at its end and one in its
// middle, all sent at once as a fast typist's queued keys, then single keys
// sent to the idle editor; memory before and after, and the processor use
// once the typing is over.
#include <QThread>
#include <algorithm>

#include "WindowBench.h"

namespace nv::windowbench {

namespace {

constexpr int typingBurstLength = 200;
constexpr int typingSingleKeyCount = 20;
constexpr int typingIdleSeconds = 10;

// Letters and spaces only, which no typing rule rewrites.
std::string typingBurstText() {
  const std::string words = "the quick brown fox jumps over the lazy dog ";
  std::string text;
  while (text.size() < std::size_t(typingBurstLength)) text += words;
  text.resize(std::size_t(typingBurstLength));
  return text;
}

double typingMedian(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A burst typed at once: milliseconds per character until the screen
// settles, and the longest time with no change of the screen.
void typingBurst(WindowBenchRun& run, const std::string& where) {
  run.settle();
  run.mark(("burst-" + where).c_str());
  run.x.typeAtOnce(typingBurstText());
  const std::vector<double> changes = run.watchUntilQuiet(1000, 180000);
  const double last = changes.empty() ? 0 : changes.back();
  double longestGap = changes.empty() ? 0 : changes.front();
  for (std::size_t i = 1; i < changes.size(); ++i) longestGap = std::max(longestGap, changes[i] - changes[i - 1]);
  run.record("burst/" + where + "/ms-per-char", last / typingBurstLength, "ms");
  run.record("burst/" + where + "/longest-without-repaint", longestGap, "ms");
}

// The caret to the marker in the middle of the note, through the find bar.
void typingGoToMiddle(WindowBenchRun& run) {
  run.x.key("f", {"Control_L"});
  run.settle();
  run.x.typeAtOnce(run.note.middleMarker);
  run.settle();
  // A search of the whole note: it may take seconds behind a still screen.
  run.x.key("Return");
  run.settle();
  run.x.key("Escape");
  run.settle();
  run.x.key("Right");
}

void typingSingleKeys(WindowBenchRun& run) {
  std::vector<double> latencies;
  for (int i = 0; i < typingSingleKeyCount; ++i) {
    // Idle: what the editor does a while after a key (counts, outline) is over too.
    run.settle();
    run.mark("key");
    run.x.typeAtOnce(std::string(1, char('a' + i % 26)));
    const double latency = run.untilFirstChange(5000);
    if (latency >= 0) latencies.push_back(latency);
  }
  run.record("single-key/median", typingMedian(latencies), "ms");
  run.record("single-key/max", latencies.empty() ? -1 : *std::max_element(latencies.begin(), latencies.end()), "ms");
}

}  // namespace

void typingScenario(WindowBenchRun& run) {
  const double openedRSS = run.editor.residentMegabytes();
  run.x.click(run.window, run.textArea.x + run.textArea.width / 2, run.textArea.y + run.textArea.height / 2);
  run.x.key("End", {"Control_L"});
  typingBurst(run, "end");
  typingGoToMiddle(run);
  // Wherever each editor shows the found line, its keys are watched there.
  run.watchAroundCaret();
  typingBurst(run, "middle");
  run.settle();
  run.record("rss/after-400-keys", run.editor.residentMegabytes() - openedRSS, "MB more");
  run.record("rss/peak-while-typing", run.editor.peakResidentMegabytes(), "MB");
  run.watchAroundCaret();
  typingSingleKeys(run);
  run.settle(2000);
  const double before = run.editor.processorSeconds();
  QThread::sleep(typingIdleSeconds);
  run.record("idle-cpu/after-typing", (run.editor.processorSeconds() - before) * 100.0 / typingIdleSeconds,
             "% of a core");
}

}  // namespace nv::windowbench
