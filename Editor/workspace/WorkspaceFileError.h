// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a file command of a workspace refused a name or a move. The message is
// looked up in the current language each time it is read.
#include <QString>

namespace nv {

struct WorkspaceFileError {
  enum class Kind { invalidName, nameTaken, emptyName, moveIntoItself };

  Kind kind = Kind::emptyName;
  QString name;  // the trimmed typed name, or the name in use; empty otherwise

  // A slash, a colon or a NUL, ".", "..", a leading dot, or a name that
  // would change an image's or a video's kind.
  static WorkspaceFileError invalidName(const QString& name) { return {Kind::invalidName, name}; }
  static WorkspaceFileError nameTaken(const QString& name) { return {Kind::nameTaken, name}; }
  static WorkspaceFileError emptyName() { return {Kind::emptyName, {}}; }
  static WorkspaceFileError moveIntoItself() { return {Kind::moveIntoItself, {}}; }

  QString errorDescription() const;

  bool operator==(const WorkspaceFileError&) const = default;
};

}  // namespace nv
