// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Chemistry notation: every "\ce{…}" and "\pu{…}" of a formula is turned into
// plain TeX by the mhchem parser script and then into the commands the math
// typesetter reads. What cannot be converted stays exactly as written; input,
// nesting and output are bounded.
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/text/Characters.h"

namespace nv {

class MathSymbolTable;

namespace Mhchem {

// The parser's answer for one command: TeX for `content` of kind "ce" or "pu",
// or none.
using ToTex = std::function<std::optional<QString>(const QString& content, const QString& kind)>;

// `formula` with its chemistry commands converted by the shared parser;
// `level` counts nested rewrites (0 for a formula as typed; above 3 nothing
// is converted). The input itself when nothing was converted.
QString rewrite(const QString& formula, int level = 0);
// The same with `toTex` in place of the shared parser.
QString rewrite(const QString& formula, int level, const ToTex& toTex);

// Registers the arrows the rewritten TeX uses: the harpoon and paired-arrow
// relations, and the "mhchem…" arrows as large operators that set their
// scripts above and below. The first call of the process does this; later
// calls do nothing.
void registerArrowSymbols(MathSymbolTable& table);

// The mhchem parser script in a JavaScript context of its own: one per
// process, loaded on first use (once, whether that works or not), used by one
// thread at a time.
class Parser {
 public:
  static Parser& shared();

  // TeX for `content` (as written between the braces) of `kind` ("ce" or
  // "pu"); none when the script is missing, throws or answers no string.
  std::optional<QString> toTex(const QString& content, const QString& kind);

  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

 private:
  struct Script;
  Parser();
  ~Parser();
  static std::unique_ptr<Script> load();

  std::mutex lock;
  bool isLoaded = false;
  std::unique_ptr<Script> mhchem;
};

// Rewrites the parser's TeX into the typesetter's subset: phantoms, smashes,
// laps, raised boxes and colours give up their wrappers, kerns become fixed
// spaces, "~" a thick space, and the arrows the symbols registered above.
class Rewriter {
 public:
  // The rewritten text; none when `tex` does not read (unbalanced braces, a
  // missing group, nesting past 64 levels).
  static std::optional<QString> rewrite(QStringView tex);

 private:
  struct Unreadable {};

  explicit Rewriter(QStringView tex) : chars(tex) {}

  static const QHash<QString, QString>& extensibleArrows();
  static const QHash<QString, QString>& arrowCommands();
  static const QHash<QString, QString>& stackedArrows();

  bool at(char16_t c) const { return i < chars.size() && chars.is(i, c); }
  void skipSpaces();
  QString readUpTo(std::optional<char16_t> terminator);
  QString readGroup();
  std::optional<QString> readOptionalArgument();
  double readDimension();
  QString readCommand();
  QString readNamedCommand(const QString& name);

  platform::textutil::Characters chars;
  qsizetype i = 0;
  int depth = 0;
};

}  // namespace Mhchem

}  // namespace nv
