// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compiled directives of a configuration: each usable directive by its
// marker's code unit and its name, and a fingerprint of the whole list.
#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/directives/DirectiveRegistrySettings.h"
#include "MarkdownEngine/syntax/directives/DirectiveSyntax.h"
#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "Platform/text/Range.h"

namespace nv {

class DirectiveRegistry {
 public:
  struct Entry {
    QString id;
    QString name;
    char16_t marker;
    DirectiveSyntax::Form form;
    bool parsesBody;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  using EntriesByName = QHash<QString, Entry>;

  // The empty registry.
  DirectiveRegistry() = default;
  // Compiles the directives in configuration order. A directive with an empty
  // name, with no single-unit marker, or whose marker and name are taken by
  // an earlier one is left out, but still shapes the fingerprint.
  DirectiveRegistry(const std::vector<MarkdownDirectiveRef>& directives, const DirectiveRegistrySettings& settings);

  // No entries and the empty fingerprint (built once).
  static const DirectiveRegistry& empty();

  const QHash<char16_t, EntriesByName>& byMarker() const { return byMarker_; }
  // Equal fingerprints mean interchangeable registries.
  const QString& fingerprint() const { return fingerprint_; }

  // The text strictly between the parentheses of "marker name(arguments)",
  // where `range` begins at the marker. The list ends on one line; quoted
  // parts and backslash-escaped units do not close it.
  static std::optional<platform::Range> scanNameAndArguments(platform::Range range, QStringView text);

 private:
  QHash<char16_t, EntriesByName> byMarker_;
  QString fingerprint_;
};

}  // namespace nv
