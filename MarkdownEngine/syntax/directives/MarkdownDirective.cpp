// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"

#include "Platform/text/HTMLEscape.h"

namespace nv {

// Supplies the defaults a directive falls back on and builds the index by id. A subclass has to
// define only its syntax; style and source text then stay unchanged, and the HTML marks the body
// with the id.
DirectiveStyle MarkdownDirective::style(const DirectiveArguments&, const DirectiveContext&) const {
  return DirectiveStyle::inherit();
}

DirectivePresentation MarkdownDirective::presentation(const DirectiveArguments&, const DirectiveContext&) const {
  return DirectivePresentation::literal();
}

QString MarkdownDirective::html(const DirectiveArguments&, const QString& bodyHTML) const {
  // The id is escaped so that no id can add markup of its own.
  return QStringLiteral("<span data-directive=\"") + htmlEscape(id()) + QStringLiteral("\">") + bodyHTML +
         QStringLiteral("</span>");
}

// Null entries are skipped because the id is read through the pointer. QHash::insert replaces an
// existing value, which lets a later directive take over an id.
QHash<QString, MarkdownDirectiveRef> directivesByID(const std::vector<MarkdownDirectiveRef>& directives) {
  QHash<QString, MarkdownDirectiveRef> byID;
  for (const auto& directive : directives) {
    if (directive) byID.insert(directive->id(), directive);
  }
  return byID;
}

}  // namespace nv
