// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A problem found while reading a directive's arguments, with the range of
// document text it concerns.
#include <QString>
#include <utility>

#include "Platform/text/Range.h"

namespace nv {

struct DirectiveDiagnostic {
  class Kind {
   public:
    enum class Tag { unknownLabel, typeMismatch, missingRequired, tooManyPositional };

    static Kind unknownLabel(QString label) { return Kind(Tag::unknownLabel, std::move(label), {}); }
    // `expected` names the parameter's kind ("length", "left|right", ...).
    static Kind typeMismatch(QString label, QString expected) {
      return Kind(Tag::typeMismatch, std::move(label), std::move(expected));
    }
    // `label` is a parameter's label, or "#" and its positional index.
    static Kind missingRequired(QString label) { return Kind(Tag::missingRequired, std::move(label), {}); }
    static Kind tooManyPositional() { return Kind(Tag::tooManyPositional, {}, {}); }

    Tag tag() const { return tag_; }
    // The label of unknownLabel, typeMismatch and missingRequired.
    const QString& label() const { return label_; }
    // The expected kind name of typeMismatch.
    const QString& expected() const { return expected_; }

    friend bool operator==(const Kind&, const Kind&) = default;

   private:
    Kind(Tag tag, QString label, QString expected)
        : tag_(tag), label_(std::move(label)), expected_(std::move(expected)) {}
    Tag tag_;
    QString label_;
    QString expected_;
  };

  Kind kind;
  platform::Range range;

  DirectiveDiagnostic(Kind kind, platform::Range range) : kind(std::move(kind)), range(range) {}

  friend bool operator==(const DirectiveDiagnostic&, const DirectiveDiagnostic&) = default;
};

}  // namespace nv
