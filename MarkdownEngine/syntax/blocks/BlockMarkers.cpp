// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/blocks/BlockMarkers.h"

#include <algorithm>

#include "Platform/text/CharacterSets.h"

namespace nv {

namespace {

using platform::charset::isLineFeedOrCarriageReturn;

// A longer walk to a line boundary means a full parse instead of a long scan.
constexpr qsizetype walkLimit = 4096;

}  // namespace

bool touchesBlockMarkers(QStringView chars, qsizetype start, qsizetype end, const std::vector<std::u16string>& fences) {
  const qsizetype length = chars.size();
  // Three units back can cross a line break, which brings in the line before. In "```\nabc" a
  // change at 4 starts from 1 and walks back to 0, so the fence above it is found.
  qsizetype from = std::clamp<qsizetype>(start - 3, 0, length);
  for (qsizetype walked = 0; from > 0 && !isLineFeedOrCarriageReturn(chars[from - 1].unicode()); --from) {
    if (++walked > walkLimit) return true;
  }
  qsizetype to = std::clamp<qsizetype>(end + 3, 0, length);
  for (qsizetype walked = 0; to < length && !isLineFeedOrCarriageReturn(chars[to].unicode()); ++to) {
    if (++walked > walkLimit) return true;
  }

  // Markers count wherever they stand in the line, even where they open nothing; a needless true
  // costs only a full parse.
  const QStringView region = chars.sliced(from, std::max<qsizetype>(to - from, 0));
  if (region.contains(u"```") || region.contains(u"$$")) return true;
  for (const auto& fence : fences) {
    // An empty fence would be found in every region and so make each edit a full parse.
    if (!fence.empty() && region.contains(QStringView(fence))) return true;
  }
  return false;
}

bool editMayReshapeBlocks(QStringView oldText, QStringView newText, const TextDifference& edit,
                          const ExtensionRegistry& registry) {
  const auto& fences = registry.blockFences();
  // The old text shows markers the edit removed, the new text those it added.
  if (touchesBlockMarkers(oldText, edit.start, edit.oldEnd, fences) ||
      touchesBlockMarkers(newText, edit.start, edit.newEnd, fences)) {
    return true;
  }
  return frontMatterMayChange(oldText, newText, edit, registry);
}

bool frontMatterMayChange(QStringView oldText, QStringView newText, const TextDifference& edit,
                          const ExtensionRegistry& registry) {
  for (const QStringView text : {oldText, newText}) {
    const auto end = registry.documentStartBlockEnd(text);
    // An edit starting exactly at the block's end still counts: with an end of 20, a start of 20
    // answers true and 21 does not.
    if (end && *end >= edit.start) return true;
  }
  return false;
}

}  // namespace nv
