#include "WindowBench.h"

#include <QThread>

namespace nv::windowbench {

namespace {

constexpr int pollMicroseconds = 4000;
// A change no wider than this is a caret blinking.
constexpr int caretWidth = 4;

bool isContentChange(const FrameChange& change) { return !change.empty() && change.width() > caretWidth; }

}  // namespace

std::vector<double> WindowBenchRun::watchUntilQuiet(int quietMs, int limitMs) {
  std::vector<double> changes;
  QElapsedTimer clock;
  clock.start();
  double lastChange = 0;
  while (clock.elapsed() < limitMs) {
    const qint64 started = clock.nsecsElapsed();
    if (!x.grab()) break;
    const double now = double(clock.nsecsElapsed()) / 1e6;
    if (isContentChange(x.changeSincePrevious())) {
      changes.push_back(now);
      lastChange = now;
    } else if (now - lastChange >= quietMs) {
      break;
    }
    const qint64 spent = (clock.nsecsElapsed() - started) / 1000;
    if (spent < pollMicroseconds) QThread::usleep(unsigned(pollMicroseconds - spent));
  }
  return changes;
}

double WindowBenchRun::untilFirstChange(int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < limitMs) {
    if (!x.grab()) break;
    if (isContentChange(x.changeSincePrevious())) return double(clock.nsecsElapsed()) / 1e6;
    QThread::usleep(1000);
  }
  return -1;
}

void WindowBenchRun::settle(int quietMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 180000) {
    watchUntilQuiet(quietMs, 60000);
    const double before = editor.processorSeconds();
    QThread::msleep(500);
    if (editor.processorSeconds() - before < 0.05) return;  // under 10 % of a core
  }
}

}  // namespace nv::windowbench
