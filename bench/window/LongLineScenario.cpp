// SPDX-License-Identifier: GPL-3.0-or-later
// Notes of one long line (no line break): a 6 MB line of words and a line of
// 100,000 "[a](". Each is opened on its own, the caret sent to its end with
// Ctrl+End, and letters typed there at once. Figures per note: the longest
// time the screen went without a change, the longest stretch the editor's
// main thread ran without sleeping in its event loop (its state in /proc
// sampled every millisecond), and how long the letters took to reach the file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>

#include "WindowBench.h"

namespace nv::windowbench {

namespace {

struct LongLineCase {
  const char* name;
  QByteArray unit;
  qsizetype bytes;
  std::string letters;
};

// The main thread's state letter ('S' while it sleeps in its event loop).
char longLineThreadState(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && close + 2 < line.size() ? line[close + 2] : 0;
}

// Samples the main thread until stopped: the longest run of samples in
// which it was not asleep, in ms.
class MainThreadProbe {
 public:
  explicit MainThreadProbe(pid_t pid)
      : thread_([this, pid] {
          QElapsedTimer clock;
          clock.start();
          double busySince = -1;
          while (!stop_) {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            const char state = longLineThreadState(pid);
            if (state == 'R' || state == 'D') {
              if (busySince < 0) busySince = now;
              longest_ = std::max(longest_.load(), now - busySince);
            } else {
              busySince = -1;
            }
            QThread::usleep(1000);
          }
        }) {}
  ~MainThreadProbe() { stopped(); }
  double stopped() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return longest_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

bool longLineFileEndsWith(const QString& path, const std::string& letters) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() < qint64(letters.size())) return false;
  file.seek(file.size() - qint64(letters.size()));
  return file.readAll() == QByteArray::fromStdString(letters);
}

void measureLongLine(const QString& program, const QString& folder, const LongLineCase& c, int width, int height,
                     std::vector<Figure>& figures) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(c.name) + QStringLiteral(".md"));
  {
    QByteArray text;
    text.reserve(c.bytes + c.unit.size());
    while (text.size() < c.bytes) text += c.unit;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return;
  }
  XDisplay x;
  EditorProcess editor;
  if (!x.isOpen() || !editor.start(program, {path})) return;
  std::optional<Window> window;
  QElapsedTimer clock;
  clock.start();
  while (!window && clock.elapsed() < 120000 && editor.isRunning()) {
    window = x.windowOf(editor.pid());
    if (!window) QThread::msleep(20);
  }
  if (!window) return;
  x.moveResize(*window, width, height);
  x.focus(*window);
  const Region area{0, 60, width, height - 140};
  if (!x.watch(*window, area)) return;
  BenchNote note;
  note.path = path;
  WindowBenchRun run(x, editor, *window, area, height, note);
  run.untilTextShown(120000);
  run.settle(2000);
  x.click(*window, width / 2, height / 2);
  x.key("End", {"Control_L"});
  run.settle(2000);
  const std::string prefix = std::string("long-line/") + c.name + "/";
  MainThreadProbe probe(editor.pid());
  clock.restart();
  // The file is watched beside the screen: the editor may stay busy after the save.
  std::atomic<double> onDisk{-1};
  std::thread disk([&] {
    while (clock.elapsed() < 120000 && !longLineFileEndsWith(path, c.letters)) QThread::msleep(10);
    onDisk = double(clock.elapsed());
  });
  x.typeAtOnce(c.letters);
  const std::vector<double> changes = run.watchUntilQuiet(1000, 120000);
  disk.join();
  run.record(prefix + "main-thread-gap", probe.stopped(), "ms");
  double longest = changes.empty() ? 0 : changes.front();
  for (std::size_t i = 1; i < changes.size(); ++i) longest = std::max(longest, changes[i] - changes[i - 1]);
  run.record(prefix + "longest-without-repaint", longest, "ms");
  run.record(prefix + "on-disk", onDisk.load(), "ms");
  figures.insert(figures.end(), run.figures.begin(), run.figures.end());
  editor.kill();
}

}  // namespace

std::vector<Figure> longLineFigures(const QString& program, const QString& folder, int width, int height) {
  const LongLineCase cases[] = {
      {"words-6MB", "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ", 6'000'000,
       "abcdefghij"},
      {"links-100000", "[a](", 400'000, "abcde"},
  };
  std::vector<Figure> figures;
  for (const LongLineCase& c : cases) measureLongLine(program, folder, c, width, height, figures);
  return figures;
}

}  // namespace nv::windowbench
