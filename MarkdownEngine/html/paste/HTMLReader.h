// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forgiving HTML reader: any text becomes a tree of elements and text
// runs. Unclosed elements stay open to the end, stray end tags are ignored, a
// "<" that starts no tag is text, and an unterminated comment, declaration or
// processing instruction drops the rest. No element is special while reading.
#include <QHash>
#include <QString>
#include <QStringView>

#include "MarkdownEngine/html/paste/HTMLNode.h"

namespace nv::htmlpaste {

// Reads `html` into a tree rooted at "#root". `foundTag` is set to true once
// any start, end or self-closing tag has been read; it is never reset.
Node parse(QStringView html, bool& foundTag);

// Replaces the named references nbsp (as a plain space), lt, gt, quot, apos
// and amp (exact or lower-cased) and decimal or hexadecimal numeric references
// of Unicode scalar values; anything else stays literal. Decodes once.
QString decodeEntities(QStringView text);

// True for the elements that never hold content ("br", "img", …).
bool isVoidElement(const QString& name);

// The lower-case name at the start of a tag's text (up to white space or "/").
QString tagName(QStringView tagText);

// The attributes after the name in a start tag's text: lower-case names,
// decoded values ("" for a bare attribute); a later duplicate wins.
QHash<QString, QString> parseAttributes(QStringView tagText, QStringView tagName);

}  // namespace nv::htmlpaste
