// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/EncodingDetection.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <QList>
#include <algorithm>
#include <memory>

namespace nv {

namespace {

// Guesses the encoding of bytes by ranking ICU's matches and trying a strict conversion with each
// in turn. The ranking comes from candidates, and detectedText walks it with convertStrictly, so a
// lower match is used only after those above it have failed. The detector and the converter are
// made for each call and closed by their unique_ptr, so calls share no state.
struct Candidate {
  QByteArray encoding;
  int confidence = 0;
  int preference = 0;  // lower first among equals
};

// The order of the suggested encodings; others after them.
int preferenceOf(const QByteArray& encoding) {
  if (encoding == "GB18030") return 0;
  if (encoding == "Shift_JIS") return 1;
  if (encoding == "windows-1252") return 2;
  return 3;
}

bool isUnicodeForm(const QByteArray& encoding) { return encoding.startsWith("UTF-"); }

QList<Candidate> candidates(const QByteArray& bytes) {
  QList<Candidate> found;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
  if (U_FAILURE(status)) return found;
  // The detector keeps a pointer to the bytes instead of copying them, so they must stay unchanged
  // until the matches have been read.
  ucsdet_setText(detector.get(), bytes.constData(), int32_t(bytes.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  // One check covers both calls: ICU functions do nothing when handed a status that already
  // failed.
  if (U_FAILURE(status)) return found;
  for (int32_t i = 0; i < count; ++i) {
    UErrorCode matchStatus = U_ZERO_ERROR;
    QByteArray name = ucsdet_getName(matches[i], &matchStatus);
    const int confidence = ucsdet_getConfidence(matches[i], &matchStatus);
    if (U_FAILURE(matchStatus) || isUnicodeForm(name)) continue;
    if (name == "ISO-8859-1") name = "windows-1252";
    // The renaming above can produce a name already in the list; the first entry stays, since a
    // second would only repeat the same conversion.
    if (std::any_of(found.cbegin(), found.cend(), [&](const Candidate& c) { return c.encoding == name; })) continue;
    found.append({name, confidence, preferenceOf(name)});
  }
  // Confidence decides first: Big5 at 30 comes before GB18030 and Shift_JIS at 10, which
  // preference then orders. Full ties keep ICU's order because the sort is stable.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.confidence != b.confidence ? a.confidence > b.confidence : a.preference < b.preference;
  });
  return found;
}

// `bytes` in `encoding`, stopping at the first illegal or unmapped sequence.
std::optional<QString> convertStrictly(const QByteArray& bytes, const QByteArray& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding.constData(), &status), ucnv_close);
  if (U_FAILURE(status)) return std::nullopt;
  // By default ICU replaces bad sequences and reports success; stopping turns them into the
  // failure that rejects this encoding.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Every byte gives at most two UTF-16 units, and a final flush.
  QString text(bytes.size() * 2 + 2, Qt::Uninitialized);
  const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                       bytes.constData(), int32_t(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // The length counts the units written, without the terminator. Ten bytes get a buffer of 22
  // units, and the uninitialized rest must go.
  text.truncate(length);
  return text;
}

}  // namespace

std::optional<QString> detectedText(const QByteArray& bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  for (const Candidate& candidate : candidates(bytes)) {
    if (std::optional<QString> text = convertStrictly(bytes, candidate.encoding)) return text;
  }
  return std::nullopt;
}

}  // namespace nv
