// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/EditorReveal.h"

namespace nv {

namespace {

// Compares two reveals by value: they are equal when they are the same kind of place with the same
// contents. The operator settles the kind first and then compares the fields of that kind;
// remembered positions go through a helper that also copes with a missing position.
bool sameRevealPosition(const std::optional<WorkspaceNavigationPosition>& a,
                        const std::optional<WorkspaceNavigationPosition>& b) {
  // Two missing positions are equal, one missing and one present are not. Past this line both can
  // be dereferenced.
  if (!a || !b) return a.has_value() == b.has_value();
  return a->selectedRanges == b->selectedRanges && a->selectionAffinity == b->selectionAffinity &&
         a->scrollOrigin == b->scrollOrigin && a->textHash == b->textHash;
}

}  // namespace

bool operator==(const EditorReveal& a, const EditorReveal& b) {
  // With equal indices, the std::get calls on b below find the alternative that a holds; otherwise
  // they would throw.
  if (a.value.index() != b.value.index()) return false;
  if (const auto* find = std::get_if<EditorReveal::Find>(&a.value)) {
    const auto& other = std::get<EditorReveal::Find>(b.value);
    return find->query == other.query && find->line == other.line;
  }
  if (const auto* heading = std::get_if<EditorReveal::Heading>(&a.value))
    return heading->title == std::get<EditorReveal::Heading>(b.value).title;
  return sameRevealPosition(std::get<EditorReveal::History>(a.value).position,
                            std::get<EditorReveal::History>(b.value).position);
}

}  // namespace nv
