/*
 * Renders Markdown source to an HTML fragment, block by block. html() gathers the registry, hooks
 * and parsed blocks in an Env, builds a node for one block at a time and passes it to
 * renderBlock(), which picks the writer for its kind. The same Env goes down to the inline, list,
 * quote and table writers, so they share one set of extensions and hooks.
 */
#include "MarkdownEngine/html/MarkdownHTMLRenderer.h"

#include "Platform/text/TextUtil.h"

#include <QStringList>
#include <algorithm>

#include "MarkdownEngine/html/HTMLCodeRendering.h"
#include "MarkdownEngine/html/HTMLInlineRendering.h"
#include "MarkdownEngine/html/HTMLListRendering.h"
#include "MarkdownEngine/html/HTMLQuoteRendering.h"
#include "MarkdownEngine/html/HTMLSourceText.h"
#include "MarkdownEngine/html/HTMLTableRendering.h"
#include "MarkdownEngine/syntax/BlockParser.h"
#include "MarkdownEngine/syntax/HTMLEscape.h"
#include "MarkdownEngine/syntax/SyntaxTree.h"

namespace nv::MarkdownHTMLRenderer {

namespace {

using htmlsource::slice;

QString paragraphHTML(const BlockNode& node, const QString& text, const Env& env) {
  QString open = QStringLiteral("<p");
  // The class needs both a configured name and a paragraph that counts as ordinary among the
  // document's blocks, so env.blocks must be filled before this runs.
  if (env.ordinaryParagraphClass && isOrdinaryParagraph(node, text, env.blocks)) {
    open += QStringLiteral(" class=\"") + htmlEscape(*env.ordinaryParagraphClass) + u'"';
  }
  // The paragraph's own line end is not part of its content: "a\n" gives
  // "<p>a</p>", and copied rich text gets no trailing space.
  QString inlines = htmlrendering::inlinesHTML(node.inlines(), text, env, true);
  // The two-unit line end is tested first; removing a single unit from "a\r\n" would leave the
  // "\r" behind. At most one line end is removed.
  if (inlines.endsWith(QStringLiteral("\r\n"))) {
    inlines.chop(2);
  } else if (!inlines.isEmpty() && platform::textutil::isLineTerminator(inlines.back().unicode())) {
    inlines.chop(1);
  }
  return open + u'>' + inlines + QStringLiteral("</p>");
}

QString headingHTML(const BlockNode& node, const QString& text, const Env& env) {
  // HTML has only h1 to h6, so a level of 0 would give h1 and a level of 9 would give h6.
  const QString level = QString::number(std::clamp<qint64>(node.level(), 1, 6));
  return QStringLiteral("<h") + level + u'>' + htmlrendering::inlinesHTML(node.inlines(), text, env, true) +
         QStringLiteral("</h") + level + u'>';
}

QString extensionBlockHTML(const ExtensionBlockNode& node, const QString& text, const Env& env) {
  const auto found = env.byID.constFind(node.extensionID);
  // A block whose extension is not registered, or is registered as null, still shows its source as
  // escaped text in a paragraph, so its content is not lost.
  if (found == env.byID.constEnd() || !*found) {
    return QStringLiteral("<p>") + htmlEscape(htmlsource::trimmedNewlines(slice(text, node.range))) +
           QStringLiteral("</p>");
  }
  const QString content = htmlrendering::inlinesHTML(node.inlines, text, env, true);
  // Line ends at the edges are trimmed before the rest become breaks, so "a\nb\n" is handed to the
  // extension as "a<br>\nb" without a trailing break.
  return (*found)->html(htmlsource::replacingLineEnds(htmlsource::trimmedNewlines(content), u"<br>\n"));
}

}  // namespace

Env::Env(const std::vector<MarkdownExtensionRef>& extensions, const std::vector<MarkdownDirectiveRef>& directives,
         const DirectiveRegistrySettings& directiveSettings)
    : registry(extensions, DirectiveRegistry(directives, directiveSettings)),
      byID(extensionsByID(extensions)),
      directivesByID(nv::directivesByID(directives)) {}

QString html(const QString& from, const std::vector<MarkdownExtensionRef>& extensions,
             const std::vector<MarkdownDirectiveRef>& directives, const DirectiveRegistrySettings& directiveSettings,
             const MarkdownHTMLHooks& hooks, const std::optional<QString>& ordinaryParagraphClass) {
  Env env(extensions, directives, directiveSettings);
  env.hooks = hooks;
  env.ordinaryParagraphClass = ordinaryParagraphClass;
  // The blocks must come from the same registry that buildBlockNode() uses below, and they are
  // stored in env because paragraphs consult them.
  env.blocks = BlockParser::blocks(from, env.registry);
  QString out;
  // Leaves a quarter more room than the source for tags and entities: 1000 units reserve 1250.
  // Longer output still grows as needed.
  out.reserve(from.size() + from.size() / 4);
  bool first = true;
  // One block's tree at a time: the whole tree of a long text does not fit
  // the caches.
  for (const Block& source : env.blocks) {
    const std::optional<BlockNode> node = buildBlockNode(from, source, env.registry);
    if (!node) continue;
    // A block that renders to nothing (front matter) leaves no empty line.
    std::optional<QString> block = renderBlock(*node, from, env);
    if (!block || block->isEmpty()) continue;
    // The separator is written before a block, and only once some block has produced output. A
    // heading, a blank block and a paragraph therefore give two elements with a single line feed
    // between them.
    if (!first) out += u'\n';
    out += *block;
    first = false;
  }
  return out;
}

// Quotes, code, formulas and tables get only their own slice of the source and work from that.
// Paragraphs, headings, lists and extension blocks get the full text, because the ranges in their
// nodes refer to it.
std::optional<QString> renderBlock(const BlockNode& node, const QString& text, const Env& env) {
  switch (node.tag()) {
    case BlockNode::Tag::paragraph: return paragraphHTML(node, text, env);
    case BlockNode::Tag::heading: return headingHTML(node, text, env);
    case BlockNode::Tag::blockquote: return htmlrendering::quoteHTML(slice(text, node.range()), env);
    case BlockNode::Tag::list: return htmlrendering::listHTML(node.items(), text, env);
    case BlockNode::Tag::codeBlock: return htmlrendering::codeBlockHTML(slice(text, node.range()), env.hooks);
    case BlockNode::Tag::blockLatex: return htmlrendering::blockMathHTML(slice(text, node.range()), env.hooks);
    case BlockNode::Tag::table: return htmlrendering::tableHTML(slice(text, node.range()), env);
    case BlockNode::Tag::thematicBreak: return QStringLiteral("<hr>");
    case BlockNode::Tag::blank: return std::nullopt;
    case BlockNode::Tag::ext: return extensionBlockHTML(node.extension(), text, env);
  }
  return std::nullopt;
}

// The node is passed as an array of one, so a single node takes the same path as a whole
// paragraph's inlines.
QString renderInline(const InlineNode& node, QStringView text, const Env& env, bool autolinks) {
  return htmlrendering::inlinesHTML(&node, 1, text, env, autolinks);
}

QString cellHTML(const QString& cell, const Env& env) { return htmlrendering::tableCellHTML(cell, env); }

QString escape(QStringView text) { return htmlEscape(text); }

}  // namespace nv::MarkdownHTMLRenderer
