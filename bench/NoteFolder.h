// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A large folder of notes made from the corpus, for the workspace
// benchmarks: the corpus documents cut at their level-2 headings into
// notes, 50 subfolders, each note linking to the next and one in twenty to
// the hub note. Made once per run in a temporary folder.
#include <QString>

namespace nv::bench {

struct NoteFolder {
  QString root;
  int notes = 0;  // the hub included
  qint64 bytes = 0;
  // Nearly one note in seven holds `frequentWord`, one in a thousand `rareWord`.
  static constexpr const char* frequentWord = "marmalade";
  static constexpr const char* rareWord = "quokka";
  static constexpr const char* hubName = "Hub";
  // Where the first `gathered` notes of a folder made with them lie.
  static constexpr const char* gatheredFolderName = "Gathered";
};

// `notes` notes (the hub not counted), the first `gathered` of them in one
// folder of their own and the rest spread over the 50; made on first use,
// removed at exit.
const NoteFolder& noteFolder(int notes, int gathered = 0);

}  // namespace nv::bench
