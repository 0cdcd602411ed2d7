// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document's own line ending near an offset, and the measures of the
// line breaks the editing commands write. Only LF and CR LF count here: a
// lone CR or another separator is never a line ending the editor writes.
// Offsets are UTF-16 offsets.
#include <QString>
#include <QStringView>

namespace nv {

// "\r\n" or "\n": the ending of the line holding `offset` (clamped to the
// text), else, on a line without LF, the ending of the line before it.
QString lineEndAt(QStringView text, qsizetype offset);
// Every "\r\n" made "\n", then every "\n" made `lineEnd`.
QString convertLineEndings(const QString& text, QStringView lineEnd);
// 1 for LF at `offset`, 2 for CR LF there, else 0 (also outside the text).
qsizetype lineBreakLengthAt(QStringView text, qsizetype offset);
// 1 for LF just before `offset`, 2 for CR LF there, else 0.
qsizetype lineBreakLengthEndingAt(QStringView text, qsizetype offset);
// The same units; compared in chunks so that an early difference stops
// early, and different lengths are never read.
bool isSameTextContent(const QString& a, const QString& b);

}  // namespace nv
