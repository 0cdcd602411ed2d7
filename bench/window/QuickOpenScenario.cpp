// SPDX-License-Identifier: GPL-3.0-or-later
// The first note opened from Open Quickly in a run, in folders of 2,000
// notes: the editor started on the folder (no note open yet), the palette
// shown with Ctrl+Shift+O, the last note's name typed a letter at a time,
// then Return. Figures per folder: the main thread's longest stretch away
// from its event loop while the letters were typed and after Return, and
// how long the note's text took to show.
#include <QDir>
#include <QFile>
#include <QImage>

#include "MainThreadGaps.h"
#include "WindowBench.h"

namespace nv::windowbench {

namespace {

constexpr int notesPerFolder = 2000;

// The corpus cut at its level-2 headings: the texts of the notes, in turn.
QList<QByteArray> corpusPieces() {
  const QDir corpus(QStringLiteral(NORVEL_CORPUS_DIR));
  QList<QByteArray> pieces;
  for (const QString& name : corpus.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    QFile file(corpus.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = file.readAll();
    qsizetype from = 0;
    while (from < text.size()) {
      qsizetype next = text.indexOf("\n## ", from + 1);
      if (next < 0) next = text.size();
      pieces.append(text.mid(from, next - from));
      from = next;
    }
  }
  if (pieces.isEmpty()) pieces.append(QByteArrayLiteral("# A note\n\nSome text.\n"));
  return pieces;
}

// `folders` folders of 2,000 notes and a note beside them; the last note's path.
QString writeFolder(const QString& root, int folders) {
  const QList<QByteArray> pieces = corpusPieces();
  QDir(root).mkpath(QStringLiteral("."));
  QFile start(QDir(root).filePath(QStringLiteral("Start.md")));
  if (!start.open(QIODevice::WriteOnly) || start.write("# Start\n") < 0) return {};
  QString last;
  for (int folder = 0; folder < folders; ++folder) {
    const QString path = QDir(root).filePath(QStringLiteral("Folder %1").arg(folder));
    QDir().mkpath(path);
    for (int note = 0; note < notesPerFolder; ++note) {
      const int number = folder * notesPerFolder + note;
      last = QDir(path).filePath(QStringLiteral("Note %1.md").arg(number));
      QFile file(last);
      if (!file.open(QIODevice::WriteOnly) || file.write(pieces[number % pieces.size()]) < 0) return {};
    }
  }
  return last;
}

void measureFirstReturn(const QString& program, const QString& parent, int folders, int width, int height,
                        const QString& screenshots, std::vector<Figure>& figures) {
  const QString root = QDir(parent).filePath(QStringLiteral("quick-open-%1").arg(folders));
  const QString last = writeFolder(root, folders);
  if (last.isEmpty()) return;
  XDisplay x;
  EditorProcess editor;
  if (!x.isOpen() || !editor.start(program, {root})) return;
  const std::optional<Window> window = waitForWindow(x, editor, 120000);
  if (!window) return;
  x.moveResize(*window, width, height);
  x.focus(*window);
  if (!x.watch(*window, Region{0, 0, width, height})) return;
  BenchNote note;
  note.path = last;
  WindowBenchRun run(x, editor, *window, Region{0, 0, width, height}, height, note);
  // The folder listed and indexed: nothing left to do in the background.
  run.untilIdle(1000, 120000);
  run.settle(1000);
  const std::string prefix = "quick-open/first-return/" + std::to_string(folders * notesPerFolder + 1) + "/";
  x.key("o", {"Control_L", "Shift_L"});
  run.settle(1000);
  const std::string query = "note " + std::to_string(folders * notesPerFolder - 1);
  double letters = 0;
  for (const char letter : query) {
    MainThreadGaps gaps(editor.pid());
    x.typeAtOnce(std::string(1, letter));
    run.watchUntilQuiet(300, 60000);
    letters = std::max(letters, gaps.stopped());
  }
  run.settle(1000);
  MainThreadGaps gaps(editor.pid());
  x.key("Return");
  run.watchUntilQuiet(1000, 60000);
  const double longest = gaps.stopped();
  run.record(prefix + "letters-main-thread-gap", letters, "ms");
  run.record(prefix + "main-thread-gap", longest, "ms");
  if (!screenshots.isEmpty()) {
    QDir().mkpath(screenshots);
    const QString ppm = QDir(screenshots).filePath(QStringLiteral("quick-open-%1.ppm").arg(folders));
    if (x.saveFrame(ppm.toStdString()))
      QImage(ppm).save(QString(ppm).replace(QStringLiteral(".ppm"), QStringLiteral(".png")));
    QFile::remove(ppm);
  }
  figures.insert(figures.end(), run.figures.begin(), run.figures.end());
  editor.kill();
}

}  // namespace

std::vector<Figure> quickOpenFigures(const QString& program, const QString& folder, int width, int height,
                                     const QString& screenshots) {
  std::vector<Figure> figures;
  for (const int folders : {1, 10}) measureFirstReturn(program, folder, folders, width, height, screenshots, figures);
  return figures;
}

}  // namespace nv::windowbench
