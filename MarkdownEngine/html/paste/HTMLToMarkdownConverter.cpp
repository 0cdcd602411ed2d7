// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/paste/HTMLToMarkdownConverter.h"

#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "Platform/text/TextUtil.h"

namespace nv::HTMLToMarkdownConverter {

using htmlpaste::Node;
using htmlpaste::parse;
using htmlpaste::renderBlocks;

namespace {

// Moves the childless nodes of the subtrees in `nodes` into `leaves`, in
// document order; the emptied inner nodes are freed on the way. Leaves on
// either side of a block element's edge go into separate paragraphs, so a
// flattened tree keeps its paragraphs apart; leaves with no block edge
// between them stay as they are.
void collectLeaves(Node::List nodes, Node::List& leaves) {
  // A null entry marks where a block element ends.
  Node::List pending;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) pending.push_back(std::move(*it));
  std::vector<Node::List> groups(1);
  const auto breakGroup = [&] {
    if (!groups.back().empty()) groups.emplace_back();
  };
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    if (!node) {
      breakGroup();
      continue;
    }
    if (node->children.empty()) {
      if (htmlpaste::isBlockElement(node->name)) {
        breakGroup();
        // An empty block still stands between the paragraphs around it.
        if (node->name == u"hr") groups.back().push_back(std::move(node));
        breakGroup();
      } else {
        groups.back().push_back(std::move(node));
      }
      continue;
    }
    const bool block = htmlpaste::isBlockElement(node->name);
    if (block) {
      breakGroup();
      pending.push_back(nullptr);
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(std::move(*it));
    node->children.clear();
  }
  if (groups.back().empty()) groups.pop_back();
  if (groups.size() == 1) {
    for (auto& leaf : groups.front()) leaves.push_back(std::move(leaf));
    return;
  }
  for (Node::List& group : groups) {
    if (group.size() == 1 && group.front()->name == u"hr") {
      leaves.push_back(std::move(group.front()));
      continue;
    }
    leaves.push_back(
        std::make_unique<Node>(QStringLiteral("p"), QHash<QString, QString>(), std::move(group), QString()));
  }
}

}  // namespace

void unwrapDeepNodes(Node& root, qsizetype maxDepth) {
  std::vector<std::pair<Node*, qsizetype>> pending{{&root, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth >= maxDepth) {
      Node::List leaves;
      collectLeaves(std::move(node->children), leaves);
      node->children = std::move(leaves);
      continue;
    }
    for (const auto& child : node->children) pending.emplace_back(child.get(), depth + 1);
  }
}

std::optional<QString> convert(QStringView html) {
  bool foundTag = false;
  Node root = parse(html, foundTag);
  if (!foundTag) return std::nullopt;
  unwrapDeepNodes(root, kMaxWrittenDepth);
  QString markdown = platform::textutil::trimmedWhitespaceAndNewlines(renderBlocks(root.children)).toString();
  if (markdown.isEmpty()) return std::nullopt;
  return markdown;
}

bool containsColoredHighlight(QStringView html) {
  static const QString attribute = QStringLiteral("data-norvel-highlight");
  if (!html.contains(attribute, Qt::CaseInsensitive)) return false;
  bool foundTag = false;
  const Node root = parse(html, foundTag);
  std::vector<const Node*> pending{&root};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (node->name == u"mark" && node->attrs.contains(attribute) &&
        highlightcolor::fromRawValue(node->attr(attribute))) {
      return true;
    }
    for (const auto& child : node->children) pending.push_back(child.get());
  }
  return false;
}

}  // namespace nv::HTMLToMarkdownConverter
