// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change between two versions of a text, in UTF-16 units: one span
// replaced, everything before and after it shared.
#include <QStringView>
#include <optional>

namespace nv {

struct TextDifference {
  // Length of the common prefix: the change starts here in both texts.
  qsizetype start = 0;
  // End of the changed span in the old text (old length minus the common suffix).
  qsizetype oldEnd = 0;
  // End of the changed span in the new text (new length minus the common suffix).
  qsizetype newEnd = 0;
  // New length minus old length.
  qsizetype delta = 0;
  friend bool operator==(const TextDifference&, const TextDifference&) = default;
};

// The common suffix is measured only over what the prefix leaves, so the two
// never overlap. Absent when the texts are equal.
std::optional<TextDifference> commonPrefixAndSuffix(QStringView oldText, QStringView newText);

}  // namespace nv
