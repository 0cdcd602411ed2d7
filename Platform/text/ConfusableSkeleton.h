// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names a reader could take for one another: the Unicode confusable
// skeleton (ICU's spoof checker) of a name after compatibility
// normalisation, with letter case folded, so "Notes", "notes", "Ｎotes" (full width)
// and "Notеs" (a Cyrillic "е") share one skeleton. Any thread.
#include <QString>

namespace nv::platform::textutil {

// The skeleton of `text`; `text` normalised and case folded when ICU cannot
// make one.
QString confusableSkeleton(const QString& text);

}  // namespace nv::platform::textutil
