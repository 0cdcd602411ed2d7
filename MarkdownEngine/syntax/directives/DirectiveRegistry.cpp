// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"

#include <QStringList>
#include <algorithm>

#include "MarkdownEngine/syntax/directives/DirectiveGroupScan.h"
#include "Platform/text/CharacterSets.h"

namespace nv {

using platform::Range;

namespace {

// A text field of a fingerprint: its UTF-16 length, ".", the text.
QString counted(const QString& text) { return QString::number(text.size()) + u'.' + text; }

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

bool isNameUnit(char16_t c) {
  return platform::charset::isAsciiLetterOrDigit(c) || c == u'_' || c == u'-' || c == u'.';
}

}  // namespace

DirectiveRegistry::DirectiveRegistry(const std::vector<MarkdownDirectiveRef>& directives,
                                     const DirectiveRegistrySettings& settings) {
  if (directives.empty()) return;
  // Zero stands for "no usable marker", so a default of several units disables just the directives
  // that rely on it.
  const char16_t defaultUnit = settings.defaultMarker.size() == 1 ? settings.defaultMarker[0].unicode() : 0;

  QStringList components;
  for (const auto& directive : directives) {
    if (!directive) continue;
    const DirectiveSyntax syntax = directive->syntax();
    const QString id = directive->id();
    // Built before the checks below, so skipped directives count too. The length prefixes keep
    // separators inside a text from blurring two lists: the id "a,b" becomes "3.a,b".
    components << QStringList{counted(id), counted(syntax.name),
                              counted(syntax.marker.value_or(settings.defaultMarker)),
                              directiveform::rawValue(syntax.form), flag(syntax.parsesBody)}
                      .join(u',');

    if (syntax.name.isEmpty()) continue;
    char16_t unit = defaultUnit;
    if (syntax.marker) {
      if (syntax.marker->size() != 1) continue;
      unit = (*syntax.marker)[0].unicode();
    }
    // Must come before the lookup below, whose operator[] inserts a table for a marker not seen
    // yet.
    if (unit == 0) continue;
    EntriesByName& byName = byMarker_[unit];
    if (byName.contains(syntax.name)) continue;
    byName.insert(syntax.name, Entry{id, syntax.name, unit, syntax.form, syntax.parsesBody});
  }
  fingerprint_ = components.join(u'|');
}

const DirectiveRegistry& DirectiveRegistry::empty() {
  static const DirectiveRegistry registry;
  return registry;
}

std::optional<Range> DirectiveRegistry::scanNameAndArguments(Range range, QStringView text) {
  if (range.location < 0) return std::nullopt;
  const qsizetype end = std::min(text.size(), range.end());
  // Steps over the marker, which is taken to be one unit and is not checked here.
  qsizetype i = range.location + 1;
  if (i >= end) return std::nullopt;

  while (i < end && isNameUnit(text[i].unicode())) ++i;
  // The name may be empty, but "(" must follow it directly, without a space.
  if (i >= end || text[i] != u'(') return std::nullopt;
  const qsizetype start = i + 1;
  if (start >= end) return std::nullopt;

  // The scan counts the "(" before `start` as already open and returns a position in the whole
  // text. For "@a(b)" from 0, `start` is 3 and the closer 4, giving the range of "b"; "()" gives
  // an empty range, not an absent one.
  const auto close = closingGroupUnit(reinterpret_cast<const char16_t*>(text.utf16()), start, end, u'(', u')');
  if (!close) return std::nullopt;
  return Range::fromBounds(start, *close);
}

}  // namespace nv
