// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/LinkStyling.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"

namespace nv::MarkdownASTStyler {

using platform::AttrKey;
using platform::Range;

// Appends the runs for one wiki link: a spelling state over the whole, the identifier with a link
// or disabled colour over the target, and muted markers. The identifier attribute is what
// WikiLinkService later reads to rebuild the stored form, so it is set whether or not the link is
// active.
void styleWikiLink(const InlineNode& node, const Ctx& ctx, AttributeRuns& runs) {
  const Range whole = node.range();
  const Range target = node.name();
  runs.push_back({whole, {{AttrKey::spellingState, 0}}});

  const QString targetText = ctx.ns.mid(target.location, target.length);
  const std::optional<QString> identifier = ctx.wikiLinkID ? ctx.wikiLinkID(whole) : std::nullopt;
  platform::AttributeDict attributes;
  if (identifier) {
    attributes = attributes.with(attr::wikiLinkID(), *identifier);
    // With no target text the identifier is read back at the link's start.
    if (target.length == 0) runs.push_back({whole, attributes});
  }
  // An active link gets neither a link attribute nor the disabled colour, and the resolver is not
  // asked.
  if (!isActive(whole, ctx)) {
    const std::shared_ptr<WikiLinkResolver>& resolver = ctx.config.services.wikiLinks;
    const bool byName = resolver && resolver->resolvesByName();
    // A resolver working by name gets the target text; otherwise the identifier is used, or the
    // target text when there is none.
    const QString key = byName ? targetText : identifier.value_or(targetText);
    const std::optional<WikiLinkResolution> resolution = resolver ? resolver->resolve(key, target) : std::nullopt;
    if (resolution && resolution->exists)
      attributes = attributes.with(AttrKey::link, key);
    else
      attributes = attributes.with(AttrKey::foregroundColor, QVariant::fromValue(ctx.config.theme.disabledText));
  }
  if (!attributes.isEmpty()) runs.push_back({target, attributes});
  for (const Range& marker : node.markers())
    runs.push_back({marker, {{AttrKey::foregroundColor, QVariant::fromValue(ctx.config.theme.mutedText)}}});
}

}  // namespace nv::MarkdownASTStyler
