// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MathSymbolTable.h"

#include <mutex>

namespace nv {

// Gives a symbol table two extra command names, each a copy of an existing command's atom.
void registerSymbolAliases(MathSymbolTable& table) {
  static std::once_flag once;
  std::call_once(once, [&table] {
    const auto alias = [&table](const QString& name, const QString& existing) {
      if (table.symbol(name)) return;
      // When the existing command is unknown too, nothing is registered and the name stays
      // unknown.
      if (const std::optional<MathAtom> atom = table.symbol(existing)) table.registerSymbol(name, *atom);
    };
    alias(QStringLiteral("dots"), QStringLiteral("ldots"));
    alias(QStringLiteral("varnothing"), QStringLiteral("emptyset"));
  });
}

}  // namespace nv
