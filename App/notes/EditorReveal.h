// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A place to show once a document's editor is ready: a search from a line,
// a heading, or a remembered selection and scroll position.
#include <QString>
#include <optional>
#include <variant>

#include "Editor/workspace/WorkspaceNavigationPosition.h"

namespace nv {

struct EditorReveal {
  struct Find {
    QString query;
    int line = 0;
  };
  struct Heading {
    QString title;
  };
  struct History {
    std::optional<WorkspaceNavigationPosition> position;
  };

  std::variant<Find, Heading, History> value;

  static EditorReveal find(QString query, int line) { return {Find{std::move(query), line}}; }
  static EditorReveal heading(QString title) { return {Heading{std::move(title)}}; }
  static EditorReveal history(std::optional<WorkspaceNavigationPosition> position) {
    return {History{std::move(position)}};
  }

  friend bool operator==(const EditorReveal& a, const EditorReveal& b);
};

}  // namespace nv
