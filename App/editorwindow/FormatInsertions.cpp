// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/FormatInsertions.h"

#include <QCoreApplication>
#include <QUrl>

#include "Platform/files/Paths.h"

namespace nv {

namespace {

// The locale's long date and time with its short time in place of the long
// one; the two side by side where the locale's pattern does not hold the
// long time as one piece.
QString longDateShortTimeFormat(const QLocale& locale) {
  QString format = locale.dateTimeFormat(QLocale::LongFormat);
  const QString longTime = locale.timeFormat(QLocale::LongFormat);
  if (!longTime.isEmpty() && format.contains(longTime)) {
    return format.replace(longTime, locale.timeFormat(QLocale::ShortFormat));
  }
  return locale.dateFormat(QLocale::LongFormat) + u' ' + locale.timeFormat(QLocale::ShortFormat);
}

QString documentName(const std::optional<QString>& fileURL) {
  if (!fileURL || fileURL->isEmpty()) return QCoreApplication::translate("FormatCommands", "Untitled");
  const QString path = fileURL->startsWith(u"file:") ? QUrl(*fileURL).toLocalFile() : *fileURL;
  const QString name = platform::paths::deletingExtension(platform::paths::lastComponent(path));
  return name.isEmpty() ? QCoreApplication::translate("FormatCommands", "Untitled") : name;
}

}  // namespace

QString insertedDateText(FormatDateStyle style, const QDateTime& now, const QLocale& locale) {
  switch (style) {
    case FormatDateStyle::date:
      return locale.toString(now.date(), QLocale::LongFormat);
    case FormatDateStyle::dateAndTime:
      return locale.toString(now, longDateShortTimeFormat(locale));
    case FormatDateStyle::shortDate:
      return now.toUTC().date().toString(Qt::ISODate);
    case FormatDateStyle::timeOnly:
      return locale.toString(now.time(), QLocale::ShortFormat);
  }
  return {};
}

QString frontMatterFields(const std::optional<QString>& fileURL, const QDateTime& now) {
  return QStringLiteral("title: ") + documentName(fileURL) + QStringLiteral("\ndate: ") +
         insertedDateText(FormatDateStyle::shortDate, now);
}

}  // namespace nv
