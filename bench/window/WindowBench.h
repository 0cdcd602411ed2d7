// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every scenario of the real-window benchmark shares: the running
// editor, its window and text area, a clock, a watch on the screen, and the
// figures it reports. A scenario is a function over this context; add one to
// the list in WindowBenchMain.cpp.
#include <QElapsedTimer>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "EditorProcess.h"
#include "XDisplay.h"

namespace nv::windowbench {

struct Figure {
  std::string name;  // "burst/end/ms-per-char"
  double value = 0;
  std::string unit;
};

// The 10 MB note and the words placed in it.
struct BenchNote {
  QString path;
  std::string middleMarker;  // a word found once, in the middle of the note
  double megabytes = 0;
};

class WindowBenchRun {
 public:
  WindowBenchRun(XDisplay& x, EditorProcess& editor, Window window, Region textArea, int windowHeight, BenchNote note)
      : x(x), editor(editor), window(window), textArea(textArea), windowHeight(windowHeight), note(std::move(note)) {}

  XDisplay& x;
  EditorProcess& editor;
  Window window;
  Region textArea;  // in window coordinates
  int windowHeight;
  BenchNote note;
  std::vector<Figure> figures;
  // Where `mark` writes, or null: lines of "<what> <seconds>" on the
  // monotonic clock, which a profile of the editor taken with that clock
  // (`perf record -k CLOCK_MONOTONIC`) can be lined up with.
  std::FILE* trace = nullptr;

  void mark(const char* what) const;

  // Keeps a figure for the summary and shows it at once.
  void record(std::string name, double value, std::string unit);

  // Polls the text area every few milliseconds until it shows no change
  // for `quietMs` while the editor is not busy (or `limitMs` passed); the
  // times of the changes, in ms from the call. A change no wider than a
  // caret (its blinking) is not counted and does not break the quiet.
  std::vector<double> watchUntilQuiet(int quietMs, int limitMs);
  // Milliseconds from now until the editor's threads together use less than
  // a tenth of a core for `quietMs` (the start of that quiet stretch); -1 when
  // it stays busy past `limitMs`.
  double untilIdle(int quietMs, int limitMs);
  // Milliseconds until the first change of the text area, or -1 after `limitMs`.
  double untilFirstChange(int limitMs);
  // Waits for the text area to be quiet and the editor's processor use low
  // (two minutes at most).
  void settle(int quietMs = 1000);
  // Milliseconds until the watched area shows text, not just an empty page
  // (-1 after `limitMs`).
  double untilTextShown(int limitMs);
  // Watches a band around the caret's line from now on: found by a letter
  // typed and taken back (keys every editor has), wherever the steps before
  // left the caret on the screen.
  void watchAroundCaret();
};

using Scenario = void (*)(WindowBenchRun& run);

// The editor's window once it shows one; none after `limitMs` or once it ended.
std::optional<Window> waitForWindow(XDisplay& x, EditorProcess& editor, int limitMs);

// Keys typed at the end and in the middle, single keys, memory and idle processor use.
void typingScenario(WindowBenchRun& run);
// Far jumps after a page down and after arrows, and the memory they took.
void jumpScenario(WindowBenchRun& run);
// Letters typed into the find field one by one.
void findFieldScenario(WindowBenchRun& run);
// Notes of one long line, each opened on its own, letters typed at the end.
std::vector<Figure> longLineFigures(const QString& program, const QString& folder, int width, int height);
// Folders of 2,000 and 20,000 notes, each opened on its own, and the first
// note opened from Open Quickly by Return.
std::vector<Figure> quickOpenFigures(const QString& program, const QString& folder, int width, int height,
                                     const QString& screenshots);

}  // namespace nv::windowbench
