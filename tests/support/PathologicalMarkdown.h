// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that make a careless Markdown parser take quadratic time or worse,
// the families that the CommonMark parsers test theirs with plus those of
// this dialect (directives, wiki links, math, callouts, extension spans),
// each made of a piece repeated a given number of times. Shared by the
// tests, which compare two sizes, and the benchmarks.
#include <QString>
#include <functional>
#include <vector>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"

namespace nv::test {

struct PathologicalFamily {
  const char* name;
  std::function<QString(int repetitions)> text;
};

inline QString repeated(const QString& piece, int times) { return piece.repeated(times); }

inline const std::vector<PathologicalFamily>& pathologicalFamilies() {
  static const std::vector<PathologicalFamily> families = [] {
    using R = int;
    const auto piece = [](QString before, QString unit, QString after = {}) {
      return [=](R n) { return before + repeated(unit, n) + after; };
    };
    std::vector<PathologicalFamily> list{
        {"nested quotes", piece({}, "> ", "a")},
        {"nested lists", piece({}, "- ", "a")},
        {"nested quotes and lists", piece({}, "> - ", "a")},
        {"indented list lines",
         [](R n) {
           QString text;
           for (R i = 0; i < n; ++i) text += QString(2 * (i % 64), u' ') + QStringLiteral("- a\n");
           return text;
         }},
        {"nested brackets", [](R n) { return repeated("[", n) + "a" + repeated("]", n); }},
        {"link openers", piece({}, "[a")},
        {"link closers", piece({}, "a]")},
        {"unclosed destinations", piece({}, "[a](b")},
        {"unclosed pointy destinations", piece({}, "[a](<b")},
        {"unclosed titles", piece({}, "[a](b \"c")},
        {"opening parentheses", piece("[a](", "(")},
        {"bracket parenthesis pattern", piece({}, "[ (](")},
        {"code in link text and address", piece({}, "[`a`", "](`x`)")},
        {"emphasis openers", piece({}, "_a ")},
        {"emphasis closers", piece({}, "a_ ")},
        {"mismatched emphasis", piece({}, "*a_ ")},
        {"rule of three closers", piece("a**b ", "c* ")},
        {"rule of three openers", [](R n) { return repeated("a**a ", n) + repeated("*x ", n) + repeated("b* ", n); }},
        {"nested emphasis", [](R n) { return repeated("*a **a ", n) + "b" + repeated(" a** a*", n); }},
        {"stars", piece({}, "*")},
        {"underscores", piece({}, "_")},
        {"backtick runs",
         [](R n) {
           // Runs of every length up to about the square root of the size.
           QString text;
           for (R length = 1; text.size() < 4 * n; ++length) text += QString(length, u'`') + u'a';
           return text;
         }},
        {"backticks", piece({}, "`")},
        {"less-than signs", piece({}, "<")},
        {"unclosed autolinks", piece({}, "a <b")},
        {"link reference definitions", piece({}, "[a]: u\n", "[a]")},
        {"unclosed directive arguments", piece({}, "@color(")},
        {"unclosed quoted directive arguments", piece({}, "@font(\"")},
        {"unclosed directive bodies", piece({}, "@color(red){")},
        {"nested directives", [](R n) { return repeated("@color(red){", n) + "a" + repeated("}", n); }},
        {"wiki links", piece({}, "[[a")},
        {"wiki links with bars", piece({}, "[[a|b", "]]")},
        {"wiki links around code", piece({}, "[[`a`", "]]")},
        {"image embeds", piece({}, "![[a")},
        {"math markers", piece({}, "$a")},
        {"dollars", piece({}, "$")},
        {"callout markers", piece({}, "> [!note]\n")},
        {"callout openers", piece("> ", "[!")},
        {"highlight openers", piece({}, "==a")},
        {"strikethrough openers", piece({}, "~~a")},
        {"footnote openers", piece({}, "[^a")},
        {"fences", piece({}, "```\n")},
        {"math blocks", piece({}, "$$\n")},
    };
    return list;
  }();
  return families;
}

// Everything a note's text goes through when it is opened: the block scan,
// the tokens of every block and the syntax tree.
inline size_t parseAsOpened(const QString& text, const ExtensionRegistry& registry) {
  const SharedInlineParse sharing(text);
  const Blocks blocks = BlockParser::parse(text, registry);
  const auto parsed = MarkdownTokenizer::parsedBlocks(blocks, text, registry, false);
  const auto nodes = buildBlockNodes(text, std::nullopt, blocks, registry);
  return parsed.size() + nodes.size();
}

}  // namespace nv::test
