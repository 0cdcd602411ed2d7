// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the Markdown source while rendering it: slices by range and lines.
#include <QString>
#include <QStringView>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::htmlsource {

// The units of `range`, clamped to the text.
QStringView slice(QStringView text, platform::Range range);

// The lines of `text` without their terminators. A line ends at LF, CR LF or
// a lone CR; a text that ends with a terminator has an empty last line.
std::vector<QStringView> lines(QStringView text);
// Every line end (LF, CR LF or a lone CR) replaced by `replacement`.
QString replacingLineEnds(QStringView text, QStringView replacement);

}  // namespace nv::htmlsource
