// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns pasted HTML into Markdown source: the reader builds a node tree, the
// writer writes it out in the editor's dialect. Never fails on any input.
#include <QString>
#include <QStringView>
#include <optional>

#include "MarkdownEngine/html/paste/HTMLReader.h"
#include "MarkdownEngine/html/paste/MarkdownWriter.h"

namespace nv::HTMLToMarkdownConverter {

// Nodes deeper than this are unwrapped before writing (see unwrapDeepNodes).
inline constexpr qsizetype kMaxWrittenDepth = 512;

// The Markdown of `html`, trimmed; nothing when it holds no tag or writes no
// Markdown. The tree is unwrapped below kMaxWrittenDepth first, so the
// writer's recursion stays bounded however deep the HTML nests.
std::optional<QString> convert(QStringView html);

// Replaces every node below `maxDepth` (the root's children are at depth 1)
// that has children by its childless descendants in document order; where
// block elements part them, each run between block edges becomes a "p" of
// its own, so the tree is at most maxDepth + 2 deep and paragraphs stay
// apart. Text, void and empty elements stay.
void unwrapDeepNodes(htmlpaste::Node& root, qsizetype maxDepth);

// True when some "mark" element carries "data-norvel-highlight" naming one of
// the highlight colours exactly.
bool containsColoredHighlight(QStringView html);

}  // namespace nv::HTMLToMarkdownConverter
