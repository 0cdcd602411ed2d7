// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the word count badge and its details, in the given locale.
#include <QLocale>
#include <QString>

namespace nv {

struct MarkdownTextStatistics;

// "Selected: 1 word" or "Selected: N words" for a selection, else "1 word"
// or "N words"; the count grouped as the locale writes numbers.
QString wordCountText(const MarkdownTextStatistics& statistics, const QLocale& locale = QLocale());
// "About N minutes" above one minute, else "About a minute".
QString readingTimeText(int minutes);

}  // namespace nv
