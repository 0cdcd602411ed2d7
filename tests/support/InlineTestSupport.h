// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the inline parser tests: a registry with a few extensions and
// directives, a compact description of a node list, and a check that nodes
// tile the range they stand for.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "tests/support/SyntaxFakes.h"

namespace nv::test {

inline MarkdownExtensionRef spanExtension(QString id, QString delimiter, bool parsesContent, bool requiresNonEmpty,
                                          bool rejectsOpenerRun, bool rejectsCloserRun) {
  return std::make_shared<FakeExtension>(
      std::move(id),
      InlineSyntax(delimiter, delimiter, parsesContent, requiresNonEmpty, rejectsOpenerRun, rejectsCloserRun),
      std::nullopt);
}

// "==" mark (every flag set), "~~" strike (content parsed, nothing else),
// "[^" … "]" footnote (content not parsed), and the directives "box" (container), "icon" (self-contained) and "font"
// (either), the first and last parsing their bodies.
inline ExtensionRegistry inlineTestRegistry() {
  const DirectiveRegistry directives({directive("box", DirectiveSyntax::Form::container),
                                      directive("icon", DirectiveSyntax::Form::selfContained, std::nullopt, false),
                                      directive("font", DirectiveSyntax::Form::either)},
                                     DirectiveRegistrySettings::defaults());
  return ExtensionRegistry(
      {spanExtension("mark", "==", true, true, true, true), spanExtension("strike", "~~", true, false, false, false),
       std::make_shared<FakeExtension>("footnote", InlineSyntax("[^", "]", false, true, false, false), std::nullopt)},
      directives);
}

// text: "…"; code(content); i[…] b[…] bi[…]; link(url)[…]; image(alt|url);
// wiki(name) or wiki(name|id); embed(target); math(content); esc(c);
// ext:id(content)[…]. Siblings are separated by spaces.
inline QString describe(const std::vector<InlineNode>& nodes, const QString& text) {
  const auto cut = [&](platform::Range r) { return text.mid(r.location, r.length); };
  QStringList parts;
  for (const InlineNode& node : nodes) {
    switch (node.tag()) {
      case InlineNode::Tag::text:
        parts << u'"' + cut(node.range()) + u'"';
        break;
      case InlineNode::Tag::code:
        parts << "code(" + cut(node.content()) + ")";
        break;
      case InlineNode::Tag::emphasis: {
        const char* kind = node.kind() == EmphasisKind::italic ? "i" : node.kind() == EmphasisKind::bold ? "b" : "bi";
        parts << kind + ("[" + describe(node.children(), text) + "]");
        break;
      }
      case InlineNode::Tag::link:
        parts << "link(" + cut(node.url()) + ")[" + describe(node.children(), text) + "]";
        break;
      case InlineNode::Tag::image:
        parts << "image(" + cut(node.alt()) + "|" + cut(node.url()) + ")";
        break;
      case InlineNode::Tag::wikiLink:
        parts << "wiki(" + cut(node.name()) + (node.id() ? "|" + cut(*node.id()) : QString()) + ")";
        break;
      case InlineNode::Tag::imageEmbed:
        parts << "embed(" + cut(node.target()) + ")";
        break;
      case InlineNode::Tag::inlineLatex:
        parts << "math(" + cut(node.content()) + ")";
        break;
      case InlineNode::Tag::escape:
        parts << "esc(" + cut(node.character()) + ")";
        break;
      case InlineNode::Tag::ext:
        parts << "ext:" + node.extensionID() + "(" + cut(node.contentRange()) + ")[" + describe(node.children(), text) +
                     "]";
        break;
    }
  }
  return parts.join(u' ');
}

// The nodes cover [start, end) one after another; the children of each
// node cover what it parses. Small trees only: this recurses.
inline void expectTiles(const std::vector<InlineNode>& nodes, qsizetype start, qsizetype end, const QString& text) {
  qsizetype at = start;
  for (const InlineNode& node : nodes) {
    EXPECT_EQ(node.range().location, at) << text.toStdString();
    at = node.range().end();
    switch (node.tag()) {
      case InlineNode::Tag::emphasis:
        expectTiles(node.children(), node.markers()[0].end(), node.markers()[1].location, text);
        break;
      case InlineNode::Tag::link:
        expectTiles(node.children(), node.textRange().location, node.textRange().end(), text);
        break;
      case InlineNode::Tag::ext:
        if (!node.children().empty()) {
          expectTiles(node.children(), node.contentRange().location, node.contentRange().end(), text);
        }
        break;
      default:
        EXPECT_TRUE(node.children().empty());
    }
  }
  EXPECT_EQ(at, end) << text.toStdString();
}

}  // namespace nv::test
