// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A directive: a named construct written as a marker, a name, optional
// "(arguments)" and an optional "{body}", which restyles its content or is
// shown as a symbol, a text or a picture.
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "MarkdownEngine/syntax/directives/DirectiveArguments.h"
#include "MarkdownEngine/syntax/directives/DirectiveContext.h"
#include "MarkdownEngine/syntax/directives/DirectivePresentation.h"
#include "MarkdownEngine/syntax/directives/DirectiveStyle.h"
#include "MarkdownEngine/syntax/directives/DirectiveSyntax.h"

namespace nv {

class MarkdownDirective {
 public:
  virtual ~MarkdownDirective() = default;

  // The syntax's name unless overridden.
  virtual QString id() const { return syntax().name; }
  virtual DirectiveSyntax syntax() const = 0;
  // Changes nothing unless overridden.
  virtual DirectiveStyle style(const DirectiveArguments& arguments, const DirectiveContext& context) const;
  // The source as typed unless overridden.
  virtual DirectivePresentation presentation(const DirectiveArguments& arguments,
                                             const DirectiveContext& context) const;
  // Unless overridden: a span carrying the id in "data-directive" around the
  // body; the arguments are not used.
  virtual QString html(const DirectiveArguments& arguments, const QString& bodyHTML) const;
};

using MarkdownDirectiveRef = std::shared_ptr<const MarkdownDirective>;

// The directives keyed by id; a later directive with the same id wins.
QHash<QString, MarkdownDirectiveRef> directivesByID(const std::vector<MarkdownDirectiveRef>& directives);

}  // namespace nv
