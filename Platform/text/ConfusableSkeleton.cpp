// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/ConfusableSkeleton.h"

#include <unicode/uspoof.h>

#include <QVarLengthArray>
#include <optional>

namespace nv::platform::textutil {

namespace {

// The one checker, made on first use; its const calls may run on any
// thread at once.
const USpoofChecker* spoofChecker() {
  static const USpoofChecker* const checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* made = uspoof_open(&status);
    if (U_FAILURE(status)) {
      if (made) uspoof_close(made);
      return static_cast<USpoofChecker*>(nullptr);
    }
    return made;
  }();
  return checker;
}

// ICU's skeleton of `text`; none when it cannot make one.
std::optional<QString> skeletonOf(const QString& text) {
  const USpoofChecker* checker = spoofChecker();
  if (!checker) return std::nullopt;
  QVarLengthArray<UChar, 64> skeleton(text.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  const auto source = reinterpret_cast<const UChar*>(text.utf16());
  int32_t length =
      uspoof_getSkeleton(checker, 0, source, int32_t(text.size()), skeleton.data(), int32_t(skeleton.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    skeleton.resize(length);
    status = U_ZERO_ERROR;
    length = uspoof_getSkeleton(checker, 0, source, int32_t(text.size()), skeleton.data(), int32_t(skeleton.size()),
                                &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  return QString(reinterpret_cast<const QChar*>(skeleton.data()), length);
}

}  // namespace

QString confusableSkeleton(const QString& text) {
  // Case folding after the first pass, since the mapping keeps letter case
  // ("Т" becomes "T" but "т" a small capital), and a second pass over what
  // folding made.
  const QString compatible = text.normalized(QString::NormalizationForm_KC);
  const std::optional<QString> first = skeletonOf(compatible);
  if (!first) return compatible.toCaseFolded();
  return skeletonOf(first->toCaseFolded()).value_or(first->toCaseFolded());
}

}  // namespace nv::platform::textutil
