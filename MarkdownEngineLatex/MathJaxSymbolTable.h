// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The math library's process-wide symbol table over MathJax: the commands
// its TeX input knows, and the ones registered here, each defined in the
// MathJax context as soon as it is registered. It never shrinks.
#include <QHash>

#include "MarkdownEngineLatex/MathSymbolTable.h"

namespace nv {

class MathJaxSymbolTable final : public MathSymbolTable {
 public:
  static MathJaxSymbolTable& shared();

  // A registered symbol, else the atom that MathJax's "\command" makes.
  std::optional<MathAtom> symbol(const QString& command) const override;
  // An ordinary symbol for a plain ASCII character or one the TeX font
  // draws.
  std::optional<MathAtom> characterSymbol(const QString& character) const override;
  // Defines "\command" in MathJax as the atom, with its spacing class:
  // \mathord, \mathrel, \mathop with \limits or \nolimits, and so on.
  void registerSymbol(const QString& command, const MathAtom& atom) override;

 private:
  MathJaxSymbolTable() = default;
  QHash<QString, MathAtom> registered_;
  mutable QHash<QString, std::optional<MathAtom>> known_;  // MathJax's own commands, as asked
};

}  // namespace nv
