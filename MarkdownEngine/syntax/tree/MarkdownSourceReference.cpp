// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/tree/MarkdownSourceReference.h"

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/ImageEmbedReference.h"

namespace nv {

// References come back in token order, with duplicates kept. Cancellation is reported by throwing
// CancellationError, so a partial list is never returned for it; reaching the limit returns the
// list normally.
std::vector<MarkdownSourceReference> MarkdownSourceReference::collect(
    const QString& text, const std::vector<MarkdownExtensionRef>& extensions, qint64 limit, std::stop_token stop) {
  // Tested before the limit, so a stopped call throws even when the limit is below 1.
  if (stop.stop_requested()) throw CancellationError();
  std::vector<MarkdownSourceReference> result;
  if (limit < 1) return result;

  // Directives are not recognised here: an empty directive registry.
  const ExtensionRegistry registry(extensions, DirectiveRegistry::empty());
  const Blocks blocks = BlockParser::blocks(text, registry);
  const MarkdownTokens tokens = MarkdownTokenizer::tokens(blocks, text, registry);
  const auto source = [&](platform::Range r) { return text.mid(r.location, r.length); };

  for (const MarkdownToken& token : tokens) {
    // Checked again for each token, but not between block parsing and tokenizing above, so a stop
    // requested there takes effect only once both are done.
    if (stop.stop_requested()) throw CancellationError();
    const qsizetype before = qsizetype(result.size());
    switch (token.kind.tag()) {
      case MarkdownTokenKind::Tag::link:
        // A link token without a destination range adds nothing.
        if (token.linkDestinationRange) result.push_back({source(*token.linkDestinationRange), Kind::markdown});
        break;
      case MarkdownTokenKind::Tag::wikiLink:
        result.push_back({source(token.contentRange), Kind::wiki});
        break;
      case MarkdownTokenKind::Tag::imageEmbed:
        // Only the name is kept: "![[cat.png|300]]" yields "cat.png". An embed with an empty name
        // adds nothing.
        if (const auto reference = ImageEmbedReference::make(source(token.contentRange))) {
          result.push_back({reference->name, Kind::image});
        }
        break;
      case MarkdownTokenKind::Tag::imageLink:
        // The address is the text between the third and fourth markers, so a token with fewer
        // markers is passed over.
        if (token.markerRanges.size() >= 4) {
          const qsizetype start = token.markerRanges[2].end();
          const qsizetype end = token.markerRanges[3].location;
          result.push_back({text.mid(start, end - start), Kind::image});
        }
        break;
      default:
        break;
    }
    // Stands outside the switch so that break leaves the loop. Each token adds at most one
    // reference, so the result never exceeds the limit.
    if (qsizetype(result.size()) > before && qint64(result.size()) >= limit) break;
  }
  return result;
}

}  // namespace nv
