// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shorthand macros of LaTeX's physics package (derivatives, sized
// brackets, bra-ket notation, vectors, matrices, vector operators) expanded
// into TeX the math typesetter reads. What does not parse stays as written;
// input, nesting depth and output are bounded.
#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "Platform/text/Range.h"

namespace nv::PhysicsMacros {

// The arguments a macro takes.
struct Syntax {
  bool star = false;       // a "*" may follow the name
  bool option = false;     // one "[…]" may follow
  int required = 0;        // brace groups that must follow
  int optional = 0;        // further brace groups that may follow
  bool delimited = false;  // instead: one argument in "()", "[]", "{}" or "||"
  friend bool operator==(const Syntax&, const Syntax&) = default;
};

// One parsed use of a macro. Ranges count characters (grapheme clusters) of
// the formula.
struct Call {
  bool star = false;
  std::optional<platform::Range> option;  // between "[" and "]"
  std::vector<platform::Range> groups;    // brace group contents, or the delimited argument
  std::optional<QChar> delimiter;         // the opener of a delimited argument
  qsizetype end = 0;                      // just after what the call consumed
};

// Raised when the expansion would grow past its output limit.
struct Overflow {};

// `formula` with the macros of the tables below expanded; the input itself
// when nothing was expanded or the output would pass 16 UTF-8 bytes per
// character (4096 bytes at least), and for formulas over 32768 UTF-8 bytes.
QString expand(const QString& formula);

const QHash<QString, Syntax>& syntaxTable();
// Replaced as they stand; no arguments are read.
const QHash<QString, QString>& vectorOperators();
// Set upright, with a thin space before an operand that is not parenthesised.
const QSet<QString>& operatorNames();
const QHash<QString, QChar>& quantityDelimiters();
const QHash<QChar, QString>& matrixEnvironments();

}  // namespace nv::PhysicsMacros
