// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowBench.h"

#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>

namespace nv::windowbench {

namespace {

constexpr int pollMicroseconds = 4000;
// A change no wider than this is a caret blinking.
constexpr int caretWidth = 4;
// An editor using more of a core than this is still at work. Low, since
// on a loaded machine a busy editor gets only part of a core; idle it
// uses a few percent.
constexpr double busyShare = 0.1;

bool isContentChange(const FrameChange& change) { return !change.empty() && change.width() > caretWidth; }

}  // namespace

void WindowBenchRun::mark(const char* what) const {
  if (!trace) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(trace, "%s %ld.%09ld\n", what, long(now.tv_sec), long(now.tv_nsec));
}

void WindowBenchRun::record(std::string name, double value, std::string unit) {
  std::printf("  %-38s %10.2f %s\n", name.c_str(), value, unit.c_str());
  std::fflush(stdout);
  figures.push_back({std::move(name), value, std::move(unit)});
}

std::vector<double> WindowBenchRun::watchUntilQuiet(int quietMs, int limitMs) {
  std::vector<double> changes;
  QElapsedTimer clock;
  clock.start();
  double quietSince = 0;
  double processorAtQuiet = editor.processorSeconds();
  while (clock.elapsed() < limitMs) {
    const qint64 started = clock.nsecsElapsed();
    if (!x.grab()) {
      std::fprintf(stderr, "norvel-window-bench: the window could not be read\n");
      QThread::msleep(50);
      continue;
    }
    const double now = double(clock.nsecsElapsed()) / 1e6;
    if (isContentChange(x.changeSincePrevious())) {
      mark("change");
      changes.push_back(now);
      quietSince = now;
      processorAtQuiet = editor.processorSeconds();
    } else if (now - quietSince >= quietMs) {
      // Quiet only while the editor is not busy behind a still screen.
      const double processor = editor.processorSeconds();
      if ((processor - processorAtQuiet) * 1e3 < busyShare * (now - quietSince)) break;
      quietSince = now;
      processorAtQuiet = processor;
    }
    const qint64 spent = (clock.nsecsElapsed() - started) / 1000;
    if (spent < pollMicroseconds) QThread::usleep(unsigned(pollMicroseconds - spent));
  }
  return changes;
}

double WindowBenchRun::untilIdle(int quietMs, int limitMs) {
  constexpr int sampleMs = 50;
  QElapsedTimer clock;
  clock.start();
  // Processor seconds at each sample, oldest first, spanning `quietMs`.
  std::deque<std::pair<double, double>> samples;
  while (clock.elapsed() < limitMs) {
    const double now = double(clock.nsecsElapsed()) / 1e6;
    samples.emplace_back(now, editor.processorSeconds());
    while (samples.size() > 1 && now - samples[1].first >= quietMs) samples.pop_front();
    const auto& [since, processorThen] = samples.front();
    if (now - since >= quietMs && (samples.back().second - processorThen) * 1e3 < busyShare * (now - since))
      return since;
    QThread::msleep(sampleMs);
  }
  return -1;
}

double WindowBenchRun::untilFirstChange(int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < limitMs) {
    if (!x.grab()) {
      QThread::msleep(50);
      continue;
    }
    if (isContentChange(x.changeSincePrevious())) {
      mark("change");
      return double(clock.nsecsElapsed()) / 1e6;
    }
    QThread::usleep(1000);
  }
  return -1;
}

void WindowBenchRun::settle(int quietMs) { watchUntilQuiet(quietMs, 120000); }

double WindowBenchRun::untilTextShown(int limitMs) {
  // A few lines of text; an empty page shows at most a caret.
  constexpr int textRows = 60;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < limitMs) {
    if (x.grab() && x.inkedRows() >= textRows) return double(clock.nsecsElapsed()) / 1e6;
    QThread::msleep(10);
  }
  return -1;
}

void WindowBenchRun::watchAroundCaret() {
  // Below the window's top bars, down to its bottom: an editor may leave its
  // caret on the lowest line of its text, under the area watched otherwise.
  constexpr int topBars = 60;
  constexpr int bandAbove = 200, bandBelow = 250;
  Region probe{textArea.x, topBars, textArea.width, windowHeight - topBars};
  x.watch(window, probe);
  settle(500);
  x.typeAtOnce("x");
  FrameChange line;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000 && line.empty()) {
    if (x.grab() && isContentChange(x.changeSincePrevious())) line = x.changeSincePrevious();
    QThread::usleep(1000);
  }
  x.key("BackSpace");
  // The topmost change is the caret's line; a status bar below it may change with it.
  Region band = textArea;
  if (!line.empty()) {
    const int top = probe.y + line.top;
    band.y = std::max(probe.y, top - bandAbove);
    band.height = std::min(probe.y + probe.height, top + bandBelow) - band.y;
  } else {
    std::fprintf(stderr, "norvel-window-bench: a key showed nowhere; the text area is watched\n");
  }
  x.watch(window, band);
  settle();
}

}  // namespace nv::windowbench
