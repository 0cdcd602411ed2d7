// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counting and filtering UTF-16 text by Unicode scalar values, and the offsets
// where UTF-16 text may be cut. A lone surrogate counts as one scalar, the
// replacement character it becomes in UTF-8.
#include <QString>
#include <QStringView>

namespace nv::platform::textutil {

// Bytes of the text's UTF-8 form.
qsizetype utf8Length(QStringView text);
// Unicode scalar values: a surrogate pair counts once.
qsizetype scalarCount(QStringView text);
// <0, 0 or >0 as `a` comes before, equals or follows `b` by Unicode scalar
// values (UTF-16 order puts U+E000 to U+FFFF after the supplementary planes).
int compareScalarOrder(QStringView a, QStringView b);
// Control (Cc) or format (Cf) category.
bool isCcOrCf(char32_t scalar);
// The text without its Cc and Cf scalars (whole pairs, never half of one).
QString removeCcCf(QStringView text);
// The text with every lone surrogate replaced by U+FFFD, as UTF-8 shows it.
QString replacingLoneSurrogates(QStringView text);
// True when `offset` lies within the text (0 and the length included) and
// splits neither a surrogate pair nor a CR LF pair.
bool isBoundary(QStringView text, qsizetype offset);

}  // namespace nv::platform::textutil
