// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a directive is written: marker, name, optional "(arguments)" and, by
// its form, a "{body}".
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

#include "MarkdownEngine/syntax/directives/DirectiveParameter.h"

namespace nv {

struct DirectiveSyntax {
  enum class Form {
    selfContained,  // written without a body
    container,      // must have a body
    either,         // with or without a body
  };

  // The word written after the marker.
  QString name;
  Form form;
  // One user-perceived character; absent means the registry's default marker.
  std::optional<QString> marker;
  std::vector<DirectiveParameter> parameters;
  // The body is parsed as inline Markdown.
  bool parsesBody;

  DirectiveSyntax(QString name, Form form, std::optional<QString> marker, std::vector<DirectiveParameter> parameters,
                  bool parsesBody)
      : name(std::move(name)),
        form(form),
        marker(std::move(marker)),
        parameters(std::move(parameters)),
        parsesBody(parsesBody) {}

  friend bool operator==(const DirectiveSyntax&, const DirectiveSyntax&) = default;
};

namespace directiveform {

// "selfContained", "container", "either".
QString rawValue(DirectiveSyntax::Form form);
// Exactly one of the three raw values, or nothing.
std::optional<DirectiveSyntax::Form> fromRawValue(QStringView raw);

}  // namespace directiveform

inline size_t qHash(DirectiveSyntax::Form form, size_t seed = 0) { return ::qHash(int(form), seed); }

}  // namespace nv
