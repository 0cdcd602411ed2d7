// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-folder memory of a workspace: the document last shown in it and the
// folders expanded in its sidebar, so that a folder opened again starts
// where the user left it. One record of at most `limit` folders under
// "workspaceMemory" in the standard store (a test hands in its own), kept
// as compact JSON: {"<folder>": {"document": "<path>", "expanded": [...]}}.
// Every call reads and writes the store; no cache. Main thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "Platform/files/UserDefaults.h"

namespace nv::WorkspaceMemory {

struct Entry {
  // The absolute path of the document last shown; none when none was.
  std::optional<QString> document;
  // The expanded folders as the workspace tree gives them, sorted.
  QStringList expanded;
  bool operator==(const Entry&) const = default;
};

// The most folders the record keeps after a write.
inline constexpr int limit = 40;

// "workspaceMemory"
QString key();
// The folder's key in the record: its path with links resolved, standardised.
QString folderKey(const QString& folder);

// The folder's entry; none when nothing is remembered for it or the record
// cannot be read.
std::optional<Entry> entry(const QString& folder,
                           const platform::UserDefaults& defaults = platform::UserDefaults::standard());

// Remembers the entry for `folder`, replacing an earlier one (an unreadable
// record is replaced by a fresh one). Past `limit` folders, the folders no
// longer on disk are forgotten, then others until `limit` remain, never the
// one just recorded.
void record(const std::optional<QString>& document, const QStringList& expanded, const QString& folder,
            platform::UserDefaults& defaults = platform::UserDefaults::standard());

}  // namespace nv::WorkspaceMemory
