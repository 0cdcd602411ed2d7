// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a tree from the HTML reader as Markdown in the editor's dialect.
// Recognises the editor's own HTML forms (coloured "mark" highlights, task
// checkboxes, "language-" code classes, cell alignment, math images) and
// reduces everything else to its content.
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/html/paste/HTMLNode.h"

namespace nv::htmlpaste {

using NodeRefs = std::vector<const Node*>;

// A sequence of sibling nodes as blocks separated by blank lines.
QString renderBlocks(const Node::List& nodes);
// An element as a block; nothing when it is to be written inline.
std::optional<QString> renderBlock(const Node& element);
// A node as inline Markdown; a list of them concatenated.
QString renderInline(const Node& node);
QString renderInlines(const Node::List& nodes);
QString renderInlines(const NodeRefs& nodes);

// "ul"/"ol" with one tab of indent per depth; items number from "start".
QString renderList(const Node& list, bool ordered, int depth);
QString renderListItem(const Node& item, bool ordered, qint64 number, int depth);
// A "pre" as a three-backtick fence with the "language-" class.
QString renderCodeBlock(const Node& pre);
// A pipe table from every "tr" row; the first row with cells is the header.
QString renderTable(const Node& table);
QString renderImage(const Node& image);

// Each run of white space becomes one space.
QString collapseWhitespace(QStringView text);
// Backslashes before what would read as Markdown syntax.
QString escapeText(QStringView text);
// The address as is when safe, else in "<" ">" with the brackets encoded.
QString linkDestination(QStringView address);

// Quotes nested deeper than this are written at this depth: their content
// keeps its blocks, and the text stays linear in the size of the HTML.
inline constexpr int kMaxQuoteDepth = 32;

// True for the elements written as blocks of their own ("p", lists, headings,
// tables, quotes, "pre", "hr", "div").
bool isBlockElement(const QString& name);
// True when some descendant is a block element (not looking into head,
// style, script or title).
bool containsBlock(const Node& element);
// The raw text of a subtree, with `lineBreak` for every "br".
QString textContent(const Node& node, QStringView lineBreak);

}  // namespace nv::htmlpaste
