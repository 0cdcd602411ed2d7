// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the HTML, the tokens and the syntax tree's inline ranges of a set of
// texts into a folder, one file per text and form, so that two builds can be
// compared byte for byte (scripts/compare-html). The texts: every Markdown
// file of the corpus and of the fuzz seeds, and generated stress texts made
// of Markdown pieces, marker runs and stray units, from a fixed seed.
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "tests/support/ApplicationRegistry.h"

namespace {

using namespace nv;

// One text to dump. The name still ends in .md and becomes the stem of the four output files, so
// it must be unique across the run: a second input of the same name would overwrite the first
// one's files.
struct DumpInput {
  QString name;
  QString text;
};

// Appends the folder's own .md files, without descending into subfolders. Sorting by name keeps
// the order of the inputs independent of the file system. The prefix keeps a corpus file and a
// seed file of the same name apart.
void readFolder(const QString& folder, const QString& prefix, std::vector<DumpInput>& into) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList({"*.md"}, QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::ReadOnly)) into.push_back({prefix + name, QString::fromUtf8(file.readAll())});
  }
}

// Pieces that open, close and nest every inline and block construct.
const std::vector<QString>& stressPieces() {
  // Built once, on the first call. stressText picks pieces by index modulo the list's size, so
  // adding, removing or reordering an entry changes the generated texts, and dumps are comparable
  // only between builds that share this list.
  static const std::vector<QString> pieces = [] {
    std::vector<QString> list = {
        "*",
        "**",
        "***",
        "_",
        "__",
        "~~",
        "==",
        "`",
        "``",
        "$",
        "$$",
        "\\",
        "[",
        "]",
        "(",
        ")",
        "![",
        "[[",
        "]]",
        "![[",
        "|",
        "<",
        ">",
        "&",
        "\"",
        "@",
        "{",
        "}",
        "@font(",
        "size: 14",
        "@color(red){",
        "weight: bold)",
        "[^1]",
        "[^1]: note",
        "\n",
        "\n\n",
        "\r\n",
        "\r",
        " ",
        "  ",
        "\t",
        "# ",
        "## ",
        "- ",
        "1. ",
        "> ",
        "- [ ] ",
        "- [x] ",
        "```",
        "```js\n",
        "$$\n",
        "---\n",
        ":::",
        "| a | b |\n|---|---|\n",
        "word",
        "http://example.com/a_b",
        "https://x.org/(p)",
        "www.example.com",
        "mail@example.com",
        "a@b.c",
        "ftp://x",
        "==red==<!--red-->",
        "\u00e9",
        "\u2028",
        "\U0001F600",
        "\xd800",
        "\xdc00",
        "<!--",
        "-->",
        "[[Page|id]]",
        "[a](b \"t\")",
        "x^2",
        "![i](p.png)",
        "[l](u)",
        "\\*",
        "\\`",
        "0",
        ".",
        ":",
    };
    // Lone surrogates.
    list.push_back(QString(QChar(char16_t(0xD800))));
    // Drawn right after the high half above, this one completes a valid pair, U+10000. Next to
    // other neighbours each half stays alone.
    list.push_back(QString(QChar(char16_t(0xDC00))));
    return list;
  }();
  return pieces;
}

// Advances the caller's generator, so each text depends on how many numbers the texts before it
// drew. The plain modulo matters: mt19937's numbers are fixed by the C++ standard, while the
// standard distributions may differ between libraries.
QString stressText(std::mt19937& rng) {
  const auto& pieces = stressPieces();
  QString text;
  // Between 1 and 400 pieces, never an empty text: a drawn 799 leaves 399 and gives 400.
  const std::uint32_t count = 1 + rng() % 400;
  for (std::uint32_t i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
  return text;
}

// One line per token: kind, extension ID, range, content range, then the markers after "m" and,
// only where there is one, the link destination after "d". Ranges are written as location+length.
// A token of kind 3 without an extension ID, at 0+8 with content 2+4 and two markers, reads "3
// 0+8 2+4 m 0+2 6+2".
QString tokenLines(const MarkdownTokens& tokens) {
  QString out;
  const auto range = [&](platform::Range r) { out += QStringLiteral(" %1+%2").arg(r.location).arg(r.length); };
  for (const MarkdownToken& token : tokens) {
    out += QString::number(int(token.kind.tag())) + u' ' + token.kind.extensionID();
    range(token.range);
    range(token.contentRange);
    out += u" m";
    for (const platform::Range& marker : token.markerRanges) range(marker);
    if (token.linkDestinationRange) {
      out += u" d";
      range(*token.linkDestinationRange);
    }
    out += u'\n';
  }
  return out;
}

QString rangeText(platform::Range r) { return QStringLiteral(" %1+%2").arg(r.location).arg(r.length); }

// Writes a node before its children, one line each, with `depth` leading spaces. The indentation
// is the only record of the nesting, so a node that moves to another parent level shows up as a
// difference even when its ranges stay the same.
void inlineLines(const std::vector<InlineNode>& nodes, int depth, QString& out) {
  for (const InlineNode& node : nodes) {
    out += QString(depth, u' ') + QString::number(int(node.tag())) + u' ' + QString::number(int(node.kind())) +
           rangeText(node.range()) + rangeText(node.content()) + rangeText(node.url()) + u' ' + node.extensionID();
    if (node.id()) out += QStringLiteral(" id") + rangeText(*node.id());
    out += u" m";
    for (const platform::Range& marker : node.markers()) out += rangeText(marker);
    out += u'\n';
    inlineLines(node.children(), depth + 1, out);
  }
}

// Parses the text into blocks and writes a "B" line for each, followed by what lies inside it.
// List items, extension blocks, paragraphs, headings and block quotes add their inline nodes;
// other kinds of block leave just the "B" line.
QString treeLines(const QString& text, const ExtensionRegistry& registry) {
  QString out;
  for (const BlockNode& node : buildBlockNodes(text, std::nullopt, std::nullopt, registry)) {
    out += QStringLiteral("B%1 %2+%3\n").arg(int(node.tag())).arg(node.range().location).arg(node.range().length);
    if (node.tag() == BlockNode::Tag::list) {
      for (const ListItem& item : node.items()) {
        // An item without a number is written as -1, which keeps the fields in their places. A
        // missing checkbox adds nothing at the end of the line.
        out += QStringLiteral(" item %1 %2 %3 %4")
                   .arg(item.ordered)
                   .arg(item.number.value_or(-1))
                   .arg(item.checked)
                   .arg(item.indent) +
               rangeText(item.range) + rangeText(item.marker) + rangeText(item.contentRange) +
               (item.checkbox ? rangeText(*item.checkbox) : QString()) + u'\n';
        // Depth 2, because the item's own line already has one leading space; inlines directly
        // under a block start at 1.
        inlineLines(item.inlines, 2, out);
      }
    } else if (node.tag() == BlockNode::Tag::ext) {
      const ExtensionBlockNode& ext = node.extension();
      out += u' ' + ext.extensionID + rangeText(ext.openFence) + rangeText(ext.contentRange) +
             (ext.closeFence ? rangeText(*ext.closeFence) : QString()) + u'\n';
      inlineLines(ext.inlines, 1, out);
    } else if (node.tag() == BlockNode::Tag::paragraph || node.tag() == BlockNode::Tag::heading ||
               node.tag() == BlockNode::Tag::blockquote) {
      inlineLines(node.inlines(), 1, out);
    }
  }
  return out;
}

// Encodes the text as UTF-8 and replaces a file already there, so a folder can be reused for
// another run.
bool write(const QString& path, const QString& content) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(content.toUtf8());
  return true;
}

}  // namespace

// Returns 2 for wrong arguments and 1 when the output folder or a file cannot be created.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER SEEDS-FOLDER OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  std::vector<DumpInput> inputs;
  readFolder(QString::fromLocal8Bit(argv[1]), QStringLiteral("corpus-"), inputs);
  readFolder(QString::fromLocal8Bit(argv[2]), QStringLiteral("seed-"), inputs);
  // The fixed seed makes stress-17.md the same text in each build, which is what lets the two
  // folders be compared by file name.
  std::mt19937 rng(118);
  for (int i = 0; i < 3000; ++i) inputs.push_back({QStringLiteral("stress-%1.md").arg(i), stressText(rng)});

  const QDir out(QString::fromLocal8Bit(argv[3]));
  // Creates the output folder itself, with missing parents; an existing folder is fine.
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", argv[3]);
    return 1;
  }
  const ExtensionRegistry& registry = test::applicationRegistry();
  // The hooks return simple, recognisable strings that depend on their arguments alone, so the
  // hooked HTML shows what the renderer passed in and stays the same from run to run. Code "x"
  // gives "js:x" with the language js and "-:x" without one.
  MarkdownHTMLHooks hooks;
  hooks.codeBlock = [](const QString& code, const std::optional<QString>& language) {
    return std::optional(language.value_or(QStringLiteral("-")) + u':' + code);
  };
  // Answers for display formulas only, so inline ones take the renderer's path for a hook that
  // returns nothing.
  hooks.math = [](const QString& formula, bool display) {
    return display ? std::optional(QStringLiteral("[math]") + formula) : std::optional<QString>();
  };
  hooks.imageSource = [](const QString& source) { return std::optional(source + QStringLiteral("#")); };
  hooks.unavailableImage = [](const QString& alt) { return QStringLiteral("(") + alt + u')'; };
  // Decides by length to cover both answers: a URL of 5 units comes back unchanged, one of 22
  // gives nothing.
  hooks.linkDestination = [](const QString& url) {
    return url.size() % 2 ? std::optional(url) : std::optional<QString>();
  };
  hooks.wikiLinkDestination = [](const QString& target) { return std::optional(QStringLiteral("wiki:") + target); };

  for (const DumpInput& input : inputs) {
    const QString base = out.filePath(input.name);
    const QString plain =
        MarkdownHTMLRenderer::html(input.text, test::applicationExtensions(), test::applicationDirectives(),
                                   DirectiveRegistrySettings::defaults(), {}, std::nullopt);
    const QString hooked =
        MarkdownHTMLRenderer::html(input.text, test::applicationExtensions(), test::applicationDirectives(),
                                   DirectiveRegistrySettings::defaults(), hooks, "body");
    // The tree takes the inline parses the tokens made of the same texts.
    const SharedInlineParse sharing(input.text);
    // The order counts: && runs left to right, so the tokens are made before the tree that takes
    // over their inline parses, and `sharing` must outlive both calls. The first failed write
    // skips the rest.
    const bool written = write(base + ".html", plain) && write(base + ".hooks.html", hooked) &&
                         write(base + ".tokens", tokenLines(MarkdownTokenizer::tokens(input.text, registry))) &&
                         write(base + ".tree", treeLines(input.text, registry));
    if (!written) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(base));
      return 1;
    }
  }
  // Counts texts, not files: each text has four.
  std::printf("%zu texts written to %s\n", inputs.size(), argv[3]);
  return 0;
}
