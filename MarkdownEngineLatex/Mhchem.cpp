// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/Mhchem.h"

#include "MarkdownEngineLatex/MathSymbolTable.h"
#include "Platform/text/CharacterSets.h"

namespace nv::Mhchem {

namespace {

using platform::textutil::Characters;

// Finds chemistry commands in a formula and replaces each with typesettable TeX, and registers the
// arrow symbols that such TeX names. The scan copies everything else through. The text of a
// command's braces goes to toTex, the answer to Rewriter::rewrite, and that result back through
// rewrite one level deeper, because it may hold further commands. A failure or passed limit at any
// stage leaves that command's name in place, and the scan goes on behind it.
constexpr int maximumLevel = 3;
constexpr qsizetype maximumFormulaLength = 32768;  // UTF-16 units
constexpr qsizetype maximumContent = 500;          // characters
constexpr qsizetype outputAllowancePerCharacter = 100;
constexpr qsizetype outputAllowance = 1024;

bool isAsciiLetter(const Characters& chars, qsizetype i) {
  const QStringView c = chars.at(i);
  return c.size() == 1 && platform::charset::isAsciiLetter(c[0].unicode());
}

// The end of the brace group opening at `open` (the index of its "}"), or
// none when the text ends first. A backslash escapes the character after it.
std::optional<qsizetype> groupEnd(const Characters& chars, qsizetype open) {
  // The opening brace itself raises this to 1, so the brace that brings it back to 0 is the
  // partner of the one at `open`.
  int nesting = 0;
  for (qsizetype k = open; k < chars.size(); ++k) {
    if (chars.is(k, u'\\')) {
      ++k;
    } else if (chars.is(k, u'{')) {
      ++nesting;
    } else if (chars.is(k, u'}') && --nesting == 0) {
      return k;
    }
  }
  return std::nullopt;
}

}  // namespace

QString rewrite(const QString& formula, int level) {
  return rewrite(formula, level,
                 [](const QString& content, const QString& kind) { return Parser::shared().toTex(content, kind); });
}

QString rewrite(const QString& formula, int level, const ToTex& toTex) {
  if (level > maximumLevel) return formula;
  // A cheap test that may let too much through: "\cent" passes here and is turned away by the
  // exact name comparison below.
  if (!formula.contains(u"\\ce") && !formula.contains(u"\\pu")) return formula;
  if (formula.size() > maximumFormulaLength) return formula;

  const Characters chars(formula);
  QString output;
  bool changed = false;
  qsizetype j = 0;
  while (j < chars.size()) {
    if (!chars.is(j, u'\\') || j + 1 == chars.size()) {
      output += chars.at(j++);
      continue;
    }
    qsizetype nameEnd = j + 1;
    while (nameEnd < chars.size() && isAsciiLetter(chars, nameEnd)) ++nameEnd;
    if (nameEnd == j + 1) {
      // Both characters are copied at once, so in "\\ce" the second backslash cannot start a
      // command.
      output += chars.slice(j, j + 2);
      j += 2;
      continue;
    }
    const QString name = chars.slice(j + 1, nameEnd).toString();
    if (name == u"ce" || name == u"pu") {
      qsizetype open = nameEnd;
      while (open < chars.size() && chars.is(open, u' ')) ++open;
      const std::optional<qsizetype> close =
          open < chars.size() && chars.is(open, u'{') ? groupEnd(chars, open) : std::nullopt;
      // Counts characters strictly between the braces: an opening brace at 3 and a closing one at
      // 8 give 4.
      const qsizetype contentLength = close ? *close - open - 1 : 0;
      if (close && contentLength <= maximumContent) {
        const std::optional<QString> tex = toTex(chars.slice(open + 1, *close).toString(), name);
        const std::optional<QString> plain = tex ? Rewriter::rewrite(*tex) : std::nullopt;
        // The bound grows with the input: 10 characters of content allow 100 * 10 + 1024 = 2024
        // characters of TeX.
        if (plain && Characters(*plain).size() <= outputAllowancePerCharacter * contentLength + outputAllowance) {
          output += rewrite(*plain, level + 1, toTex);
          changed = true;
          j = *close + 1;
          continue;
        }
      }
    }
    // Only the name is copied, so the scan enters the braces after it and still converts commands
    // nested there.
    output += chars.slice(j, nameEnd);
    j = nameEnd;
  }
  return changed ? output : formula;
}

void registerArrowSymbols(MathSymbolTable& table) {
  static std::once_flag once;
  std::call_once(once, [&table] {
    if (const std::optional<MathAtom> arrow = table.symbol(QStringLiteral("rightarrow"))) {
      for (const auto& [name, character] :
           {std::pair{u"rightleftharpoons", u"\u21CC"}, std::pair{u"leftrightharpoons", u"\u21CB"},
            std::pair{u"rightleftarrows", u"\u21C4"}, std::pair{u"leftrightarrows", u"\u21C6"}}) {
        // The copy keeps the other properties of "rightarrow"; only the drawn character differs.
        // Without that model these four names are not registered.
        MathAtom relation = *arrow;
        relation.text = QString::fromUtf16(character);
        table.registerSymbol(QString::fromUtf16(name), relation);
      }
    }
    for (const auto& [name, character] :
         {std::pair{u"mhchemrightarrow", u"\u27F6"}, std::pair{u"mhchemleftarrow", u"\u27F5"},
          std::pair{u"mhchemleftrightarrow", u"\u27F7"}, std::pair{u"mhchemleftrightarrows", u"\u21C6"},
          std::pair{u"mhchemrightleftharpoons", u"\u21CC"}}) {
      table.registerSymbol(QString::fromUtf16(name), MathAtom::largeOperator(QString::fromUtf16(character), true));
    }
  });
}

}  // namespace nv::Mhchem
