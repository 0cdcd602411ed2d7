// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSummary.h"

#include <cstdio>

namespace nv::windowbench {

namespace {

// A target: the figure must stay below `limit`.
struct WindowTarget {
  // The exact text of the `Figure::name` this target belongs to. A figure renamed in a scenario
  // must be renamed here too, or its row loses the target and the verdict.
  const char* name;
  double limit;
  // Before queued keys were batched and the parse lists shared, on the same
  // machine class with a busy processor (-1: not measured).
  double earlier;
};

// The order here does not affect the printout, which follows the measured figures; a target whose
// figure was not measured prints no row. Limits are in the unit of the figure itself.
constexpr WindowTarget windowTargets[] = {
    {"burst/end/ms-per-char", 2, 112},
    {"burst/end/longest-without-repaint", 100, 22000},
    {"burst/middle/ms-per-char", 2, 39},
    {"burst/middle/longest-without-repaint", 100, -1},
    {"single-key/median", 8, 43},
    {"single-key/max", 16, 94},
    {"rss/after-open", 300, 813},
    {"rss/after-400-keys", 50, 4689},
    {"idle-cpu/after-typing", 2, 14},
    {"jump/end-after-page-down", 50, -1},
    {"jump/start-after-arrows", 50, -1},
    {"rss/after-jumps", 50, -1},
    {"find-field/letter-shown/median", 16, -1},
    {"find-field/letter-shown/max", 16, -1},
    {"open/text-shown", 1000, -1},
    {"open/idle", 2000, -1},
    {"long-line/words-6MB/main-thread-gap", 100, 36500},
    {"long-line/words-6MB/longest-without-repaint", 100, -1},
    {"long-line/words-6MB/on-disk", 3000, 41000},
    {"long-line/links-100000/main-thread-gap", 100, 1100},
    {"long-line/links-100000/longest-without-repaint", 100, -1},
    {"long-line/links-100000/on-disk", 3000, -1},
    {"quick-open/first-return/2001/letters-main-thread-gap", 33, -1},
    {"quick-open/first-return/2001/main-thread-gap", 33, 329},
    {"quick-open/first-return/20001/letters-main-thread-gap", 33, -1},
    {"quick-open/first-return/20001/main-thread-gap", 33, -1},
};

// Null when the figure has no target; otherwise a pointer into the constant table, valid for the
// whole run.
const WindowTarget* windowTargetOf(const std::string& name) {
  for (const WindowTarget& target : windowTargets) {
    if (name == target.name) return &target;
  }
  return nullptr;
}

// Empty both when there was no reference run and when that run lacks this figure, so either case
// prints as "-".
std::optional<double> windowFigureOf(const std::optional<std::vector<Figure>>& figures, const std::string& name) {
  if (!figures) return std::nullopt;
  for (const Figure& figure : *figures) {
    if (figure.name == name) return figure.value;
  }
  return std::nullopt;
}

// Any negative value stands for "not measured" and prints as "-", as does an empty one. Small
// values keep two decimals: 3.14159 gives "3.14", while 112.4 gives "112".
std::string windowNumber(std::optional<double> value) {
  if (!value || *value < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, *value < 10 ? "%.2f" : "%.0f", *value);
  return text;
}

}  // namespace

void printWindowSummary(const BenchNote& note, const std::vector<Figure>& ours,
                        const std::optional<std::vector<Figure>>& reference, const std::string& referenceName) {
  std::printf("\n==== Window summary ====\n");
  std::printf("a %.1f MB note from the corpus in a 1400x900 window; keys through XTEST, the screen polled\n",
              note.megabytes);
  // The column widths repeat those of the row format below, so the two must change together.
  std::printf("  %-38s %10s %10s %8s %10s %8s  %s\n", "figure", "norvel",
              reference ? referenceName.c_str() : "reference", "ratio", "earlier", "target", "");
  for (const Figure& figure : ours) {
    const auto theirs = windowFigureOf(reference, figure.name);
    // Below 1 means ours is the smaller figure: 8 against 16 gives 0.50. A reference of zero or
    // less gives no ratio, which also avoids dividing by zero.
    const auto ratio = theirs && *theirs > 0 ? std::optional<double>(figure.value / *theirs) : std::nullopt;
    const WindowTarget* target = windowTargetOf(figure.name);
    std::string goal = "-", verdict;
    if (target) {
      goal = "< " + windowNumber(target->limit);
      // No time at all means the screen showed no change: nothing was measured.
      const bool measured = figure.value > 0 || figure.name.rfind("rss/", 0) == 0;
      // The limit itself already misses: 16 against a limit of 16 is MISSED.
      verdict = !measured ? "not measured" : figure.value < target->limit ? "met" : "MISSED";
    }
    // The strings made by `windowNumber` live until the end of this statement, so their `c_str()`
    // pointers are valid during the call. A name longer than 38 characters is not cut; it pushes
    // its row to the right.
    std::printf("  %-38s %10s %10s %8s %10s %8s  %s %s\n", figure.name.c_str(), windowNumber(figure.value).c_str(),
                windowNumber(theirs).c_str(), windowNumber(ratio).c_str(),
                windowNumber(target ? std::optional<double>(target->earlier) : std::nullopt).c_str(), goal.c_str(),
                figure.unit.c_str(), verdict.c_str());
  }
}

}  // namespace nv::windowbench
