// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginLines.h"

#include <QString>

#include "Editor/plugins/PluginLimits.h"

namespace nv {

// Splits plugin text at its line breaks and decides whether it is small enough to draw.
// pluginTextFault() holds both limits, and isUsablePluginText() just asks whether it found a
// fault, so the two cannot disagree. The lines are views into the caller's text, which must
// outlive them.
bool isPluginLineBreak(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

QList<QStringView> nonEmptyPluginLines(QStringView text) {
  QList<QStringView> lines;
  qsizetype start = 0;
  // Goes one step past the last character and treats the end as a break, so "a\nb" yields "b" too.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isPluginLineBreak(text[i])) continue;
    if (i > start) lines.append(text.sliced(start, i - start));
    start = i + 1;  // CR LF leaves an empty piece between them, which is dropped
  }
  return lines;
}

bool isUsablePluginText(QStringView text) { return !pluginTextFault(text); }

std::optional<QString> pluginTextFault(QStringView text) {
  const qsizetype count = nonEmptyPluginLines(text).size();
  if (count < 1 || count > PluginLimits::renderBlockLines) {
    return QStringLiteral("the text has %1 non-empty lines; the editor draws only 1 to %2.")
        .arg(count)
        .arg(PluginLimits::renderBlockLines);
  }
  // Counts the whole text, line breaks and empty lines included.
  if (const qsizetype bytes = text.toUtf8().size(); bytes > PluginLimits::renderBlockBytes) {
    return QStringLiteral("the text has %1 UTF-8 bytes; the editor draws only up to %2.")
        .arg(bytes)
        .arg(PluginLimits::renderBlockBytes);
  }
  return std::nullopt;
}

}  // namespace nv
