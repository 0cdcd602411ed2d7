// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"

#include <QStringList>
#include <algorithm>

#include "MarkdownEngine/html/render/HTMLCodeRendering.h"
#include "MarkdownEngine/html/render/HTMLInlineRendering.h"
#include "MarkdownEngine/html/render/HTMLListRendering.h"
#include "MarkdownEngine/html/render/HTMLQuoteRendering.h"
#include "MarkdownEngine/html/render/HTMLSourceText.h"
#include "MarkdownEngine/html/render/HTMLTableRendering.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "Platform/runtime/HugePages.h"
#include "Platform/text/HTMLEscape.h"
#include "Platform/text/StringAppend.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownHTMLRenderer {

namespace {

using htmlsource::slice;

void appendParagraph(QString& out, const BlockNode& node, const QString& text, const Env& env) {
  platform::appendUnits(out, u"<p");
  if (env.ordinaryParagraphClass && isOrdinaryParagraph(node, text, env.blocks)) {
    platform::appendUnits(out, u" class=\"");
    appendHTMLEscaped(out, *env.ordinaryParagraphClass);
    platform::appendUnit(out, u'"');
  }
  platform::appendUnit(out, u'>');
  // The paragraph's own line end is not part of its content: "a\n" gives
  // "<p>a</p>", and copied rich text gets no trailing space.
  const qsizetype start = out.size();
  htmlrendering::appendInlinesHTML(out, node.inlines().data(), node.inlines().size(), text, env, true);
  const qsizetype written = out.size() - start;
  const char16_t* end = reinterpret_cast<const char16_t*>(out.constData()) + out.size();
  if (written >= 2 && end[-2] == u'\r' && end[-1] == u'\n') {
    out.chop(2);
  } else if (written > 0 && platform::textutil::isLineTerminator(end[-1])) {
    out.chop(1);
  }
  platform::appendUnits(out, u"</p>");
}

void appendHeading(QString& out, const BlockNode& node, const QString& text, const Env& env) {
  const char16_t level = char16_t(u'0' + std::clamp<qint64>(node.level(), 1, 6));
  platform::appendUnits(out, u"<h");
  platform::appendUnit(out, level);
  platform::appendUnit(out, u'>');
  htmlrendering::appendInlinesHTML(out, node.inlines().data(), node.inlines().size(), text, env, true);
  platform::appendUnits(out, u"</h");
  platform::appendUnit(out, level);
  platform::appendUnit(out, u'>');
}

QString paragraphHTML(const BlockNode& node, const QString& text, const Env& env) {
  QString out;
  appendParagraph(out, node, text, env);
  return out;
}

QString headingHTML(const BlockNode& node, const QString& text, const Env& env) {
  QString out;
  appendHeading(out, node, text, env);
  return out;
}

// Appends a block's HTML after a line break unless it is the first; a block
// that renders to nothing (front matter) leaves no empty line.
void appendBlock(QString& out, bool first, const BlockNode& node, const QString& text, const Env& env) {
  const qsizetype mark = out.size();
  if (!first) platform::appendUnit(out, u'\n');
  const qsizetype start = out.size();
  switch (node.tag()) {
    case BlockNode::Tag::paragraph:
      appendParagraph(out, node, text, env);
      break;
    case BlockNode::Tag::heading:
      appendHeading(out, node, text, env);
      break;
    case BlockNode::Tag::list:
      htmlrendering::appendListHTML(out, node.items(), text, env);
      break;
    case BlockNode::Tag::codeBlock:
      htmlrendering::appendCodeBlockHTML(out, slice(text, node.range()), env.hooks);
      break;
    default:
      if (const std::optional<QString> block = renderBlock(node, text, env)) out += *block;
  }
  if (out.size() == start) out.truncate(mark);
}

QString extensionBlockHTML(const ExtensionBlockNode& node, const QString& text, const Env& env) {
  const auto found = env.byID.constFind(node.extensionID);
  if (found == env.byID.constEnd() || !*found) {
    return QStringLiteral("<p>") + htmlEscape(platform::textutil::trimmedNewlines(slice(text, node.range))) +
           QStringLiteral("</p>");
  }
  const QString content = htmlrendering::inlinesHTML(node.inlines, text, env, true);
  return (*found)->html(htmlsource::replacingLineEnds(platform::textutil::trimmedNewlines(content), u"<br>\n"));
}

}  // namespace

QString html(const QString& from, const std::vector<MarkdownExtensionRef>& extensions,
             const std::vector<MarkdownDirectiveRef>& directives, const DirectiveRegistrySettings& directiveSettings,
             const MarkdownHTMLHooks& hooks, const std::optional<QString>& ordinaryParagraphClass) {
  Env env(extensions, directives, directiveSettings);
  env.hooks = hooks;
  env.ordinaryParagraphClass = ordinaryParagraphClass;
  env.blocks = BlockParser::blocks(from, env.registry);
  QString out;
  // HTML runs longer than its source; room that is never written costs no
  // memory, while growing the string copies all of it.
  out.reserve(from.size() * 2);
  // A long text's HTML is tens of megabytes of fresh memory: first touched
  // page by page, each touch costs more than writing the page.
  platform::adviseHugePages(out.constData(), std::size_t(out.capacity()) * sizeof(QChar));
  bool first = true;
  // One block's tree at a time: the whole tree of a long text does not fit
  // the caches.
  for (const Block& source : env.blocks) {
    // Blank lines write nothing: no node is made for them.
    if (source.kind.tag() == BlockKind::Tag::blank) continue;
    // A quote renders from its source lines, so its inline nodes would go unused.
    const std::optional<BlockNode> node = source.kind.tag() == BlockKind::Tag::blockquote
                                              ? BlockNode::blockquote(source.range, {})
                                              : buildBlockNode(from, source, env.registry);
    if (!node) continue;
    const qsizetype before = out.size();
    appendBlock(out, first, *node, from, env);
    first = first && out.size() == before;
  }
  return out;
}

std::optional<QString> renderBlock(const BlockNode& node, const QString& text, const Env& env) {
  switch (node.tag()) {
    case BlockNode::Tag::paragraph:
      return paragraphHTML(node, text, env);
    case BlockNode::Tag::heading:
      return headingHTML(node, text, env);
    case BlockNode::Tag::blockquote:
      return htmlrendering::quoteHTML(slice(text, node.range()), env);
    case BlockNode::Tag::list:
      return htmlrendering::listHTML(node.items(), text, env);
    case BlockNode::Tag::codeBlock:
      return htmlrendering::codeBlockHTML(slice(text, node.range()), env.hooks);
    case BlockNode::Tag::blockLatex:
      return htmlrendering::blockMathHTML(slice(text, node.range()), env.hooks);
    case BlockNode::Tag::table:
      return htmlrendering::tableHTML(slice(text, node.range()), env);
    case BlockNode::Tag::thematicBreak:
      return QStringLiteral("<hr>");
    case BlockNode::Tag::blank:
      return std::nullopt;
    case BlockNode::Tag::ext:
      return extensionBlockHTML(node.extension(), text, env);
  }
  return std::nullopt;
}

QString renderInline(const InlineNode& node, QStringView text, const Env& env, bool autolinks) {
  return htmlrendering::inlinesHTML(&node, 1, text, env, autolinks);
}

QString cellHTML(const QString& cell, const Env& env) { return htmlrendering::tableCellHTML(cell, env); }

QString escape(QStringView text) { return htmlEscape(text); }

}  // namespace nv::MarkdownHTMLRenderer
