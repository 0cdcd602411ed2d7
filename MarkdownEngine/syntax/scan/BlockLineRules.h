// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line rules of the block scanner, shared with every reader of lines
// that must agree with it (the tokenizer among them). Each rule reads a
// line's text, terminator included, as user-perceived characters.
#include <QStringView>

namespace nv::BlockLineRules {

// The scalar at `i` and its length in units; a lone surrogate reads as U+FFFD.
char32_t scalarAt(QStringView s, qsizetype i, qsizetype& length);
// Whether `s` begins with `prefix` as whole characters: "```" followed by a
// combining mark does not begin with "```".
bool beginsWith(QStringView s, QStringView prefix);

// At least three characters, all "-", all "*" or all "_".
bool isThematicBreakLine(QStringView line);
// Spaces and tabs, one to six "#", then a space.
bool isHeadingLine(QStringView line);
// At most three spaces or tabs, then ">".
bool isQuoteLine(QStringView line);
// Spaces and tabs, a marker, then a space or a tab.
bool isListItemLine(QStringView line);
// Begins with "```" at column 0; opens and closes code fences.
inline bool isCodeFenceLine(QStringView line) { return beginsWith(line, u"```"); }

// A row: once trimmed, at least three characters between an opening and a
// closing "|". A delimiter row holds only "-", ":", "|", spaces and tabs
// between them.
enum class TableLine { none, row, delimiter };
TableLine tableLine(QStringView line);

// The trimmed line begins with "$$" and may hold another "$$" after it.
enum class MathOpener { none, open, openAndClosed };
MathOpener mathOpener(QStringView line);

// Lines end at LF, CR, CR LF, U+0085, U+2028 and U+2029.
// The end of the line holding `from`, before its terminator.
qsizetype lineContentsEnd(QStringView text, qsizetype from);
// The start of the line after the one holding `from` (the text's length for
// the last line).
qsizetype nextLineStart(QStringView text, qsizetype from);

}  // namespace nv::BlockLineRules
