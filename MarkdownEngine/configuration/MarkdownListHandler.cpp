// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/configuration/MarkdownListHandler.h"

#include "Platform/text/TextUtil.h"

namespace nv::MarkdownListHandler {

// Measures list nesting from white space and carries a block-quote prefix over to pasted lines.
// quotePastedText finds the line around the paste position, matches it with quotePrefixPattern and
// rebuilds the prefix from the captures. The pattern is compiled once, on first use, and then
// shared.
qsizetype indentLevel(QStringView leadingWhiteSpace) {
  qsizetype tabs = 0, spaces = 0;
  for (QChar c : leadingWhiteSpace) {
    if (c == u'\t')
      ++tabs;
    else if (c == u' ')
      ++spaces;
  }
  return tabs + spaces / 2;
}

const QRegularExpression& quotePrefixPattern() {
  static const QRegularExpression pattern(QStringLiteral("^( {0,3})(>+(?:[ \\t]+>+)*)[ \\t]*"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

QString quotePastedText(const QString& pasted, qsizetype location, QStringView document) {
  if (!pasted.contains(u'\n') || location < 0 || location > document.size()) return pasted;
  const platform::Range line = platform::textutil::lineRange(document, platform::Range(location, 0));
  const QRegularExpressionMatch quote = quotePrefixPattern().match(document.sliced(line.location, line.length));
  if (!quote.hasMatch()) return pasted;
  QString quoted = pasted;
  // The captures leave out white space after the markers, so exactly one space is put back: on the
  // line "  > >   x", pasted "a\nb" becomes "a\n  > > b".
  quoted.replace(u'\n', u'\n' + quote.captured(1) + quote.captured(2) + u' ');
  return quoted;
}

}  // namespace nv::MarkdownListHandler
