// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One parameter of a directive's argument list: matched by its label when it
// has one, otherwise by its position among the unlabelled parameters.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "MarkdownEngine/syntax/directives/DirectiveValue.h"

namespace nv {

struct DirectiveParameter {
  // What a parameter's value must convert to.
  class Kind {
   public:
    enum class Tag { keyword, string, number, length, boolean };

    // A word from `allowedWords`; an empty list allows any word.
    static Kind keyword(QStringList allowedWords) { return Kind(Tag::keyword, std::move(allowedWords)); }
    static Kind string() { return Kind(Tag::string, {}); }
    static Kind number() { return Kind(Tag::number, {}); }
    static Kind length() { return Kind(Tag::length, {}); }
    static Kind boolean() { return Kind(Tag::boolean, {}); }

    Tag tag() const { return tag_; }
    // The allowed words of a keyword kind; empty for the other kinds.
    const QStringList& allowedWords() const { return allowedWords_; }

    friend bool operator==(const Kind&, const Kind&) = default;

   private:
    Kind(Tag tag, QStringList words) : tag_(tag), allowedWords_(std::move(words)) {}
    Tag tag_;
    QStringList allowedWords_;
  };

  // Absent for a positional parameter.
  std::optional<QString> label;
  Kind kind;
  bool isRequired = false;
  std::optional<DirectiveValue> defaultValue;
  // Descriptive text for hosts; the engine does not read it.
  QString documentation;

  DirectiveParameter(std::optional<QString> label, Kind kind, bool isRequired,
                     std::optional<DirectiveValue> defaultValue, QString documentation)
      : label(std::move(label)),
        kind(std::move(kind)),
        isRequired(isRequired),
        defaultValue(std::move(defaultValue)),
        documentation(std::move(documentation)) {}

  friend bool operator==(const DirectiveParameter&, const DirectiveParameter&) = default;
};

}  // namespace nv
