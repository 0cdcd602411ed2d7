// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteFolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace nv::bench {

namespace {

// The corpus's documents cut before each level-2 heading.
QList<QByteArray> corpusSections() {
  QList<QByteArray> sections;
  const QDir corpus(QStringLiteral(NORVEL_CORPUS_DIR));
  // Sorting by name keeps the order of the sections, and so the content of each numbered note, the
  // same from run to run.
  for (const QString& name : corpus.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    QFile file(corpus.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = file.readAll();
    qsizetype start = 0;
    for (;;) {
      // The search starts one past `start`, and the line break found stays with the section before
      // it. In "a\n## b" the match is at 1, so the first section is "a\n" and the next starts at
      // 2, on its heading.
      const qsizetype next = text.indexOf("\n## ", start + 1);
      sections.append(text.mid(start, next < 0 ? -1 : next + 1 - start));
      if (next < 0) break;
      start = next + 1;
    }
  }
  // The list is never returned empty, because the caller takes an index modulo its size.
  if (sections.isEmpty()) sections.append("## Notes\n\nA short note about nothing in particular.\n");
  return sections;
}

// Puts `word` into the middle of the section's middle line.
QByteArray withWord(QByteArray text, const char* word) {
  // Finds the first line break at or after the middle byte. The word goes in just before it, or at
  // the end of the text when there is none.
  const qsizetype line = text.indexOf('\n', text.size() / 2);
  const QByteArray inserted = QByteArray(" ") + word + " ";
  text.insert(line < 0 ? text.size() : line, inserted);
  return text;
}

}  // namespace

const NoteFolder& noteFolder(int notes, int gathered) {
  // Keyed by both arguments, so each combination gets its own folder. Map entries keep their
  // address when others are added, so references handed out earlier stay valid. Destroying the map
  // at exit removes the folders.
  static std::map<std::pair<int, int>, std::pair<std::unique_ptr<QTemporaryDir>, NoteFolder>> made;
  auto& entry = made[{notes, gathered}];
  // A set directory pointer marks a folder already made; later calls return it without writing.
  if (entry.first) return entry.second;
  entry.first = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/norvel-notes-XXXXXX"));
  NoteFolder& folder = entry.second;
  folder.root = entry.first->path();
  const QList<QByteArray> sections = corpusSections();
  QDir root(folder.root);
  // Zero-padded to two digits, "folder 00" to "folder 49", which must match the names built for
  // the notes below.
  for (int f = 0; f < 50; ++f) root.mkpath(QStringLiteral("folder %1").arg(f, 2, 10, QChar(u'0')));
  if (gathered > 0) root.mkpath(QLatin1String(NoteFolder::gatheredFolderName));
  const auto write = [&](const QString& relative, const QByteArray& bytes) {
    QFile file(root.filePath(relative));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    folder.bytes += bytes.size();
    ++folder.notes;
  };
  write(QStringLiteral("%1.md").arg(QLatin1String(NoteFolder::hubName)), "# Hub\n\nWhere the notes meet.\n");
  for (int i = 0; i < notes; ++i) {
    // Sections repeat in turn when there are more notes than sections. The copy detaches when
    // edited, so an added word doesn't leak into later notes.
    QByteArray text = sections[i % sections.size()];
    // Notes 3, 10, 17 and so on get the frequent word; notes 500, 1500 and so on get the rare one.
    // Note 500 meets both conditions and holds both words.
    if (i % 7 == 3) text = withWord(text, NoteFolder::frequentWord);
    if (i % 1000 == 500) text = withWord(text, NoteFolder::rareWord);
    text += "\nNext: [[Note " + QByteArray::number(i + 1) + "]]";
    if (i % 20 == 0) text += " and back to the [[" + QByteArray(NoteFolder::hubName) + "]]";
    text += "\n";
    // With 100 gathered, notes 0 to 99 share one folder, note 100 goes to "folder 00" and note 120
    // to "folder 20".
    const QString folderName = i < gathered ? QLatin1String(NoteFolder::gatheredFolderName)
                                            : QStringLiteral("folder %1").arg(i % 50, 2, 10, QChar(u'0'));
    write(folderName + QStringLiteral("/Note %1.md").arg(i), text);
  }
  return folder;
}

}  // namespace nv::bench
