// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The math typesetter's process-wide table of symbols, as the rewriting stages
// in front of it extend it: a command name maps to the atom it makes.
#include <QString>
#include <optional>

namespace nv {

// One symbol: the kind of atom (which sets its spacing and how scripts attach)
// and the text it draws.
struct MathAtom {
  enum class Kind { ordinary, largeOperator, binaryOperator, relation, open, close, punctuation };

  Kind kind = Kind::ordinary;
  QString text;
  // Large operators: scripts are set above and below rather than beside.
  bool limits = false;

  // A large operator drawing `character`.
  static MathAtom largeOperator(const QString& character, bool limits) {
    return MathAtom{Kind::largeOperator, character, limits};
  }

  friend bool operator==(const MathAtom&, const MathAtom&) = default;
};

class MathSymbolTable {
 public:
  virtual ~MathSymbolTable() = default;
  // A copy of the symbol registered under `command` (no backslash), or none.
  virtual std::optional<MathAtom> symbol(const QString& command) const = 0;
  // A copy of the symbol for one character (an extended grapheme cluster),
  // or none when the table has no symbol for it.
  virtual std::optional<MathAtom> characterSymbol(const QString& character) const {
    (void)character;
    return std::nullopt;
  }
  // Registers `atom` under `command`, replacing any entry of that name.
  virtual void registerSymbol(const QString& command, const MathAtom& atom) = 0;
};

// Adds "dots" (as "ldots") and "varnothing" (as "emptyset") where the table
// lacks them. The first call of the process does this; later calls do nothing.
void registerSymbolAliases(MathSymbolTable& table);

}  // namespace nv
