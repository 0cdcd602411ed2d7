// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A piece of text claimed by one pass of the inline parser, before the
// pieces are assembled into nodes. The payload slots mean what the
// corresponding InlineNode case's payloads mean.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "MarkdownEngine/syntax/model/EmphasisKind.h"
#include "Platform/text/Range.h"

namespace nv::inlinescan {

struct Span {
  enum class Kind : uint8_t { code, emphasis, link, image, wikiLink, imageEmbed, inlineLatex, escape, ext };

  Span(Kind kind, platform::Range range, platform::Range first = {}, platform::Range second = {})
      : kind(kind), range(range), first(first), second(second) {}

  // A wiki link's id ("[[name|id]]"), kept in `second`.
  void setId(platform::Range id) {
    second = id;
    hasId = true;
  }

  // 144 bytes: a long line of emphasis makes hundreds of thousands of
  // spans, each written, ordered and read once per parse, so the flags
  // share one word and a wiki link's id takes the slot links use for
  // their address.
  Kind kind;
  bool hasId = false;  // wikiLink: `second` is its id
  uint8_t markerCount = 0;
  bool parsesContent = false;  // ext
  EmphasisKind emphasisKind = EmphasisKind::italic;
  platform::Range range;
  // code/inlineLatex content, link textRange, image alt, wikiLink name,
  // imageEmbed target, escape character, ext contentRange.
  platform::Range first;
  // link/image url, escape marker, wikiLink id.
  platform::Range second;
  // Emphasis: open and close. Others: their node's markers, in order.
  std::array<platform::Range, 4> markers{};
  QString extensionID;  // ext
};

}  // namespace nv::inlinescan
