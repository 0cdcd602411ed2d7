// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fenced block of a syntax extension: its fence lines and content.
#include <QString>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "Platform/text/Range.h"

namespace nv {

struct ExtensionBlockNode {
  // The id of the extension's block entry.
  QString extensionID;
  // The whole block.
  platform::Range range;
  // The first line, terminator included, never past the block.
  platform::Range openFence;
  // The last line when it closes the block.
  std::optional<platform::Range> closeFence;
  // From the end of the first line to the closing line (or the block's end).
  platform::Range contentRange;
  // The parsed content; empty for a document-start block or empty content.
  std::vector<InlineNode> inlines;

  friend bool operator==(const ExtensionBlockNode&, const ExtensionBlockNode&) = default;
};

}  // namespace nv
