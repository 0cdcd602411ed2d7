// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outline of the editor's text kept from one parse to the next: the
// headings of the blocks an edit left alone are carried over (those after it
// moved by its change in length), and only the changed blocks are read again.
#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

#include "MarkdownEngine/commands/MarkdownOutline.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

namespace nv {

class OutlineTracker {
 public:
  // The entries of `tokens`, a parse of `text`: the same as makeOutlineEntries.
  const QList<OutlineEntry>& update(const MarkdownTokens& tokens, QStringView text);
  const QList<OutlineEntry>& entries() const { return entries_; }

 private:
  void rebuild(const MarkdownTokens& tokens, QStringView text);

  MarkdownTokens tokens_;  // the parse the entries were made from
  QList<OutlineEntry> entries_;
  // Each entry's heading as it read then: a block may keep its tokens and
  // length while its text changes (one letter typed over another).
  std::vector<QString> lines_;
  bool built_ = false;
};

}  // namespace nv
