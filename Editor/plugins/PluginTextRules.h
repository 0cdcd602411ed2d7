// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text rules shared by the plugin documents: ASCII names, bounded labels
// and the test for texts the editor shows; and how a review shows a text a
// plugin made, so that nothing in it hides or reorders what is shown.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace nv {

// 1 to `maxLength` characters: an ASCII lower-case letter, then ASCII
// lower-case letters, digits and characters of `extra`. Matched against the
// whole text, so a trailing line feed fails.
bool isAsciiName(QStringView text, qsizetype maxLength, QLatin1StringView extra);

// A form field id or option value: ^[a-z][a-z0-9_]{0,31}\z.
bool isFormId(QStringView text);

// ^[a-z][a-z0-9-]{0,31}\z: block language suffixes, inline style names and
// tool-view action ids.
bool isContributionName(QStringView text);

// 1 to 80 Unicode scalar values (a label of spaces only is accepted).
bool isBoundedLabel(QStringView text);

// A text the editor shows: at most `byteLimit` UTF-8 bytes; not blank (empty
// once white space and newlines are trimmed from both ends) unless `blank`;
// and free of the characters that hide or reorder what is shown: C0 controls
// and U+007F (tab, LF and CR pass when `lineBreaks`), C1 controls (U+0080 to
// U+009F) and the bidirectional embedding, override and isolate controls
// (U+202A to U+202E, U+2066 to U+2069). Other format characters, such as the
// zero-width joiner of emoji sequences, pass.
bool isAcceptableText(QStringView text, qsizetype byteLimit, bool lineBreaks, bool blank);

// A scalar a review shows as its code: controls but the tab, format
// characters (bidirectional controls, zero-width characters) and the line
// and paragraph separators.
bool isShownAsEscape(char32_t scalar);
// `text` with each such scalar written as "\u{XXXX}" (upper-case
// hexadecimal, at least four digits), the line feed too unless
// `keepLineFeeds`; unpaired surrogates are written the same way. A text
// shown on one line (an alert's sentence, a status, a menu) keeps none.
QString shownWithEscapes(QStringView text, bool keepLineFeeds = true);

}  // namespace nv
