// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/DirectiveScanner.h"

#include "MarkdownEngine/syntax/scan/InlineCharacters.h"
#include "Platform/text/CharacterSets.h"

namespace nv::inlinescan {

using platform::Range;

// Recognises one directive in stages, each giving up with nullopt: the marker needs registered
// names, the unit before it must permit a start, the name must be registered for that marker, and
// any group that opens must close. Only then is the entry's form checked against the presence of a
// body and the match filled in. The index must lie inside the text, because the marker is read
// before any bounds check.
std::optional<DirectiveMatch> matchDirective(const InlineText& text, qsizetype i, const DirectiveRegistry& registry,
                                             DirectiveGroups& groups) {
  const qsizetype n = text.count;
  const char16_t marker = text[i];
  const auto byName = registry.byMarker().constFind(marker);
  if (byName == registry.byMarker().constEnd() || byName->isEmpty()) return std::nullopt;

  if (i > 0) {
    const char16_t before = text[i - 1];
    if (before == marker) return std::nullopt;
    if (platform::charset::isAlphanumeric(before)) return std::nullopt;  // a lone surrogate never is
    if (isEscapedByBackslashes(text, i)) return std::nullopt;
  }

  const qsizetype nameStart = i + 1;
  if (nameStart >= n || !(isAsciiLetter(text[nameStart]) || text[nameStart] == u'_')) return std::nullopt;
  qsizetype nameEnd = nameStart + 1;
  while (nameEnd < n) {
    const char16_t c = text[nameEnd];
    if (isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'-') {
      ++nameEnd;
    } else if (c == u'.' && nameEnd + 1 < n && (isAsciiLetter(text[nameEnd + 1]) || text[nameEnd + 1] == u'_')) {
      // A dot joins the name only ahead of a letter or "_": "a.b." gives the name "a.b" and leaves
      // the last dot outside.
      ++nameEnd;
    } else {
      break;
    }
  }
  const Range nameRange = Range::fromBounds(nameStart, nameEnd);
  // Only the longest name is looked up; with "note" registered, "notes" does not fall back to it.
  const auto entry = byName->constFind(text.cut(nameRange).toString());
  if (entry == byName->constEnd()) return std::nullopt;

  qsizetype end = nameEnd;
  std::optional<Range> arguments;
  if (end < n && text[end] == u'(') {
    const auto close = groups.arguments.closing(end);
    // An unclosed group rejects the whole directive instead of leaving a match on the bare name.
    if (!close) return std::nullopt;
    arguments = Range::fromBounds(end + 1, *close);
    end = *close + 1;
  }
  std::optional<Range> body;
  if (end < n && text[end] == u'{') {
    const auto close = groups.bodies.closing(end);
    if (!close) return std::nullopt;
    body = Range::fromBounds(end + 1, *close);
    end = *close + 1;
  }

  switch (entry->form) {
    case DirectiveSyntax::Form::selfContained:
      if (body) return std::nullopt;
      break;
    case DirectiveSyntax::Form::container:
      if (!body) return std::nullopt;
      break;
    case DirectiveSyntax::Form::either:
      break;
  }

  DirectiveMatch match;
  match.nodeID = QStringLiteral("directive.") + entry->id;
  match.range = Range::fromBounds(i, end);
  match.nameRange = nameRange;
  match.argumentsRange = arguments;
  match.bodyRange = body;
  if (body) {
    // The first marker runs from the marker unit through "{": for "@b{x}" at 0 the body is [3, 4)
    // and the markers are [0, 3) and [4, 5).
    match.markers = {Range::fromBounds(i, body->location), Range(body->end(), 1)};
    match.contentRange = *body;
    match.parsesContent = entry->parsesBody;
  } else {
    match.contentRange = match.range;
  }
  return match;
}

}  // namespace nv::inlinescan
