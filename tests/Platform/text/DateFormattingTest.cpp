// SPDX-License-Identifier: GPL-3.0-or-later
// Dates written from a skeleton in a given locale and time zone.
#include <gtest/gtest.h>

#include "Platform/text/DateFormatting.h"

namespace nv::platform {
namespace {

// Formats one fixed instant through a table of locales and zones, then checks the twelve-hour
// clock and an invalid date on their own. Each text is searched from left to right, so pieces in
// the wrong order fail, while the punctuation and spaces between them are left open.
TEST(DateFormatting, TheSkeletonTakesEachLocalesOwnOrderAndClock) {
  // 14:07 UTC on 5 March 2026.
  const QDateTime moment = QDateTime::fromSecsSinceEpoch(1772719620, Qt::UTC);
  const struct {
    const char* locale;
    const char* zone;
    // Tokyo is nine hours ahead of UTC, so 14:07 becomes 23:07 on the same day and the twelve-hour
    // row expects 11:07.
    QStringList parts;  // in this order
  } cases[] = {
      {"en_US",
       "UTC",
       {QStringLiteral("Mar"), QStringLiteral("5"), QStringLiteral("2026"), QStringLiteral("2:07"),
        QStringLiteral("PM")}},
      {"en_US", "Asia/Tokyo", {QStringLiteral("Mar"), QStringLiteral("5"), QStringLiteral("11:07")}},
      {"de_DE", "UTC", {QStringLiteral("5."), QStringLiteral("2026"), QStringLiteral("14:07")}},
      {"ja_JP", "UTC", {QStringLiteral("2026年3月5日"), QStringLiteral("14:07")}},
  };
  for (const auto& c : cases) {
    const QString text =
        dateformat::format(moment, u"yMMMdjmm", QLocale(QString::fromLatin1(c.locale)), QTimeZone(QByteArray(c.zone)));
    qsizetype from = 0;
    for (const QString& part : c.parts) {
      const qsizetype at = text.indexOf(part, from);
      EXPECT_GE(at, 0) << c.locale << " " << c.zone << ": " << part.toStdString() << " in " << text.toStdString();
      // The next piece has to start after this one. A missing piece leaves the position alone, so
      // the later ones are still looked for.
      if (at >= 0) from = at + part.size();
    }
  }
  EXPECT_FALSE(
      dateformat::format(moment, u"yMMMdjmm", QLocale(QStringLiteral("en_US")), QTimeZone(QByteArrayLiteral("UTC")))
          .contains(QStringLiteral("14")))
      << "a twelve-hour locale writes the afternoon with its day period";
  EXPECT_TRUE(dateformat::format(QDateTime(), u"yMMMdjmm").isEmpty());
}

}  // namespace
}  // namespace nv::platform
