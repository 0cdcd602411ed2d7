// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/Uuid.h"

#include "Platform/text/CharacterSets.h"

namespace nv {

// Reads and writes UUID text, checking length, hyphens and digits itself before QUuid converts
// them.
std::optional<QUuid> parseStrictUuid(QStringView text) {
  if (text.size() != 36) return std::nullopt;
  for (qsizetype i = 0; i < 36; ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != u'-' : !platform::charset::isAsciiHexDigit(text[i].unicode())) return std::nullopt;
  }
  const QUuid uuid = QUuid::fromString(text);
  // QUuid reports failure as the null UUID, so a null result counts as parsed only when the text
  // spells it out.
  if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")) return std::nullopt;
  return uuid;
}

QString uuidString(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace nv
