// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MathJaxSymbolTable.h"

#include "MarkdownEngineLatex/MathJax.h"

namespace nv {

namespace {

MathAtom::Kind kindOf(int texClass) {
  switch (texClass) {
    case 1:
      return MathAtom::Kind::largeOperator;
    case 2:
      return MathAtom::Kind::binaryOperator;
    case 3:
      return MathAtom::Kind::relation;
    case 4:
      return MathAtom::Kind::open;
    case 5:
      return MathAtom::Kind::close;
    case 6:
      return MathAtom::Kind::punctuation;
    default:
      return MathAtom::Kind::ordinary;
  }
}

// The atom's text as TeX: characters that TeX reads as syntax are escaped; a
// text that is itself a command ("\name", for a command whose atom has no
// characters of its own) stays as it is.
QString texOf(const QString& text) {
  if (text.size() > 1 && text.startsWith(u'\\')) return text;
  QString tex;
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'\\':
        tex += QStringLiteral("\\backslash ");
        break;
      case u'{':
      case u'}':
      case u'#':
      case u'$':
      case u'%':
      case u'&':
      case u'_':
        tex += u'\\';
        tex += c;
        break;
      case u'^':
        tex += QStringLiteral("\\text{^}");
        break;
      case u'~':
        tex += QStringLiteral("\\text{~}");
        break;
      default:
        tex += c;
    }
  }
  return tex;
}

// The TeX that defines a command as `atom`.
QString definition(const MathAtom& atom) {
  const QString x = u'{' + texOf(atom.text) + u'}';
  switch (atom.kind) {
    case MathAtom::Kind::ordinary:
      return QStringLiteral("\\mathord") + x;
    case MathAtom::Kind::largeOperator:
      return QStringLiteral("\\mathop") + x + (atom.limits ? QStringLiteral("\\limits") : QStringLiteral("\\nolimits"));
    case MathAtom::Kind::binaryOperator:
      return QStringLiteral("\\mathbin") + x;
    case MathAtom::Kind::relation:
      return QStringLiteral("\\mathrel") + x;
    case MathAtom::Kind::open:
      return QStringLiteral("\\mathopen") + x;
    case MathAtom::Kind::close:
      return QStringLiteral("\\mathclose") + x;
    case MathAtom::Kind::punctuation:
      return QStringLiteral("\\mathpunct") + x;
  }
  return x;
}

}  // namespace

MathJaxSymbolTable& MathJaxSymbolTable::shared() {
  // Never destroyed: the definitions it made live in the process's context.
  static MathJaxSymbolTable* const table = new MathJaxSymbolTable;
  return *table;
}

std::optional<MathAtom> MathJaxSymbolTable::symbol(const QString& command) const {
  const std::lock_guard guard(mathjax::libraryLock());
  if (const auto found = registered_.constFind(command); found != registered_.constEnd()) return *found;
  if (const auto found = known_.constFind(command); found != known_.constEnd()) return *found;
  std::optional<MathAtom> atom;
  if (mathjax::knowsCommand(command)) {
    // A command that makes no lone node (one that takes arguments, say)
    // draws as itself.
    const std::optional<mathjax::CommandAtom> made = mathjax::commandAtom(command);
    const bool hasText = made && !made->text.isEmpty();
    atom = MathAtom{made ? kindOf(made->texClass) : MathAtom::Kind::ordinary, hasText ? made->text : u'\\' + command,
                    made && made->limits};
  }
  known_.insert(command, atom);
  return atom;
}

std::optional<MathAtom> MathJaxSymbolTable::characterSymbol(const QString& character) const {
  const QList<uint> scalars = character.toUcs4();
  if (scalars.size() != 1) return std::nullopt;
  if (scalars[0] >= 0x80 && !mathjax::hasGlyph(scalars[0])) return std::nullopt;
  return MathAtom{MathAtom::Kind::ordinary, character};
}

void MathJaxSymbolTable::registerSymbol(const QString& command, const MathAtom& atom) {
  const std::lock_guard guard(mathjax::libraryLock());
  registered_.insert(command, atom);
  // A command defined as itself would never end expanding; MathJax's own
  // definition stands for it.
  if (atom.text == u'\\' + command) return;
  mathjax::defineMacro(command, definition(atom));
}

}  // namespace nv
