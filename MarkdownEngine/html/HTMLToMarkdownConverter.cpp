/*
 * Converts pasted HTML to Markdown and detects coloured highlights in it. Both functions parse the
 * input into a node tree; one writes the tree out as blocks, the other searches it for a matching
 * mark element.
 */
#include "MarkdownEngine/html/HTMLToMarkdownConverter.h"

#include "MarkdownEngine/html/Characters.h"
#include "MarkdownEngine/syntax/MarkdownHighlightColor.h"

namespace nv::HTMLToMarkdownConverter {

std::optional<QString> convert(QStringView html) {
  bool foundTag = false;
  const Node root = parse(html, foundTag);
  if (!foundTag) return std::nullopt;
  QString markdown = trimmed(renderBlocks(root.children));
  if (markdown.isEmpty()) return std::nullopt;
  return markdown;
}

bool containsColoredHighlight(QStringView html) {
  static const QString attribute = QStringLiteral("data-norvel-highlight");
  // This cheap text search spares most input the parse. It ignores case because HTML attribute
  // names do.
  if (!html.contains(attribute, Qt::CaseInsensitive)) return false;
  bool foundTag = false;
  const Node root = parse(html, foundTag);
  // An explicit stack replaces recursion, so deeply nested input cannot exhaust the call stack.
  // The pointers refer into root, which outlives the loop.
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
