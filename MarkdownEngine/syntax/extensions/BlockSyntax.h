// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a syntax extension's fenced block is written.
#include <QString>
#include <utility>

namespace nv {

struct BlockSyntax {
  // The text the opening line begins with (for a document-start block, the
  // whole first line).
  QString fence;
  // Recognised only when the opening line is the document's first line.
  bool documentStartOnly = false;

  BlockSyntax(QString fence, bool documentStartOnly) : fence(std::move(fence)), documentStartOnly(documentStartOnly) {}

  friend bool operator==(const BlockSyntax&, const BlockSyntax&) = default;
};

}  // namespace nv
