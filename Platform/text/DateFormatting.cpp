// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/DateFormatting.h"

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <memory>

namespace nv::platform::dateformat {

namespace {

// Writes a moment as localised text in two ICU steps: a pattern generator turns the skeleton into
// the locale's pattern, then a formatter opened on that pattern and zone prints the date. Each ICU
// handle sits in a unique_ptr with a closer from here, so early returns release it too. A failure
// at any step gives an empty text.
struct PatternGeneratorCloser {
  void operator()(UDateTimePatternGenerator* generator) const { udatpg_close(generator); }
};
struct DateFormatCloser {
  void operator()(UDateFormat* format) const { udat_close(format); }
};

// Borrows the string's own buffer, so the string must outlive the ICU call; callers therefore pass
// named locals, not temporaries.
const UChar* icuText(const QString& text) { return reinterpret_cast<const UChar*>(text.utf16()); }

// Calls `fill` with a buffer, growing it once when ICU asks for more.
template <class Fill>
QString icuString(Fill fill) {
  QString out(64, Qt::Uninitialized);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = fill(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU still returns the full length needed, so a result of 80 units gets a buffer
    // of 80. The status must be reset, since ICU calls do nothing when handed a failure.
    out.resize(length);
    status = U_ZERO_ERROR;
    length = fill(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
  }
  if (U_FAILURE(status)) return {};
  out.resize(length);
  return out;
}

}  // namespace

QString format(const QDateTime& moment, QStringView skeleton, const QLocale& locale, const QTimeZone& zone) {
  if (!moment.isValid()) return {};
  const QByteArray localeID = locale.name().toLatin1();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UDateTimePatternGenerator, PatternGeneratorCloser> generator(
      udatpg_open(localeID.constData(), &status));
  if (U_FAILURE(status)) return {};
  const QString skeletonText = skeleton.toString();
  const QString pattern = icuString([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
    return udatpg_getBestPattern(generator.get(), icuText(skeletonText), int32_t(skeletonText.size()), buffer, capacity,
                                 error);
  });
  if (pattern.isEmpty()) return {};
  // An invalid zone falls back to UTC.
  const QString zoneID = QString::fromLatin1(zone.isValid() ? zone.id() : QByteArrayLiteral("UTC"));
  std::unique_ptr<UDateFormat, DateFormatCloser> formatter(
      udat_open(UDAT_PATTERN, UDAT_PATTERN, localeID.constData(), icuText(zoneID), int32_t(zoneID.size()),
                icuText(pattern), int32_t(pattern.size()), &status));
  if (U_FAILURE(status)) return {};
  // Both sides count milliseconds since the epoch, so the moment's own zone plays no part; the
  // formatter's zone decides the fields shown.
  const UDate date = UDate(moment.toMSecsSinceEpoch());
  return icuString([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
    return udat_format(formatter.get(), date, buffer, capacity, nullptr, error);
  });
}

QString format(const QDateTime& moment, QStringView skeleton) {
  return format(moment, skeleton, QLocale(), QTimeZone::systemTimeZone());
}

}  // namespace nv::platform::dateformat
