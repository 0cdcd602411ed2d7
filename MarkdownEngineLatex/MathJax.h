// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MathJax's TeX input and SVG output, the math library of the formula
// typesetter: one JavaScript context for the process, loaded from
// "mathjax-tex-svg.js" on first use (once, whether that works or not).
//
// The context, the labels that lay formulas out with it and the symbol
// table that defines commands in it are all used under the one mutex below,
// whichever thread a render runs on. Every function here takes it itself; it
// is recursive so that a caller may hold it across several calls.
#include <QString>
#include <mutex>
#include <optional>

namespace nv::mathjax {

std::recursive_mutex& libraryLock();

// The <svg> element of `tex` typeset in display or text style; none when the
// formula does not parse or the script is missing.
std::optional<QString> texToSvg(const QString& tex, bool display);
// Defines "\name" as `body` for every later formula; false when the script is
// missing or refuses the definition.
bool defineMacro(const QString& name, const QString& body);
// Whether "\name" is a command of the TeX input.
bool knowsCommand(const QString& name);
// Whether the TeX font draws the character.
bool hasGlyph(char32_t codePoint);

// What "\name" alone makes, when it makes one node.
struct CommandAtom {
  int texClass = 0;  // MathJax's TEXCLASS: 0 ord, 1 op, 2 bin, 3 rel, 4 open, 5 close, 6 punct, 7 inner
  QString text;      // the characters of a lone token; empty for another node
  bool limits = false;
};
std::optional<CommandAtom> commandAtom(const QString& name);

}  // namespace nv::mathjax
