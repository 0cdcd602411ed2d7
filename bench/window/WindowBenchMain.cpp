// SPDX-License-Identifier: GPL-3.0-or-later
// The real-window benchmark: the built editor opens a 10 MB note made from
// the corpus (then notes of one long line) in a 1400x900 window on the X server of DISPLAY (xvfb-run), and
// each scenario drives it through XTEST while watching the screen. With
// --reference PROGRAM, another editor runs the same scenarios on the same
// note, and the summary shows the ratio.
//
// usage: norvel-window-bench [--program PATH] [--reference PROGRAM] [--megabytes N] [--screenshots DIR]
//        [--trace FILE]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <optional>

#include "WindowBench.h"
#include "WindowSummary.h"

namespace nv::windowbench {

namespace {

constexpr int windowWidth = 1400;
constexpr int windowHeight = 900;
constexpr double defaultNoteMegabytes = 10.5;
constexpr int referenceAttempts = 3;

// The scenarios, in the order they run on one opened note.
constexpr Scenario scenarios[] = {jumpScenario, findFieldScenario, typingScenario};

// The corpus joined in name order and repeated to about 10.5 MB, with a
// paragraph holding the marker in the middle.
std::optional<BenchNote> writeNote(const QString& folder, double megabytes) {
  const auto noteSize = std::size_t(megabytes * 1e6);
  const QDir corpus(QStringLiteral(NORVEL_CORPUS_DIR));
  QByteArray joined;
  for (const QString& name : corpus.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    QFile file(corpus.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    joined += file.readAll();
    if (!joined.endsWith('\n')) joined += '\n';
  }
  if (joined.isEmpty()) return std::nullopt;
  joined += '\n';
  QByteArray text;
  text.reserve(qsizetype(noteSize) + joined.size());
  while (std::size_t(text.size()) < noteSize) text += joined;
  text.truncate(text.lastIndexOf("\n\n", qsizetype(noteSize)) + 2);
  BenchNote note;
  note.middleMarker = "zqxjmiddlemarker";
  const qsizetype middle = text.indexOf("\n\n", text.size() / 2);
  text.insert(middle + 2, QByteArray("Here ") + note.middleMarker.c_str() + " stands.\n\n");
  note.path = QDir(folder).filePath(QStringLiteral("Note.md"));
  note.megabytes = double(text.size()) / 1e6;
  QFile out(note.path);
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return std::nullopt;
  return note;
}

void saveScreenshot(XDisplay& x, const QString& folder, const QString& name) {
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  const QString ppm = QDir(folder).filePath(name + QStringLiteral(".ppm"));
  if (!x.saveFrame(ppm.toStdString())) return;
  QImage(ppm).save(QDir(folder).filePath(name + QStringLiteral(".png")));
  QFile::remove(ppm);
}

// Opens the note in `program` and runs every scenario; the figures, or none
// when the editor did not show a window.
std::optional<std::vector<Figure>> measure(const QString& program, const QStringList& arguments, const BenchNote& note,
                                           const QString& screenshots, const QString& label, std::FILE* trace) {
  XDisplay x;
  if (!x.isOpen()) return std::nullopt;
  std::printf("%s\n", qPrintable(program));
  EditorProcess editor;
  QElapsedTimer clock;
  clock.start();
  if (!editor.start(program, arguments + QStringList{note.path})) return std::nullopt;
  const auto window = waitForWindow(x, editor, 120000);
  if (!window) return std::nullopt;
  x.moveResize(*window, windowWidth, windowHeight);
  x.focus(*window);
  // The text, without the menu bar and toolbar above it and the status and
  // format bars along the bottom, which change on their own timers.
  const Region area{0, 60, windowWidth, windowHeight - 140};
  if (!x.watch(*window, area)) return std::nullopt;
  WindowBenchRun run(x, editor, *window, area, windowHeight, note);
  run.trace = trace;
  run.mark(qPrintable(label));
  // Text on the screen, then nothing more to do: a large note may show an
  // empty page for a while, and a still screen alone is no sign of an
  // opened note.
  if (run.untilTextShown(120000) < 0) {
    std::fprintf(stderr, "norvel-window-bench: the text area showed no text\n");
  } else {
    run.record("open/text-shown", double(clock.elapsed()), "ms");
  }
  // The process at rest: what opening did in the background is over.
  const double shownAt = double(clock.elapsed());
  const double idleAfter = run.untilIdle(1000, 120000);
  if (idleAfter >= 0) run.record("open/idle", shownAt + idleAfter, "ms");
  run.record("open/processor", editor.processorSeconds(), "s");
  run.settle(2000);
  run.record("open/settled", double(clock.elapsed()), "ms");
  run.record("rss/after-open", editor.residentMegabytes(), "MB");
  saveScreenshot(x, screenshots, label + QStringLiteral("-opened"));
  for (const Scenario scenario : scenarios) scenario(run);
  saveScreenshot(x, screenshots, label + QStringLiteral("-typed"));
  return run.figures;
}

}  // namespace

std::optional<Window> waitForWindow(XDisplay& x, EditorProcess& editor, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < limitMs && editor.isRunning()) {
    if (const auto window = x.windowOf(editor.pid())) return window;
    QThread::msleep(20);
  }
  return std::nullopt;
}

}  // namespace nv::windowbench

int main(int argc, char** argv) {
  using namespace nv::windowbench;
  QCoreApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  QString program = QStringLiteral(NORVEL_PROGRAM), reference, screenshots, tracePath;
  double megabytes = defaultNoteMegabytes;
  while (arguments.size() >= 2) {
    const QString option = arguments.takeFirst(), value = arguments.takeFirst();
    if (option == QLatin1String("--program")) {
      program = value;
    } else if (option == QLatin1String("--reference")) {
      reference = value;
    } else if (option == QLatin1String("--megabytes") && value.toDouble() > 0) {
      megabytes = value.toDouble();
    } else if (option == QLatin1String("--screenshots")) {
      screenshots = value;
    } else if (option == QLatin1String("--trace")) {
      tracePath = value;
    } else {
      std::fprintf(stderr, "norvel-window-bench: unknown option %s\n", qPrintable(option));
      return 2;
    }
  }
  if (!arguments.isEmpty()) {
    std::fprintf(
        stderr,
        "usage: norvel-window-bench [--program PATH] [--reference PROGRAM] [--megabytes N] [--screenshots DIR] "
        "[--trace FILE]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "norvel-window-bench: no X display (run it under xvfb-run)\n");
    return 2;
  }
  QTemporaryDir folder;
  const std::optional<BenchNote> note = folder.isValid() ? writeNote(folder.path(), megabytes) : std::nullopt;
  if (!note) {
    std::fprintf(stderr, "norvel-window-bench: no note could be made from the corpus at %s\n", NORVEL_CORPUS_DIR);
    return 1;
  }
  std::FILE* trace = nullptr;
  if (!tracePath.isEmpty() && !(trace = std::fopen(qPrintable(tracePath), "w"))) {
    std::fprintf(stderr, "norvel-window-bench: %s could not be written\n", qPrintable(tracePath));
    return 1;
  }
  // NORVEL_WINDOW_BENCH_LONG_LINES_ONLY=1: the long-line notes alone;
  // NORVEL_WINDOW_BENCH_QUICK_OPEN_ONLY=1: the Open Quickly folders alone.
  const bool longLinesOnly = qEnvironmentVariableIntValue("NORVEL_WINDOW_BENCH_LONG_LINES_ONLY") == 1;
  const bool quickOpenOnly = qEnvironmentVariableIntValue("NORVEL_WINDOW_BENCH_QUICK_OPEN_ONLY") == 1;
  auto ours = longLinesOnly || quickOpenOnly
                  ? std::optional<std::vector<Figure>>(std::vector<Figure>())
                  : measure(program, {}, *note, screenshots, QStringLiteral("norvel"), trace);
  if (!ours) {
    std::fprintf(stderr, "norvel-window-bench: %s showed no window\n", qPrintable(program));
    return 1;
  }
  if (!quickOpenOnly) {
    for (const Figure& figure : longLineFigures(program, folder.path(), windowWidth, windowHeight))
      ours->push_back(figure);
  }
  if (!longLinesOnly) {
    for (const Figure& figure : quickOpenFigures(program, folder.path(), windowWidth, windowHeight, screenshots))
      ours->push_back(figure);
  }
  std::optional<std::vector<Figure>> theirs;
  if (!reference.isEmpty()) {
    const QString path = QStandardPaths::findExecutable(reference);
    // A fresh instance of the reference editor, not one already running;
    // started again when it showed no window.
    for (int attempt = 0; attempt < referenceAttempts && !path.isEmpty() && !theirs; ++attempt) {
      if (attempt > 0) std::fprintf(stderr, "norvel-window-bench: starting %s again\n", qPrintable(reference));
      theirs = measure(path, {QStringLiteral("-n")}, *note, screenshots, QFileInfo(path).baseName(), trace);
    }
    if (!theirs)
      std::fprintf(stderr, "norvel-window-bench: the reference %s was not measured\n", qPrintable(reference));
  }
  if (trace) std::fclose(trace);
  printWindowSummary(*note, *ours, theirs, QFileInfo(reference).baseName().toStdString());
  return 0;
}
