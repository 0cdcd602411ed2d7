// Arbitrary bytes, read as UTF-8 and as raw UTF-16 (lone surrogates and
// all), through the block parse, the tokens and the syntax tree, whole and
// for a range of the text. The cached paths, which reparse against the
// previous input, must agree with a fresh parse.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "MarkdownEngine/syntax/BlockParser.h"
#include "MarkdownEngine/syntax/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/SyntaxTree.h"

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

  // HTML: MarkdownHTMLRenderer::html(text, …) joins here once it exists.
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  exercise(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
  QString units(qsizetype(size / 2), Qt::Uninitialized);
  if (!units.isEmpty()) std::memcpy(units.data(), data, size / 2 * 2);
  exercise(units);
  return 0;
}
