// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform's named text styles, as fonts on the application font: the
// sizes and weights that panels and windows use for their titles, labels and
// notes. Main thread only (it reads the application font).
class QFont;

namespace nv::platform {

enum class TextStyle {
  body,            // 13 pt
  callout,         // 12 pt
  caption,         // 10 pt
  headline,        // 13 pt semibold
  title2,          // 17 pt semibold
  monospacedBody,  // 13 pt, the fixed-pitch system font
};

QFont textStyleFont(TextStyle style);

}  // namespace nv::platform
