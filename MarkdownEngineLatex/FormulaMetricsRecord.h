// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The disk cache's record of one formula: the image's width and height and
// the baseline offset, in points, as a binary property list {"w","h","b"}.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace nv {

struct FormulaMetrics {
  double width = 0;
  double height = 0;
  double baselineOffset = 0;

  friend bool operator==(const FormulaMetrics&, const FormulaMetrics&) = default;

  // A binary property list; empty when it cannot be serialised.
  QByteArray encoded() const;
  // A property list of any format whose root is a dictionary with numbers
  // "w", "h" and "b" (other entries ignored), all finite, w and h above 0;
  // none otherwise.
  static std::optional<FormulaMetrics> decode(QByteArrayView bytes);
};

}  // namespace nv
