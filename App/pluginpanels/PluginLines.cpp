// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginLines.h"

#include <QString>

namespace nv {

// Splits plugin text into its non-empty lines and limits its size; the lines are views into the
// caller's text, which has to outlive them.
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
  // Runs one past the end, so a last line without a break is appended too.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isPluginLineBreak(text[i])) continue;
    if (i > start) lines.append(text.sliced(start, i - start));
    start = i + 1;  // CR LF leaves an empty piece between them, which is dropped
  }
  return lines;
}

bool isUsablePluginText(QStringView text) {
  const qsizetype count = nonEmptyPluginLines(text).size();
  // Counts UTF-8 bytes: 1365 three-byte characters fit (4095), 1366 do not.
  return count >= 1 && count <= 16 && text.toUtf8().size() <= 4096;
}

}  // namespace nv
