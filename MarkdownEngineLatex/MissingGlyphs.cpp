// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MissingGlyphs.h"

#include <algorithm>

#include "MarkdownEngineLatex/MathJaxSymbolTable.h"
#include "Platform/text/Characters.h"

namespace nv {

// Replaces characters unknown to a symbol table with commands registered on the spot. The name is
// computed from the character's scalars alone, so a character gets the same command wherever it
// occurs: "é" (U+00E9) is "norvelCharaaaaoj".
QString generatedCommandName(QStringView character) {
  QString name = QStringLiteral("norvelChar");
  for (const char32_t scalar : character.toUcs4()) {
    for (int shift = 20; shift >= 0; shift -= 4) name += QChar(u'a' + ((scalar >> shift) & 15));
  }
  return name;
}

QString replacingMissingGlyphs(const QString& text) {
  return replacingMissingGlyphs(text, MathJaxSymbolTable::shared());
}

QString replacingMissingGlyphs(const QString& text, MathSymbolTable& table) {
  const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) return text;
  const platform::textutil::Characters characters(text);
  QString output;
  bool replaced = false;
  for (qsizetype i = 0; i < characters.size(); ++i) {
    const QStringView character = characters.at(i);
    // CR LF counts as one character of two units, so the single-unit ASCII test does not cover it.
    const bool plain = (character.size() == 1 && character[0].unicode() < 0x80) || character == u"\r\n" ||
                       platform::textutil::beginsWithWhitespaceOrNewline(character);
    if (plain || table.characterSymbol(character.toString())) {
      output += character;
      continue;
    }
    // The atom of "/" is copied for its properties, and only its text is changed to the character
    // to draw.
    std::optional<MathAtom> symbol = table.characterSymbol(QStringLiteral("/"));
    if (!symbol) return text;
    const QString name = generatedCommandName(character);
    symbol->text = character.toString();
    table.registerSymbol(name, *symbol);
    output += QStringLiteral("{\\") + name + u'}';
    replaced = true;
  }
  return replaced ? output : text;
}

}  // namespace nv
