// SPDX-License-Identifier: GPL-3.0-or-later
// The Markdown check's texts: the report text the panel shows and copies,
// and the one sentence for a check that failed, by the error's code.
#include <gtest/gtest.h>

#include <QStringList>

#include "App/plugincontrol/MarkdownCheckTexts.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/PluginKitError.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/Localization.h"

namespace nv {
namespace {

using Diagnostic = MarkdownCheckReport::Diagnostic;
using Rule = MarkdownCheckReport::Rule;

// Expected texts are written out in English and compared as whole strings, for reports, for failed
// checks and once more in Japanese. The language is the state these tests share, set by a static
// call, so a test that changes it must set English again or these constants no longer match. A
// report is a list of entries: header, then the findings or none, then more when it is truncated.
const QString header = QStringLiteral("Locations refer to the Markdown source.");
const QString none = QStringLiteral("No issues found in the enabled checks.");
const QString more = QStringLiteral("Showing the first 200 issues. More issues may remain.");

TEST(MarkdownCheckTexts, ReportTexts) {
  const struct {
    const char* name;
    std::vector<Diagnostic> diagnostics;
    bool truncated;
    QStringList entries;
  } cases[] = {
      {"no diagnostics", {}, false, {header, none}},
      {"none but truncated", {}, true, {header, none, more}},
      {"two findings in the report's order",
       {{Rule::headingIncrement, 10, 12, 3, 1}, {Rule::imageAlternativeText, 40, 48, 9, 5}},
       false,
       {header,
        QStringLiteral("MD001 \u00B7 Line 3, column 1 \u00B7 Heading levels should increase by one level at a time."),
        QStringLiteral("MD045 \u00B7 Line 9, column 5 \u00B7 This image is missing alternative text.")}},
      {"every rule, unsorted, a duplicate kept",
       {{Rule::undefinedReference, 0, 1, 12, 30}, {Rule::emptyLink, 0, 1, 2, 7}, {Rule::emptyLink, 0, 1, 2, 7}},
       false,
       {header, QStringLiteral("MD052 \u00B7 Line 12, column 30 \u00B7 This explicit reference has no definition."),
        QStringLiteral("MD042 \u00B7 Line 2, column 7 \u00B7 This link has an empty destination."),
        QStringLiteral("MD042 \u00B7 Line 2, column 7 \u00B7 This link has an empty destination.")}},
  };
  for (const auto& c : cases) {
    const QString text = MarkdownCheckTexts::reportText(c.diagnostics, c.truncated);
    EXPECT_EQ(text, c.entries.join(QStringLiteral("\n\n"))) << c.name;
    EXPECT_FALSE(text.endsWith(u'\n')) << c.name;
  }

  // A full, truncated report: 200 entries between the header and the note.
  const std::vector<Diagnostic> full(200, Diagnostic{Rule::emptyLink, 0, 1, 1, 1});
  // Splitting gives back the entries because none of them holds an empty line itself: 1 header +
  // 200 findings + 1 closing note = 202. KeepEmptyParts turns a doubled or trailing separator into
  // an extra entry, which breaks the count.
  const QStringList entries =
      MarkdownCheckTexts::reportText(full, true).split(QStringLiteral("\n\n"), Qt::KeepEmptyParts);
  ASSERT_EQ(entries.size(), 202);
  EXPECT_EQ(entries.first(), header);
  EXPECT_EQ(entries.last(), more);
  EXPECT_EQ(MarkdownCheckTexts::ruleCode(Rule::undefinedReference), QStringLiteral("MD052"));
}

// The code an error carries picks the sentence, not its type: input-limit gives the same one from
// PluginRuntimeError and from PluginKitError.
TEST(MarkdownCheckTexts, FailureMessages) {
  const QString limit = QStringLiteral("This document exceeds the 1 MiB plugin input limit.");
  const QString timeout = QStringLiteral("Markdown Check took too long. Run it again to continue.");
  const QString other = QStringLiteral("Markdown Check could not complete. Your document was not changed.");
  const auto runtime = [](const char* code) { return std::make_exception_ptr(PluginRuntimeError(code)); };
  // The error's own text, "Sentence.", is in no expected message, so the comparison also shows
  // that it is not passed on.
  const auto kit = [](const char* code) {
    return std::make_exception_ptr(PluginKitError(QString::fromLatin1(code), QStringLiteral("Sentence.")));
  };
  const struct {
    const char* name;
    std::exception_ptr error;
    // Empty for an error without a code, which differs from a code without its own sentence: busy
    // still comes back as busy, though both end in the general message.
    std::optional<QString> code;
    QString message;
  } cases[] = {
      {"runtime input limit", runtime("input-limit"), QStringLiteral("input-limit"), limit},
      {"report input limit", kit("input-limit"), QStringLiteral("input-limit"), limit},
      {"runtime timeout", runtime("timeout"), QStringLiteral("timeout"), timeout},
      {"busy", runtime("busy"), QStringLiteral("busy"), other},
      {"worker crashed", runtime("worker-crashed"), QStringLiteral("worker-crashed"), other},
      {"invalid report", kit("invalid-report"), QStringLiteral("invalid-report"), other},
      {"a transaction error", std::make_exception_ptr(MarkdownSourceTransactionError::expired), std::nullopt, other},
      {"a cancellation", std::make_exception_ptr(CancellationError()), std::nullopt, other},
      {"no error", nullptr, std::nullopt, other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkdownCheckTexts::errorCode(c.error), c.code) << c.name;
    EXPECT_EQ(MarkdownCheckTexts::failureMessage(c.error), c.message) << c.name;
  }
}

TEST(MarkdownCheckTexts, TranslatedButForRuleCodesAndSeparators) {
  ASSERT_TRUE(platform::Localization::setLanguage(QStringLiteral("ja")));
  // Both texts are made while Japanese is set; English is back before anything is compared, so a
  // failed comparison cannot leave the other tests in Japanese.
  const QString text = MarkdownCheckTexts::reportText({{Rule::headingIncrement, 0, 1, 3, 1}}, false);
  const QString message = MarkdownCheckTexts::failureMessage(std::make_exception_ptr(PluginRuntimeError("timeout")));
  platform::Localization::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(text, QStringLiteral("位置は Markdown ソース上の位置です。\n\n"
                                 "MD001 \u00B7 3 行、1 列 \u00B7 見出しのレベルは一度に 1 段階ずつ上げてください。"));
  EXPECT_EQ(message, QStringLiteral("Markdown チェックに時間がかかりすぎました。続けるにはもう一度実行してください。"));
}

}  // namespace
}  // namespace nv
