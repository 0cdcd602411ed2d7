// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/PhysicsMacros.h"

#include <algorithm>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/Characters.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv::PhysicsMacros {

namespace {

using platform::Range;
using platform::textutil::beginsWithWhitespaceOrNewline;
using platform::textutil::Characters;
using platform::textutil::firstScalar;
using platform::textutil::utf8Length;

// Expands physics shorthand commands into ordinary TeX in one left-to-right pass. expand builds an
// Expansion, whose expandRange copies text and hands each command name to expandMacro. That tries
// the vector operators, the operator names and then the syntax table, for which parseCall finds
// the argument ranges, expandRange recurses into them and replacement joins the results. Ranges
// are indexes into the one character array shared by all levels. Passing a byte limit throws
// Overflow up to expand, which gives back the formula as it came.
constexpr qsizetype maximumInputBytes = 32768;
constexpr qsizetype outputBytesPerCharacter = 16;
constexpr qsizetype minimumCharactersForLimit = 256;
// Macros of the syntax table are expanded inside at most this many others.
constexpr int maximumSyntaxDepth = 31;

// Decides where a command name ends: digits and letters without case stop it, so "\vb1" is "vb"
// followed by "1".
bool isCasedLetter(QStringView character) {
  const char32_t c = firstScalar(character);
  return QChar::isUpper(c) || QChar::isLower(c);
}

QString braced(const QString& text) { return u'{' + text + u'}'; }

// Text built up with its UTF-8 size, which may not pass `limit`.
class Output {
 public:
  explicit Output(qsizetype limit) : limit_(limit) {}
  void append(QStringView piece, qsizetype pieceBytes) {
    bytes_ += pieceBytes;
    // Checked before the text is added, so the stored text stays within the limit.
    if (bytes_ > limit_) throw Overflow{};
    text_ += piece;
  }
  void append(QStringView piece) { append(piece, utf8Length(piece)); }
  QString take() { return std::move(text_); }

 private:
  QString text_;
  qsizetype bytes_ = 0;
  qsizetype limit_;
};

// Open and close of a sized pair around a quantity.
std::pair<QString, QString> quantityBrackets(QChar delimiter) {
  switch (delimiter.unicode()) {
    case u'(':
      return {QStringLiteral("("), QStringLiteral(")")};
    case u'[':
      return {QStringLiteral("["), QStringLiteral("]")};
    case u'{':
      // Bare braces would only group in TeX, so the visible ones need a backslash.
      return {QStringLiteral("\\{"), QStringLiteral("\\}")};
    default:
      return {QStringLiteral("|"), QStringLiteral("|")};
  }
}

QString sized(const QString& open, const QString& body, const QString& close) {
  return QStringLiteral("\\left") + open + body + QStringLiteral("\\right") + close;
}

// "\dv" and "\pdv": groups are the function (when there are two or more) and
// the variables; the order is the option or else the number of variables.
QString derivative(bool partial, const Call& call, const std::optional<QString>& option,
                   const std::vector<QString>& groups) {
  // A single group is the variable, not the function: "\dv{x}" gives
  // "\frac{\mathrm{d}}{\mathrm{d}x}", while "\dv{f}{x}" puts "f" in the numerator.
  const bool hasFunction = groups.size() >= 2;
  const QString function = hasFunction ? groups[0] : QString();
  const std::vector<QString> variables(groups.begin() + (hasFunction ? 1 : 0), groups.end());
  std::optional<QString> order = option;
  // Without an option, "\pdv{f}{x}{y}" has two variables and so order 2: "\partial^{2}f" over
  // "\partial x\partial y".
  if (!order && variables.size() >= 2) order = QString::number(variables.size());
  const QString symbol = partial ? QStringLiteral("\\partial") : QStringLiteral("\\mathrm{d}");
  const auto differential = [&](const QString& of) {
    // The space keeps "\partial" and a following letter from running together as one command name.
    return partial && !of.isEmpty() ? QStringLiteral("\\partial ") + of : symbol + of;
  };

  const QString numerator = order ? symbol + QStringLiteral("^{") + *order + u'}' + function : differential(function);
  QString denominator;
  if (variables.size() == 1) {
    denominator = differential(variables[0]);
    // "\dv[2]{f}{x}" gives "\mathrm{d}x^{2}" below the line. With several variables the option
    // shows only in the numerator.
    if (option) denominator += QStringLiteral("^{") + *option + u'}';
  } else {
    for (const QString& variable : variables) denominator += differential(variable);
  }
  if (call.star) return numerator + u'/' + denominator;
  return QStringLiteral("\\frac") + braced(numerator) + braced(denominator);
}

// The delimiter of a quantity or matrix macro: the call's own, else the
// macro's, else "(".
QChar delimiterOf(const QString& name, const Call& call) {
  if (call.delimiter) return *call.delimiter;
  return quantityDelimiters().value(name, u'(');
}

std::optional<QString> replacement(const QString& name, const Call& call, const std::optional<QString>& option,
                                   const std::vector<QString>& groups) {
  // An optional group the call did not give reads as empty text, so the cases below need no size
  // check.
  const auto group = [&groups](size_t index) { return index < groups.size() ? groups[index] : QString(); };
  const QString langle = QStringLiteral("\\langle ");
  const QString vert = QStringLiteral("\\vert ");
  const QString rangle = QStringLiteral("\\rangle");
  if (name == u"dd") {
    QString text = QStringLiteral("\\mathrm{d}");
    if (option) text += QStringLiteral("^{") + *option + u'}';
    return text + group(0);
  }
  if (name == u"dv" || name == u"pdv") return derivative(name == u"pdv", call, option, groups);
  if (name == u"abs") return sized(QStringLiteral("|"), group(0), QStringLiteral("|"));
  if (name == u"norm") return sized(QStringLiteral("\\|"), group(0), QStringLiteral("\\|"));
  if (name == u"qty" || name == u"pqty" || name == u"bqty" || name == u"Bqty" || name == u"vqty") {
    const auto [open, close] = quantityBrackets(delimiterOf(name, call));
    return sized(open, group(0), close);
  }
  if (name == u"eval") return sized(QStringLiteral("."), group(0), QStringLiteral("|"));
  if (name == u"order")
    return QStringLiteral("\\mathcal{O}") + sized(QStringLiteral("("), group(0), QStringLiteral(")"));
  if (name == u"comm") return sized(QStringLiteral("["), group(0) + u',' + group(1), QStringLiteral("]"));
  if (name == u"acomm" || name == u"pb") {
    return sized(QStringLiteral("\\{"), group(0) + u',' + group(1), QStringLiteral("\\}"));
  }
  if (name == u"bra") return sized(langle, group(0), QStringLiteral("|"));
  if (name == u"ket") return sized(QStringLiteral("|"), group(0), rangle);
  if (name == u"braket") {
    // A single group serves both sides, so "\braket{a}" reads as the product of "a" with itself.
    const QString second = groups.size() >= 2 ? group(1) : group(0);
    return sized(langle, group(0) + vert + second, rangle);
  }
  if (name == u"ketbra") {
    const QString second = groups.size() >= 2 ? group(1) : group(0);
    return sized(QStringLiteral("|"), group(0), rangle) + sized(langle, second, QStringLiteral("|"));
  }
  if (name == u"expval") {
    // The first group is the operator and the second the state, which is written on both sides:
    // "\expval{A}{x}" yields x, A, x between the brackets.
    if (groups.size() >= 2) return sized(langle, group(1) + vert + group(0) + vert + group(1), rangle);
    return sized(langle, group(0), rangle);
  }
  if (name == u"mel") return sized(langle, group(0) + vert + group(1) + vert + group(2), rangle);
  if (name == u"vb") return QStringLiteral("\\mathbf") + braced(group(0));
  if (name == u"va") return QStringLiteral("\\vec{\\mathrm") + braced(group(0)) + u'}';
  if (name == u"vu") return QStringLiteral("\\hat{\\mathbf") + braced(group(0)) + u'}';
  if (name == u"mqty" || name == u"pmqty" || name == u"bmqty" || name == u"vmqty") {
    // The delimiter picks the environment; one without an entry falls back to "pmatrix".
    const QString environment = matrixEnvironments().value(delimiterOf(name, call), QStringLiteral("pmatrix"));
    return QStringLiteral("\\begin") + braced(environment) + group(0) + QStringLiteral("\\end") + braced(environment);
  }
  // A name that has a syntax but no case here stays in the formula unexpanded.
  return std::nullopt;
}

// One expansion of one formula.
class Expansion {
 public:
  // The floor gives short formulas room: 10 characters allow 16 * 256 = 4096 bytes, and 1000
  // characters allow 16000.
  explicit Expansion(QStringView formula)
      : chars_(formula), limit_(outputBytesPerCharacter * std::max(minimumCharactersForLimit, chars_.size())) {}

  QString run() { return expandRange(0, chars_.size(), 0); }
  bool replaced() const { return replaced_; }

 private:
  struct Expanded {
    QString text;
    qsizetype next = 0;
  };

  bool is(qsizetype i, char16_t c) const { return chars_.is(i, c); }
  qsizetype skipWhitespace(qsizetype p, qsizetype end) const {
    while (p < end && beginsWithWhitespaceOrNewline(chars_.at(p))) ++p;
    return p;
  }

  // Expands the characters from `start` up to, not including, `end`. Arguments come through here
  // with their own bounds, so a command inside one cannot read past its closing delimiter.
  QString expandRange(qsizetype start, qsizetype end, int depth) {
    Output output(limit_);
    qsizetype p = start;
    while (p < end) {
      if (!is(p, u'\\') || p + 1 == end) {
        output.append(chars_.at(p++));
      } else if (!isCasedLetter(chars_.at(p + 1))) {
        // A backslash and a non-letter are copied as a pair, so in "\\dv" the second backslash
        // does not begin a macro.
        output.append(chars_.slice(p, p + 2));
        p += 2;
      } else {
        qsizetype nameEnd = p + 1;
        while (nameEnd < end && isCasedLetter(chars_.at(nameEnd))) ++nameEnd;
        const QString name = chars_.slice(p + 1, nameEnd).toString();
        if (std::optional<Expanded> expanded = expandMacro(name, nameEnd, end, depth)) {
          output.append(expanded->text);
          replaced_ = true;
          // Continues behind the arguments. The expansion itself is not scanned again, so its
          // commands cannot trigger further macros.
          p = expanded->next;
        } else {
          // Only the name is copied. The loop goes on with what follows, so macros in the
          // arguments of other commands are still expanded.
          output.append(chars_.slice(p, nameEnd));
          p = nameEnd;
        }
      }
    }
    return output.take();
  }

  std::optional<Expanded> expandMacro(const QString& name, qsizetype after, qsizetype end, int depth) {
    if (const auto value = vectorOperators().constFind(name); value != vectorOperators().constEnd()) {
      return Expanded{*value, after};
    }
    if (operatorNames().contains(name)) {
      QString text = QStringLiteral("\\mathrm") + braced(name);
      if (wantsThinSpace(after, end)) text += QStringLiteral("\\,");
      return Expanded{text, after};
    }
    // Comes after the two lookups above, which take no arguments and do not recurse, so they work
    // at any depth.
    if (depth > maximumSyntaxDepth) return std::nullopt;
    const auto syntax = syntaxTable().constFind(name);
    if (syntax == syntaxTable().constEnd()) return std::nullopt;
    const std::optional<Call> call = parseCall(*syntax, after, end);
    // A call that does not parse is left as typed, not treated as an error.
    if (!call) return std::nullopt;
    std::optional<QString> option;
    if (call->option) option = expandRange(call->option->location, call->option->end(), depth + 1);
    std::vector<QString> groups;
    for (const Range& group : call->groups) groups.push_back(expandRange(group.location, group.end(), depth + 1));
    std::optional<QString> text = replacement(name, *call, option, groups);
    if (!text) return std::nullopt;
    // replacement may write a group twice, as for "\braket{a}", so nested calls could double the
    // size at each level. The check stops that before the text is passed up.
    if (utf8Length(*text) > limit_) throw Overflow{};
    return Expanded{std::move(*text), call->end};
  }

  // After an operator name: a thin space unless what follows (past white
  // space) is an opening parenthesis or another non-operand.
  bool wantsThinSpace(qsizetype p, qsizetype end) const {
    // The white space is skipped only for this look ahead; it stays in the output, since the
    // expansion ends right after the name.
    p = skipWhitespace(p, end);
    if (p == end) return false;
    // Another command counts as an operand, but a backslash with a non-letter, as in "\,", does
    // not.
    if (is(p, u'\\')) return p + 1 < end && isCasedLetter(chars_.at(p + 1));
    const char32_t c = firstScalar(chars_.at(p));
    return c == U'{' || platform::charset::isLetter(c) || platform::charset::hasNumericValue(c);
  }

  // Finds the parts of a call without expanding them. White space may stand before each part, but
  // `p` moves only when a part is really there, so white space after the last one remains in the
  // formula.
  std::optional<Call> parseCall(const Syntax& syntax, qsizetype p, qsizetype end) const {
    Call call;
    if (syntax.delimited) {
      const qsizetype open = skipWhitespace(p, end);
      if (open == end || !(is(open, u'(') || is(open, u'[') || is(open, u'{') || is(open, u'|'))) {
        return std::nullopt;
      }
      const std::optional<qsizetype> close = matchingCloser(open, end);
      if (!close) return std::nullopt;
      // The range leaves out both delimiters: with "(" at 4 and ")" at 7 it covers characters 5
      // and 6.
      call.groups.push_back(Range::fromBounds(open + 1, *close));
      call.delimiter = chars_.at(open)[0];
      call.end = *close + 1;
      // A delimited macro takes exactly one argument, so star, option and brace groups are not
      // looked for.
      return call;
    }
    if (syntax.star) {
      const qsizetype star = skipWhitespace(p, end);
      if (star < end && is(star, u'*')) {
        call.star = true;
        p = star + 1;
      }
    }
    if (syntax.option) {
      const qsizetype open = skipWhitespace(p, end);
      if (open < end && is(open, u'[')) {
        const std::optional<qsizetype> close = matchingCloser(open, end);
        // An opened but unclosed bracket refuses the whole call, whereas an absent option is fine.
        if (!close) return std::nullopt;
        call.option = Range::fromBounds(open + 1, *close);
        p = *close + 1;
      }
    }
    // Optional groups are taken greedily: a brace group that follows counts as an argument until
    // the maximum is reached.
    while (qsizetype(call.groups.size()) < syntax.required + syntax.optional) {
      const qsizetype open = skipWhitespace(p, end);
      if (open == end || !is(open, u'{')) break;
      const std::optional<qsizetype> close = matchingCloser(open, end);
      if (!close) return std::nullopt;
      call.groups.push_back(Range::fromBounds(open + 1, *close));
      p = *close + 1;
    }
    if (qsizetype(call.groups.size()) < syntax.required) return std::nullopt;
    call.end = p;
    return call;
  }

  // The closer matching the opener at `open` ("(", "[", "{" or "|"), before
  // `end`. A backslash escapes the character after it; inside a "(", "[" or
  // "|" argument, brace groups are passed over whole.
  std::optional<qsizetype> matchingCloser(qsizetype open, qsizetype end) const {
    const char16_t opener = chars_.at(open)[0].unicode();
    const char16_t closer = opener == u'(' ? u')' : opener == u'[' ? u']' : opener == u'{' ? u'}' : u'|';
    // The opener is not counted, so a closer met at 0 is the match. In "(a(b)c)" the inner pair
    // goes to 1 and back to 0, and the last ")" is returned.
    int nesting = 0;
    int braces = 0;
    for (qsizetype k = open + 1; k < end; ++k) {
      if (is(k, u'\\')) {
        ++k;
      } else if (opener == u'{') {
        if (is(k, u'{')) {
          ++nesting;
        } else if (is(k, u'}')) {
          if (nesting == 0) return k;
          --nesting;
        }
      } else if (is(k, u'{')) {
        ++braces;
      } else if (is(k, u'}')) {
        // This brace would close a group that began before the opener, so the argument cannot
        // extend past it.
        if (braces == 0) return std::nullopt;
        --braces;
      } else if (braces > 0) {
        // Delimiters within braces do not count: in "(\frac{)}{2})" the first ")" is passed over.
        continue;
      } else if (is(k, closer)) {
        if (nesting == 0) return k;
        --nesting;
      } else if (opener != u'|' && is(k, opener)) {
        ++nesting;
      }
    }
    return std::nullopt;
  }

  Characters chars_;
  qsizetype limit_;
  bool replaced_ = false;
};

}  // namespace

QString expand(const QString& formula) {
  // Without a backslash there is no macro to find, and the size test keeps long input from being
  // split into characters at all.
  if (!formula.contains(u'\\') || utf8Length(formula) > maximumInputBytes) return formula;
  Expansion expansion(formula);
  try {
    QString expanded = expansion.run();
    return expansion.replaced() ? expanded : formula;
  } catch (const Overflow&) {
    // Overflow at any depth discards the whole expansion, so a partly expanded formula is not
    // returned.
    return formula;
  }
}

}  // namespace nv::PhysicsMacros
