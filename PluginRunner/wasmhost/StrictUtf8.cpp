// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/wasmhost/StrictUtf8.h"

namespace wasmhost {

// Walks the bytes one sequence at a time: the lead byte fixes how many continuation bytes follow
// and the smallest code point that length may encode, and the assembled code point is then tested
// against that minimum, the surrogate range and U+10FFFF. Empty input passes.
bool isStrictUtf8(const std::uint8_t* bytes, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    std::uint32_t low;  // the smallest code point of this length
    std::uint32_t point;
    if ((lead & 0xe0) == 0xc0) {
      extra = 1, low = 0x80, point = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      extra = 2, low = 0x800, point = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      extra = 3, low = 0x10000, point = lead & 0x07;
    } else {
      return false;
    }
    // A sequence needs extra + 1 bytes, so equality already means it is cut short.
    if (length - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const std::uint8_t next = bytes[i + k];
      if ((next & 0xc0) != 0x80) return false;
      point = (point << 6) | (next & 0x3f);
    }
    // C0 80 assembles to 0, below 0x80, and is refused here as overlong.
    if (point < low || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace wasmhost
