// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts that Format menu items make at the moment they run: a date or a
// time in one of four styles, and the fields of a new front-matter block.
// `now` carries the user's time zone: the local day is its date, while the
// short date and the front-matter date are the calendar day in UTC. Pure;
// any thread.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace nv {

enum class FormatDateStyle { date, dateAndTime, shortDate, timeOnly };

// date: the locale's long date; dateAndTime: the long date and the short
// time (hours and minutes) joined as the locale joins a date and a time;
// shortDate: "yyyy-MM-dd" of the UTC day; timeOnly: the locale's short time.
QString insertedDateText(FormatDateStyle style, const QDateTime& now, const QLocale& locale = QLocale::system());

// "title: " + the file's name without its last extension ("Untitled",
// translated, for a document never saved), a line feed, "date: " + the
// short date. The name goes in as it is, unquoted.
QString frontMatterFields(const std::optional<QString>& fileURL, const QDateTime& now);

}  // namespace nv
