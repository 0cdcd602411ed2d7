#include "MarkdownEngine/html/paste/Characters.h"

#include "Platform/text/TextUtil.h"

namespace nv::htmlpaste {

Characters::Characters(QStringView text) : text_(text) { bounds_ = platform::textutil::graphemeBoundaries(text); }

// No whitespace lies outside the basic plane: the first unit decides.
bool beginsWithWhitespaceOrNewline(QStringView character) {
  return !character.isEmpty() && platform::textutil::isWhitespaceOrNewline(character[0].unicode());
}

}  // namespace nv::htmlpaste
