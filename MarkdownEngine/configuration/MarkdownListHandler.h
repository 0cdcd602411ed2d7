// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list handler's pieces that the list styling, the paste and the list
// typing rules share: how deep a list line is nested, and the quote prefix
// that pasted lines take over. Main thread or any thread: no state.
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace nv::MarkdownListHandler {

// The nesting level of a line's leading white space: its tabs plus half its
// spaces, rounded down ("\t\t", "    " and "\t   " are all 2).
qsizetype indentLevel(QStringView leadingWhiteSpace);

// A block-quote prefix at a line start. 1: up to three leading spaces; 2: the
// quote markers, nested ones included; then the spaces or tabs after them.
const QRegularExpression& quotePrefixPattern();

// Pasted text with every line after the first quoted like the quote line at
// `location` of `document`; unchanged outside a quote or without a line feed.
QString quotePastedText(const QString& pasted, qsizetype location, QStringView document);

}  // namespace nv::MarkdownListHandler
