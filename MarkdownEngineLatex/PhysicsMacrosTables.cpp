// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/PhysicsMacros.h"

namespace nv::PhysicsMacros {

// Holds the lookup tables that describe the macros: the arguments a name takes, its fixed TeX
// replacement, and the bracket or matrix environment that goes with it. Names are stored without
// the backslash and match by case. Each table is a function-local static, built on the first call
// and handed out by const reference, so the reference stays valid afterwards. Rows here fill
// Syntax by position: pdv's {true, true, 1, 2, false} allows a star and an option and takes one to
// three brace groups. Swapping two fields of the same type in Syntax would still compile, but
// change what the rows mean.
const QHash<QString, Syntax>& syntaxTable() {
  // star, option, required, optional, delimited
  static const QHash<QString, Syntax> table = {
      {QStringLiteral("dd"), {false, true, 0, 1, false}},      {QStringLiteral("dv"), {true, true, 1, 1, false}},
      {QStringLiteral("pdv"), {true, true, 1, 2, false}},      {QStringLiteral("abs"), {false, false, 1, 0, false}},
      {QStringLiteral("norm"), {false, false, 1, 0, false}},   {QStringLiteral("qty"), {false, false, 0, 0, true}},
      {QStringLiteral("pqty"), {false, false, 1, 0, false}},   {QStringLiteral("bqty"), {false, false, 1, 0, false}},
      {QStringLiteral("Bqty"), {false, false, 1, 0, false}},   {QStringLiteral("vqty"), {false, false, 1, 0, false}},
      {QStringLiteral("eval"), {false, false, 1, 0, false}},   {QStringLiteral("order"), {false, false, 1, 0, false}},
      {QStringLiteral("comm"), {false, false, 2, 0, false}},   {QStringLiteral("acomm"), {false, false, 2, 0, false}},
      {QStringLiteral("pb"), {false, false, 2, 0, false}},     {QStringLiteral("bra"), {false, false, 1, 0, false}},
      {QStringLiteral("ket"), {false, false, 1, 0, false}},    {QStringLiteral("braket"), {false, false, 1, 1, false}},
      {QStringLiteral("ketbra"), {false, false, 1, 1, false}}, {QStringLiteral("expval"), {false, false, 1, 1, false}},
      {QStringLiteral("mel"), {false, false, 3, 0, false}},    {QStringLiteral("vb"), {true, false, 1, 0, false}},
      {QStringLiteral("va"), {true, false, 1, 0, false}},      {QStringLiteral("vu"), {true, false, 1, 0, false}},
      {QStringLiteral("mqty"), {false, false, 0, 0, true}},    {QStringLiteral("pmqty"), {false, false, 1, 0, false}},
      {QStringLiteral("bmqty"), {false, false, 1, 0, false}},  {QStringLiteral("vmqty"), {false, false, 1, 0, false}},
  };
  return table;
}

// No name here or in operatorNames() has a row in syntaxTable(), so a macro has one reading. Apart
// from laplacian's, the values end in a control word: a letter placed directly after one would
// join the command name.
const QHash<QString, QString>& vectorOperators() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("grad"), QStringLiteral("\\nabla")},
      {QStringLiteral("curl"), QStringLiteral("\\nabla\\times")},
      {QStringLiteral("divergence"), QStringLiteral("\\nabla\\cdot")},
      {QStringLiteral("laplacian"), QStringLiteral("\\nabla^{2}")},
      {QStringLiteral("cross"), QStringLiteral("\\times")},
      {QStringLiteral("vdot"), QStringLiteral("\\cdot")},
  };
  return table;
}

const QSet<QString>& operatorNames() {
  static const QSet<QString> names = {QStringLiteral("tr"), QStringLiteral("Tr"), QStringLiteral("rank"),
                                      QStringLiteral("erf")};
  return names;
}

// Each key also has a row in syntaxTable(), taking one brace group. qty and mqty are absent
// because their opener is read from the call itself. bmqty gives '[', which matrixEnvironments()
// maps to bmatrix.
const QHash<QString, QChar>& quantityDelimiters() {
  static const QHash<QString, QChar> table = {
      {QStringLiteral("pqty"), u'('},  {QStringLiteral("bqty"), u'['},  {QStringLiteral("Bqty"), u'{'},
      {QStringLiteral("vqty"), u'|'},  {QStringLiteral("pmqty"), u'('}, {QStringLiteral("bmqty"), u'['},
      {QStringLiteral("vmqty"), u'|'},
  };
  return table;
}

// Keyed by the opening character alone; '{' selects the plain matrix environment, which draws no
// brackets.
const QHash<QChar, QString>& matrixEnvironments() {
  static const QHash<QChar, QString> table = {
      {u'(', QStringLiteral("pmatrix")},
      {u'[', QStringLiteral("bmatrix")},
      {u'|', QStringLiteral("vmatrix")},
      {u'{', QStringLiteral("matrix")},
  };
  return table;
}

}  // namespace nv::PhysicsMacros
