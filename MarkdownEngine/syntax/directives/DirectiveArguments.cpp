// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveArguments.h"

#include <algorithm>

#include "Platform/text/NumberText.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;
using Kind = DirectiveParameter::Kind;

namespace {

using platform::textutil::trimmedTabsAndSpaceSeparators;

// The word diagnostics use for a kind.
QString kindName(const Kind& kind) {
  // A keyword kind with a word list is shown as its choices, so the words "a" and "b" read "a|b"
  // in a message.
  switch (kind.tag()) {
    case Kind::Tag::keyword:
      return kind.allowedWords().isEmpty() ? QStringLiteral("keyword") : kind.allowedWords().join(u'|');
    case Kind::Tag::string:
      return QStringLiteral("string");
    case Kind::Tag::number:
      return QStringLiteral("number");
    case Kind::Tag::length:
      return QStringLiteral("length");
    case Kind::Tag::boolean:
      return QStringLiteral("boolean");
  }
  return QString();
}

// An empty list means no restriction. Otherwise the word must match an entry exactly, case
// included.
bool allows(const Kind& kind, QStringView word) {
  return kind.allowedWords().isEmpty() || kind.allowedWords().contains(word);
}

// The text between a leading and a trailing quote character, when the text
// is at least two user-perceived characters and the first and last of them
// are each exactly a quote.
std::optional<QStringView> quotedContent(QStringView text) {
  // The size test comes first so that front() and back() have a unit to read, and so that a lone
  // quote is not taken as both the opening and the closing one.
  if (text.size() < 2 || text.front() != u'"' || text.back() != u'"') return std::nullopt;
  // A quote followed by a combining mark forms one character with it: the boundary is then past 1,
  // and the text counts as unquoted.
  const qsizetype afterFirst = platform::textutil::nextGraphemeBoundary(text, 0);
  const qsizetype beforeLast = platform::textutil::previousGraphemeBoundary(text, text.size());
  if (afterFirst != 1 || beforeLast != text.size() - 1 || beforeLast < afterFirst) return std::nullopt;
  // Two quotes with nothing between them give an empty view, which is still a result and differs
  // from nothing.
  return text.sliced(afterFirst, beforeLast - afterFirst);
}

// The suffix picks the unit and is cut off before the rest is read as a number: "50%" becomes 50
// with the percent unit, not 0.5, and "12" keeps the unit none.
std::optional<DirectiveValue> convertLength(QStringView text) {
  DirectiveUnit unit = DirectiveUnit::none;
  QStringView number = text;
  if (text.endsWith(u'%')) {
    unit = DirectiveUnit::percent;
    number.chop(1);
  } else if (text.endsWith(u"em")) {
    unit = DirectiveUnit::em;
    number.chop(2);
  } else if (text.endsWith(u"pt")) {
    unit = DirectiveUnit::point;
    number.chop(2);
  }
  const auto value = platform::parseDouble(number);
  if (!value) return std::nullopt;
  return DirectiveValue::length(*value, unit);
}

// The value text (already trimmed) as a value of `kind`, or nothing.
std::optional<DirectiveValue> convert(QStringView text, const Kind& kind) {
  // Quotes are checked before the kind, since quoted text can only be a string or a keyword: "12"
  // in quotes is refused for a number parameter, while a bare 12 is read as one.
  if (const auto content = quotedContent(text)) {
    switch (kind.tag()) {
      case Kind::Tag::string:
        return DirectiveValue::string(content->toString());
      case Kind::Tag::keyword:
        if (allows(kind, *content)) return DirectiveValue::keyword(content->toString());
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }
  switch (kind.tag()) {
    case Kind::Tag::string:
      return DirectiveValue::string(text.toString());
    case Kind::Tag::number:
      if (const auto value = platform::parseDouble(text)) return DirectiveValue::number(*value);
      return std::nullopt;
    case Kind::Tag::length:
      return convertLength(text);
    case Kind::Tag::boolean:
      // Only these two spellings count; "True" or "1" is a mismatch.
      if (text == u"true") return DirectiveValue::boolean(true);
      if (text == u"false") return DirectiveValue::boolean(false);
      return std::nullopt;
    case Kind::Tag::keyword:
      if (allows(kind, text)) return DirectiveValue::keyword(text.toString());
      return std::nullopt;
  }
  return std::nullopt;
}

// Comma-separated pieces of [start, end): commas inside quotes or brackets
// do not split, a trailing empty piece is dropped.
std::vector<Range> splitPieces(QStringView text, qsizetype start, qsizetype end) {
  // Pieces come out untrimmed and in order. "a,,b" gives three with an empty one in the middle,
  // which parse() skips.
  std::vector<Range> pieces;
  bool quoted = false;
  int depth = 0;
  qsizetype pieceStart = start;
  for (qsizetype i = start; i < end; ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      // Brackets and commas inside quotes are passed over here, so they neither change the depth
      // nor split.
      continue;
    } else if (c == u'(' || c == u'[' || c == u'{') {
      ++depth;
    } else if (c == u')' || c == u']' || c == u'}') {
      --depth;
    } else if (c == u',' && depth == 0) {
      // The comma belongs to neither piece. In "f(1,2),b" the first comma is met at depth 1 and
      // the second at depth 0, giving "f(1,2)" and "b".
      pieces.push_back(Range::fromBounds(pieceStart, i));
      pieceStart = i + 1;
    }
  }
  if (pieceStart < end) pieces.push_back(Range::fromBounds(pieceStart, end));
  return pieces;
}

// Unlabelled parameters have no name to report, so messages use their place counted from zero: the
// first is "#0".
QString positionLabel(qsizetype index) { return u'#' + QString::number(index); }

}  // namespace

const DirectiveArguments& DirectiveArguments::empty() {
  static const DirectiveArguments arguments;
  return arguments;
}

// Works in two passes: the pieces of the text are converted first, then defaults fill what was not
// given. Problems are collected as diagnostics and do not stop the parse, so the caller gets every
// value that could be read.
DirectiveArguments DirectiveArguments::parse(std::optional<Range> range, QStringView text,
                                             const std::vector<DirectiveParameter>& parameters) {
  DirectiveArguments result;
  // Missing parameters have no text of their own, so their diagnostics point at the whole argument
  // range, or at an empty range at 0 when there is none.
  const Range wholeRange = range.value_or(Range(0, 0));

  // These point into the caller's list, which stays unchanged during the call. Labelled parameters
  // are left out, so they take up no position.
  std::vector<const DirectiveParameter*> positionalParameters;
  for (const auto& parameter : parameters) {
    if (!parameter.label) positionalParameters.push_back(&parameter);
  }

  // Without arguments this part is skipped, but defaults and required parameters are still dealt
  // with below.
  if (range && range->length >= 1) {
    // Read only what lies inside the text, whatever range the caller gives.
    const qsizetype start = std::clamp<qsizetype>(range->location, 0, text.size());
    // Using start as the lower bound keeps the end from falling before it. For a text of 10 units,
    // location 8 and length 5 give 8 to 10.
    const qsizetype end = std::clamp<qsizetype>(range->location + range->length, start, text.size());

    for (const Range piece : splitPieces(text, start, end)) {
      // The first colon outside quotes ends the label; later ones belong to the value. A quoted
      // "a:b" therefore stays a single positional value.
      qsizetype colon = -1;
      bool quoted = false;
      for (qsizetype i = piece.location; i < piece.end(); ++i) {
        if (text[i] == u'"') {
          quoted = !quoted;
        } else if (!quoted && text[i] == u':') {
          colon = i;
          break;
        }
      }
      // False both when no colon was found (-1) and when the piece starts with one; the whole
      // piece is then a positional value.
      const bool hasLabel = colon > piece.location;
      const Range valueRange = hasLabel ? Range::fromBounds(colon + 1, piece.end()) : piece;
      const QStringView valueText = trimmedTabsAndSpaceSeparators(text.sliced(valueRange.location, valueRange.length));
      // An empty value, as in "width:", is treated as not given: it takes no position and raises
      // no diagnostic here, and the default or missing check below decides.
      if (valueText.isEmpty()) continue;

      if (hasLabel) {
        const QString label =
            trimmedTabsAndSpaceSeparators(text.sliced(piece.location, colon - piece.location)).toString();
        // An unlabelled parameter holds no label and so cannot equal the text, not even an empty
        // label.
        const auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                            [&](const DirectiveParameter& p) { return p.label == label; });
        if (parameter == parameters.end()) {
          result.diagnostics.emplace_back(DirectiveDiagnostic::Kind::unknownLabel(label), piece);
        } else if (auto value = convert(valueText, parameter->kind)) {
          // Inserting replaces an earlier value, so the last convertible one wins when a label is
          // repeated.
          result.labeled.insert(label, *value);
        } else {
          result.diagnostics.emplace_back(DirectiveDiagnostic::Kind::typeMismatch(label, kindName(parameter->kind)),
                                          valueRange);
        }
        continue;
      }

      // The count of accepted values is the next position, which keeps positional[i] matched to
      // positionalParameters[i]. A value that fails to convert leaves the position open.
      const qsizetype index = qsizetype(result.positional.size());
      if (index >= qsizetype(positionalParameters.size())) {
        result.diagnostics.emplace_back(DirectiveDiagnostic::Kind::tooManyPositional(), piece);
      } else if (auto value = convert(valueText, positionalParameters[index]->kind)) {
        result.positional.push_back(*value);
      } else {
        result.diagnostics.emplace_back(
            DirectiveDiagnostic::Kind::typeMismatch(positionLabel(index), kindName(positionalParameters[index]->kind)),
            piece);
      }
    }
  }

  // A given value wins over the default, and a default satisfies a required parameter. A label
  // whose value failed to convert counts as not given here.
  for (const auto& parameter : parameters) {
    if (!parameter.label || result.labeled.contains(*parameter.label)) continue;
    if (parameter.defaultValue) {
      result.labeled.insert(*parameter.label, *parameter.defaultValue);
    } else if (parameter.isRequired) {
      result.diagnostics.emplace_back(DirectiveDiagnostic::Kind::missingRequired(*parameter.label), wholeRange);
    }
  }

  // Defaults are appended only up to the first parameter without one, because appending past a gap
  // would move later values into the wrong position. If #0 has no default and #1 does, nothing is
  // added when no value was given.
  qsizetype index = qsizetype(result.positional.size());
  for (; index < qsizetype(positionalParameters.size()) && positionalParameters[index]->defaultValue; ++index) {
    result.positional.push_back(*positionalParameters[index]->defaultValue);
  }
  // Goes on from where the defaults stopped and only reports; optional parameters are passed over.
  for (; index < qsizetype(positionalParameters.size()); ++index) {
    if (positionalParameters[index]->isRequired) {
      result.diagnostics.emplace_back(DirectiveDiagnostic::Kind::missingRequired(positionLabel(index)), wholeRange);
    }
  }
  return result;
}

// Looks among labelled values only, including the defaults parse() filled in; positional values
// are read from their own list.
std::optional<DirectiveValue> DirectiveArguments::operator[](const QString& label) const {
  const auto it = labeled.constFind(label);
  if (it == labeled.constEnd()) return std::nullopt;
  return *it;
}

std::optional<QString> DirectiveArguments::string(const QString& label) const {
  const auto value = (*this)[label];
  return value ? value->asString() : std::nullopt;
}

std::optional<double> DirectiveArguments::number(const QString& label) const {
  const auto value = (*this)[label];
  return value ? value->asDouble() : std::nullopt;
}

std::optional<bool> DirectiveArguments::boolean(const QString& label) const {
  const auto value = (*this)[label];
  return value ? value->asBool() : std::nullopt;
}

// The stored value keeps its number and unit, and the reference is applied on each read, so the
// same arguments can be resolved against different sizes.
std::optional<double> DirectiveArguments::length(const QString& label, double reference) const {
  const auto value = (*this)[label];
  return value ? value->resolvedLength(reference) : std::nullopt;
}

}  // namespace nv
