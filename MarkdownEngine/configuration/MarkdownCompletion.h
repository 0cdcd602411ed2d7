// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text completion: typing its trigger (";" and a short name) and Tab
// replaces the trigger with `insert`; `label` names it (and its undo step).
#include <QString>

namespace nv {

struct MarkdownCompletion {
  QString insert;
  QString label;
  friend bool operator==(const MarkdownCompletion&, const MarkdownCompletion&) = default;
};

}  // namespace nv
