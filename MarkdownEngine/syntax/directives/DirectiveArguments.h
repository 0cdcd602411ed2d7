// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arguments of one directive occurrence, read from the text between its
// parentheses against the directive's parameter list.
#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/directives/DirectiveDiagnostic.h"
#include "MarkdownEngine/syntax/directives/DirectiveParameter.h"
#include "MarkdownEngine/syntax/directives/DirectiveValue.h"
#include "Platform/text/Range.h"

namespace nv {

struct DirectiveArguments {
  QHash<QString, DirectiveValue> labeled;
  std::vector<DirectiveValue> positional;
  // In the order found.
  std::vector<DirectiveDiagnostic> diagnostics;

  DirectiveArguments() = default;
  DirectiveArguments(QHash<QString, DirectiveValue> labeled, std::vector<DirectiveValue> positional,
                     std::vector<DirectiveDiagnostic> diagnostics)
      : labeled(std::move(labeled)), positional(std::move(positional)), diagnostics(std::move(diagnostics)) {}

  // No values and no diagnostics (built once).
  static const DirectiveArguments& empty();

  // Reads the arguments in `range` of `text` (absent: the directive has no
  // argument list). Never fails: every problem becomes a diagnostic, with a
  // range in the text's coordinates, and the rest is still used.
  static DirectiveArguments parse(std::optional<platform::Range> range, QStringView text,
                                  const std::vector<DirectiveParameter>& parameters);

  bool isValid() const { return diagnostics.empty(); }

  // Accessors of labelled values; absent for a missing label or a value of
  // another kind. Positional values are read from `positional` directly.
  std::optional<DirectiveValue> operator[](const QString& label) const;
  std::optional<QString> string(const QString& label) const;
  std::optional<double> number(const QString& label) const;
  std::optional<bool> boolean(const QString& label) const;
  std::optional<double> length(const QString& label, double reference) const;

  friend bool operator==(const DirectiveArguments&, const DirectiveArguments&) = default;
};

}  // namespace nv
