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
};

// `notes` notes (the hub not counted); made on first use, removed at exit.
const NoteFolder& noteFolder(int notes);

}  // namespace nv::bench
