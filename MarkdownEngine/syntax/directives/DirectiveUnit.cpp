// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveUnit.h"

namespace nv::directiveunit {

// Maps length units to their written suffix and back. The list of units drives the reverse lookup,
// so both directions share one set of spellings.
const std::array<DirectiveUnit, 4>& allCases() {
  static constexpr std::array<DirectiveUnit, 4> cases{DirectiveUnit::none, DirectiveUnit::point, DirectiveUnit::em,
                                                      DirectiveUnit::percent};
  return cases;
}

QString rawValue(DirectiveUnit unit) {
  switch (unit) {
    case DirectiveUnit::none:
      return QString();
    case DirectiveUnit::point:
      return QStringLiteral("pt");
    case DirectiveUnit::em:
      return QStringLiteral("em");
    case DirectiveUnit::percent:
      return QStringLiteral("%");
  }
  return QString();
}

// Empty text matches none, since Qt compares null and empty strings as equal; an unknown suffix
// such as "px" gives nothing.
std::optional<DirectiveUnit> fromRawValue(QStringView raw) {
  for (DirectiveUnit unit : allCases()) {
    if (raw == rawValue(unit)) return unit;
  }
  return std::nullopt;
}

}  // namespace nv::directiveunit
