// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes, read as UTF-8 and as raw UTF-16 (lone surrogates and
// all), through the block parse, the tokens and the syntax tree, whole and
// for a range of the text. The cached paths, which reparse against the
// previous input, must agree with a fresh parse.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"

namespace {

void exercise(const QString& text) {
  using namespace nv;
  const ExtensionRegistry& registry = fuzz::registry();

  const Blocks blocks = BlockParser::parse(text, registry);
  fuzz::requireTiling(blocks, text);
  const MarkdownTokens tokens = fuzz::uncachedTokens(blocks, text);
  fuzz::requireInside(tokens, text);

  fuzz::require(BlockParser::blocks(text, registry) == blocks, "cached blocks differ from a parse", text);
  fuzz::require(MarkdownTokenizer::tokens(text, registry) == tokens, "cached tokens differ from a parse", text);

  const auto nodes = buildBlockNodes(text, std::nullopt, blocks, registry);
  fuzz::require(qsizetype(nodes.size()) == blocks.size(), "not one node per block", text);
  const qsizetype from = text.size() / 3;
  buildBlockNodes(text, std::vector{platform::Range(from, text.size() / 4)}, blocks, registry);

  // HTML through every hook, answering and not, must never fail.
  MarkdownHTMLRenderer::html(text, fuzz::extensions(), fuzz::directives(), DirectiveRegistrySettings::defaults(), {},
                             QStringLiteral("body"));
  MarkdownHTMLHooks hooks;
  hooks.codeBlock = [](const QString& code, const std::optional<QString>&) { return std::optional(code); };
  hooks.math = [](const QString&, bool) { return std::optional<QString>(); };
  hooks.imageSource = [](const QString& source) { return std::optional(source + QStringLiteral("#")); };
  hooks.unavailableImage = [](const QString& alt) { return alt; };
  hooks.linkDestination = [](const QString& url) {
    return url.size() % 2 ? std::optional(url) : std::optional<QString>();
  };
  hooks.wikiLinkDestination = [](const QString& target) { return std::optional(target); };
  MarkdownHTMLRenderer::html(text, fuzz::extensions(), fuzz::directives(), DirectiveRegistrySettings::defaults(), hooks,
                             std::nullopt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  exercise(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
  QString units(qsizetype(size / 2), Qt::Uninitialized);
  if (!units.isEmpty()) std::memcpy(units.data(), data, size / 2 * 2);
  exercise(units);
  return 0;
}
