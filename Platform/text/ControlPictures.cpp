// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/ControlPictures.h"

namespace nv::platform::controlpictures {

// Swaps control units for visible ones, one unit for one, so a replaced text keeps its length and
// offsets: 0x1B becomes 0x241B. The 0x85 test must precede the wider C1 range.
char16_t standIn(char16_t unit) {
  if (unit < 0x20) return unit == u'\t' || unit == u'\n' || unit == u'\r' ? 0 : char16_t(0x2400 + unit);
  if (unit == 0x7F) return 0x2421;
  if (unit == 0x85) return 0x2424;
  if (unit >= 0x80 && unit <= 0x9F) return 0xFFFD;
  return 0;
}

QString replaced(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (const char16_t picture = standIn(c.unicode())) c = QChar(picture);
  }
  return out;
}

}  // namespace nv::platform::controlpictures
