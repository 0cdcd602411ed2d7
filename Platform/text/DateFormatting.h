// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dates as text in a locale's own order and words, from a skeleton of the
// fields wanted ("yMMMdjmm": year, abbreviated month, day, hour with the
// locale's day period, minute) through ICU's pattern generator. Any thread.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

namespace nv::platform::dateformat {

// `moment` in `zone`, written with the locale's best pattern for
// `skeleton`; an empty text when ICU cannot make one.
QString format(const QDateTime& moment, QStringView skeleton, const QLocale& locale, const QTimeZone& zone);
// The same in the user's locale and time zone.
QString format(const QDateTime& moment, QStringView skeleton);

}  // namespace nv::platform::dateformat
