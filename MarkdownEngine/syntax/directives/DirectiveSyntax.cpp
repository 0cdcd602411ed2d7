// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveSyntax.h"

namespace nv::directiveform {

// Maps a directive form to its text name and back. The reverse lookup compares against the forward
// mapping, so the spellings live in one switch; a new form also has to join the list that the
// lookup walks.
QString rawValue(DirectiveSyntax::Form form) {
  switch (form) {
    case DirectiveSyntax::Form::selfContained:
      return QStringLiteral("selfContained");
    case DirectiveSyntax::Form::container:
      return QStringLiteral("container");
    case DirectiveSyntax::Form::either:
      return QStringLiteral("either");
  }
  return QString();
}

std::optional<DirectiveSyntax::Form> fromRawValue(QStringView raw) {
  for (auto form :
       {DirectiveSyntax::Form::selfContained, DirectiveSyntax::Form::container, DirectiveSyntax::Form::either}) {
    if (raw == rawValue(form)) return form;
  }
  return std::nullopt;
}

}  // namespace nv::directiveform
