// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tab stop of a paragraph style: where the tab ends and how the text after
// it aligns there.
#include <QtGlobal>

namespace nv::platform {

enum class TextAlignment { left, center, right };

struct TextTab {
  TextAlignment alignment = TextAlignment::left;
  qreal location = 0;  // points from the line fragment's start
  friend bool operator==(const TextTab&, const TextTab&) = default;
};

}  // namespace nv::platform
