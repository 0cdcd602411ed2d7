#include "App/editorwindow/WordCountText.h"

#include <QCoreApplication>

#include "MarkdownEngine/commands/MarkdownTextStatistics.h"

namespace nv {

namespace {

QString countTr(const char* text) { return QCoreApplication::translate("WordCountBadge", text); }

}  // namespace

QString wordCountText(const MarkdownTextStatistics& statistics, const QLocale& locale) {
  const QString count = locale.toString(statistics.words);
  if (statistics.isSelection) return countTr("Selected: %1 words").arg(count);
  if (statistics.words == 1) return countTr("1 word");
  return countTr("%1 words").arg(count);
}

QString readingTimeText(int minutes) {
  return minutes > 1 ? countTr("About %1 minutes").arg(minutes) : countTr("About a minute");
}

}  // namespace nv
