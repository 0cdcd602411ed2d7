// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/StylingPasses.h"

#include <atomic>
#include <iterator>

#include "MarkdownEngine/styling/BareURLs.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/PictureTokenPasses.h"
#include "MarkdownEngine/styling/RangeCollectors.h"
#include "MarkdownEngine/styling/SyntaxTreePasses.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"

namespace nv {

namespace {

using platform::Range;

// Collects the attribute runs of a restyle by calling the passes one after another on a single
// growing list. Tree passes read the block nodes and token passes read the styling context. The
// order matters because later runs override earlier ones. The table pass is reached through a
// process-wide slot, which has to be filled before tables get any runs.
bool meetsScope(Range range, const MarkdownASTStyler::Ctx& ctx) {
  if (!ctx.scopedRanges) return true;
  for (const Range& scope : *ctx.scopedRanges) {
    if (range.intersects(scope)) return true;
  }
  return false;
}

// A function-local static is initialised on first use, so a pass can be installed even during
// static initialisation. The atomic lets installing and reading happen on different threads.
std::atomic<MarkdownStyler::TablePass>& tablePassSlot() {
  static std::atomic<MarkdownStyler::TablePass> pass{nullptr};
  return pass;
}

// Tables stay text until the tables have installed their pass.
void styleTables(const MarkdownStyler::StylingContext& context, AttributeRuns& runs) {
  // The pointer is loaded once, so the one tested is the one called.
  if (const MarkdownStyler::TablePass pass = tablePassSlot().load()) {
    AttributeRuns tableRuns = pass(context);
    runs.insert(runs.end(), std::make_move_iterator(tableRuns.begin()), std::make_move_iterator(tableRuns.end()));
  }
}

}  // namespace

void MarkdownStyler::installTablePass(TablePass pass) { tablePassSlot().store(pass); }

AttributeRuns runStylingPasses(const std::vector<BlockNode>& ast, const MarkdownASTStyler::Ctx& ctx,
                               const MarkdownStyler::StylingContext& context, bool tablesOnly) {
  AttributeRuns runs;
  if (tablesOnly) {
    // This path skips the tree passes and the range collection entirely.
    styleTables(context, runs);
    return runs;
  }
  for (const BlockNode& node : ast) {
    if (meetsScope(node.range(), ctx)) MarkdownASTStyler::styleBlock(node, ctx.baseFont, ctx, runs);
  }
  MarkdownASTStyler::styleInlineContent(ast, ctx, runs);
  // The text searches leave code, links, task boxes, callout headers and
  // front matter alone.
  const std::vector<Range> code = MarkdownASTStyler::codeRanges(ast);
  // Collected once and used twice: passed directly to the bare URL search and added to the
  // exclusions of the dimming pass.
  const std::vector<Range> links = MarkdownASTStyler::linkRanges(ast);
  std::vector<Range> excluded = MarkdownASTStyler::taskCheckboxRanges(ast);
  for (const std::vector<Range>& more :
       {MarkdownASTStyler::calloutHeaderRanges(ast, ctx.ns), MarkdownASTStyler::frontMatterRanges(ast, ctx), links})
    excluded.insert(excluded.end(), more.begin(), more.end());
  MarkdownASTStyler::styleBareURLs(ctx, code, links, runs);
  MarkdownASTStyler::dimIncompleteLinkSyntax(ctx, code, excluded, runs);

  // Token passes: later ones win over earlier ones and over the tree passes.
  MarkdownStyler::styleBlockLatex(context, runs);
  MarkdownStyler::styleInlineLatex(context, runs);
  MarkdownStyler::styleImageEmbeds(context, runs);
  MarkdownStyler::styleImageLinks(context, runs);
  styleTables(context, runs);
  // Code blocks come last, so their runs win over those of every pass before them.
  MarkdownStyler::styleCodeBlocks(context, runs);
  return runs;
}

}  // namespace nv
