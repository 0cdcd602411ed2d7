#include "MarkdownEngine/syntax/directives/DirectiveGroupScan.h"

#include "Platform/text/CharacterSets.h"

namespace nv {

std::optional<qsizetype> closingGroupUnit(const char16_t* units, qsizetype start, qsizetype end, char16_t open,
                                          char16_t close) {
  qsizetype depth = 1;
  bool quoted = false;
  // The unit before `start` is the opening one, so every backslash run that
  // matters lies inside the scan and is counted on the way.
  qsizetype backslashes = 0;
  for (qsizetype i = start; i < end; ++i) {
    const char16_t c = units[i];
    if (platform::charset::isLineFeedOrCarriageReturn(c)) return std::nullopt;
    const bool escaped = backslashes % 2 == 1;
    backslashes = c == u'\\' ? backslashes + 1 : 0;
    if (escaped) continue;
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace nv
