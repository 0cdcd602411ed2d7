// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report of the official Markdown check, read strictly and tested against
// the very source the check ran on: every diagnostic's range lies on
// boundaries of the source (never inside a surrogate pair or a CR LF), and its
// line and column are those of its start. A report that does not fit its
// source is refused as a whole.
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>
#include <utility>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/RawValues.h"

namespace nv {

class MarkdownCheckReport {
 public:
  static constexpr qsizetype inputBytes = 1048576;   // the source, UTF-8
  static constexpr qsizetype outputBytes = 262144;   // the report
  static constexpr qsizetype diagnosticLimit = 200;  // diagnostics in a report

  enum class Rule { headingIncrement, emptyLink, imageAlternativeText, undefinedReference };

  struct Diagnostic {
    Rule rule = Rule::headingIncrement;
    qint64 start = 0;  // UTF-16 offsets, half-open
    qint64 end = 0;
    qint64 line = 0;    // 1-based line of start; CR LF, CR and LF end lines
    qint64 column = 0;  // 1-based, in UTF-16 units from the line's start

    static Diagnostic decode(const JSONDecoder& decoder);
    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
  };

  // Throws "input-limit" for a source over 1 MiB (before the report is read),
  // "output-limit" for a report over 256 KiB, the strict reader's errors,
  // and "invalid-report" for a report that breaks its rules or does not fit
  // the source. One pass over the source, then constant work per diagnostic.
  static MarkdownCheckReport validate(QByteArrayView report, QStringView source);

  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  // The check stopped at the limit; only with exactly diagnosticLimit.
  bool truncated() const { return truncated_; }

  static MarkdownCheckReport decode(const JSONDecoder& decoder);
  friend bool operator==(const MarkdownCheckReport&, const MarkdownCheckReport&) = default;

 private:
  MarkdownCheckReport() = default;
  std::vector<Diagnostic> diagnostics_;
  bool truncated_ = false;
};

template <>
struct RawValues<MarkdownCheckReport::Rule> {
  using R = MarkdownCheckReport::Rule;
  static constexpr std::pair<R, QLatin1StringView> cases[] = {
      {R::headingIncrement, QLatin1StringView("MD001")},
      {R::emptyLink, QLatin1StringView("MD042")},
      {R::imageAlternativeText, QLatin1StringView("MD045")},
      {R::undefinedReference, QLatin1StringView("MD052")},
  };
};

}  // namespace nv
