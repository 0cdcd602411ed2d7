// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/WordCountText.h"

#include <QCoreApplication>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"

namespace nv {

QString wordCountText(const MarkdownTextStatistics& statistics, const QLocale& locale) {
  const QString count = locale.toString(statistics.words);
  if (statistics.isSelection) {
    // One word has its own sentence without a placeholder; zero takes the plural form, "Selected:
    // 0 words".
    if (statistics.words == 1) return QCoreApplication::translate("WordCountBadge", "Selected: 1 word");
    return QCoreApplication::translate("WordCountBadge", "Selected: %1 words").arg(count);
  }
  if (statistics.words == 1) return QCoreApplication::translate("WordCountBadge", "1 word");
  // The count is inserted as text already grouped by the locale, so 12345 reads "12,345 words" in
  // US English.
  return QCoreApplication::translate("WordCountBadge", "%1 words").arg(count);
}

QString readingTimeText(int minutes) {
  // translate() itself puts the number in place of %n and picks the plural form; 0 and 1 both give
  // "About a minute".
  return minutes > 1 ? QCoreApplication::translate("WordCountBadge", "About %n minutes", nullptr, minutes)
                     : QCoreApplication::translate("WordCountBadge", "About a minute");
}

}  // namespace nv
