// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/Characters.h"

#include "Platform/text/TextUtil.h"

namespace nv::platform::textutil {

Characters::Characters(QStringView text) : text_(text) { bounds_ = graphemeBoundaries(text); }

// No whitespace lies outside the basic plane: the first unit decides.
bool beginsWithWhitespaceOrNewline(QStringView character) {
  return !character.isEmpty() && isWhitespaceOrNewline(character[0].unicode());
}

}  // namespace nv::platform::textutil
