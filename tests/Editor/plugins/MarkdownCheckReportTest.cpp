// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/MarkdownCheckReport.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using Report = MarkdownCheckReport;
using Rule = Report::Rule;

// The tests build check reports as JSON and validate them against a Markdown source. Validation
// covers the sizes of source and report, the JSON shape, and then whether each diagnostic's
// offsets, line and column agree with the source. Errors of shape carry a path to the value, while
// a report that contradicts itself or its source gets this one general failure. The helpers build
// the bytes and turn a thrown error into a value that can be compared.
PluginFailure invalidReport() { return {plugincode::invalidReport, "", "Invalid Markdown check report."}; }

// Start and end are offsets in UTF-16 units counted from 0, with the end not included. Line and
// column count from 1. The numbers are not checked here, so impossible ones reach the validator.
QByteArray diagnostic(qint64 start, qint64 end, qint64 line, qint64 column, const char* rule = "MD001") {
  return QString(R"({"rule":"%1","start":%2,"end":%3,"line":%4,"column":%5})")
      .arg(rule)
      .arg(start)
      .arg(end)
      .arg(line)
      .arg(column)
      .toUtf8();
}

// The truncated flag is independent of the number of diagnostics, so a test can build reports in
// which the two disagree.
QByteArray report(const QList<QByteArray>& diagnostics, bool truncated = false) {
  return R"({"schema":1,"diagnostics":[)" + diagnostics.join(',') + R"(],"truncated":)" +
         (truncated ? "true" : "false") + "}";
}

PluginFailure reportFailure(const QByteArray& bytes, const QString& source) {
  return failureOf([&] { Report::validate(bytes, source); });
}

}  // namespace

TEST(MarkdownCheckReport, MixedLineBreaksAndEveryRule) {
  // Lines start at 0 ("# A" CR LF), 5 ("b" CR), 7 ("c😀d" LF), 12 ("" CR LF), 14 (empty last line).
  const QString source = QString::fromUtf16(u"# A\r\nb\rc\U0001F600d\n\r\n");
  ASSERT_EQ(source.size(), 14);
  const QByteArray bytes = report({diagnostic(0, 3, 1, 1), diagnostic(5, 6, 2, 1, "MD042"),
                                   diagnostic(8, 10, 3, 2, "MD045"), diagnostic(10, 14, 3, 4, "MD052"),
                                   diagnostic(3, 8, 1, 4), diagnostic(12, 14, 4, 1), diagnostic(0, 3, 1, 1)});
  const Report validated = Report::validate(bytes, source);
  ASSERT_EQ(validated.diagnostics().size(), 7u);  // duplicates and order kept
  EXPECT_EQ(validated.diagnostics()[1], (Report::Diagnostic{Rule::emptyLink, 5, 6, 2, 1}));
  EXPECT_EQ(validated.diagnostics()[3].rule, Rule::undefinedReference);
  EXPECT_FALSE(validated.truncated());
  EXPECT_EQ(allCases<Rule>().size(), 4u);
  EXPECT_EQ(rawValue(Rule::imageAlternativeText), QLatin1StringView("MD045"));

  const struct {
    const char* name;
    QByteArray diagnostic;
  } wrong[] = {
      {"negative start", diagnostic(-1, 3, 1, 0)},
      {"empty range", diagnostic(5, 5, 2, 1)},
      {"end after the source", diagnostic(12, 15, 4, 1)},
      {"start between CR and LF", diagnostic(4, 6, 1, 5)},
      {"end between CR and LF", diagnostic(0, 4, 1, 1)},
      {"start inside the surrogate pair", diagnostic(9, 11, 3, 3)},
      {"end inside the surrogate pair", diagnostic(8, 9, 3, 2)},
      {"line 0", diagnostic(0, 3, 0, 1)},
      {"line past the last", diagnostic(7, 8, 6, 1)},
      {"column 0", diagnostic(5, 6, 2, 0)},
      {"start on an earlier line", diagnostic(5, 6, 3, 1)},
      {"start on a later line", diagnostic(7, 8, 2, 3)},
      {"column one off", diagnostic(8, 10, 3, 3)},
  };
  // A correct diagnostic comes before the wrong one, so a single bad entry has to reject the whole
  // report.
  for (const auto& c : wrong)
    EXPECT_EQ(reportFailure(report({diagnostic(0, 3, 1, 1), c.diagnostic}), source), invalidReport()) << c.name;
  // The empty last line starts at the length, but no range can start there.
  EXPECT_EQ(reportFailure(report({diagnostic(14, 15, 5, 1)}), source), invalidReport());
}

TEST(MarkdownCheckReport, SmallSources) {
  EXPECT_EQ(reportFailure(report({}), ""), noFailure());
  // In an empty source no range fits, because a range must hold at least one unit.
  EXPECT_EQ(reportFailure(report({diagnostic(0, 1, 1, 1)}), ""), invalidReport());
  const QString crlf = "a\r\nb";
  EXPECT_EQ(reportFailure(report({diagnostic(3, 4, 2, 1)}), crlf), noFailure());
  EXPECT_EQ(reportFailure(report({diagnostic(2, 4, 1, 3)}), crlf), invalidReport());  // between CR and LF
  EXPECT_EQ(reportFailure(report({diagnostic(3, 4, 2, 2)}), crlf), invalidReport());
  EXPECT_EQ(reportFailure(report({diagnostic(0, 4, 1, 1)}), crlf), noFailure());  // across the break
  // A lone CR and a lone LF each start a line; CR LF starts one.
  EXPECT_EQ(reportFailure(report({diagnostic(4, 5, 3, 1)}), "a\rb\nc"), noFailure());
  EXPECT_EQ(reportFailure(report({diagnostic(4, 5, 3, 1)}), "a\r\nbc"), invalidReport());
}

TEST(MarkdownCheckReport, ReportRules) {
  QList<QByteArray> full;
  // The list holds 200 equal diagnostics, the largest number a report may have. Duplicates are
  // allowed, so they don't get in the way.
  for (int i = 0; i < 200; ++i) full.append(diagnostic(0, 1, 1, 1));
  const QList<QByteArray> short199 = full.mid(1);
  QList<QByteArray> over = full;
  over.append(diagnostic(0, 1, 1, 1));
  const QString source = "x";
  EXPECT_EQ(reportFailure(report(full, true), source), noFailure());
  EXPECT_EQ(reportFailure(report(full, false), source), noFailure());
  // A truncated report must be full, so 199 entries contradict the flag. With 200, both values of
  // the flag are accepted.
  EXPECT_EQ(reportFailure(report(short199, true), source), invalidReport());
  EXPECT_EQ(reportFailure(report(over, false), source), invalidReport());
  // The flag doesn't excuse a report with more than 200 entries.
  EXPECT_EQ(reportFailure(report(over, true), source), invalidReport());

  // The last row is 262145 spaces, one byte over 256 KiB. They are no JSON either, so the size has
  // to be checked before the text is parsed.
  const struct {
    const char* name;
    QByteArray json;
    PluginFailure expected;
  } cases[] = {
      {"schema 2", R"({"schema":2,"diagnostics":[],"truncated":false})", invalidReport()},
      {"extra key in the report",
       R"({"schema":1,"diagnostics":[],"truncated":false,"tool":"x"})",
       {plugincode::invalidFields, ""}},
      {"extra key in a diagnostic",
       R"({"schema":1,"diagnostics":[{"rule":"MD001","start":0,"end":1,"line":1,"column":1,"x":0}],"truncated":false})",
       {plugincode::invalidFields, "/diagnostics/0"}},
      {"unknown rule", report({diagnostic(0, 1, 1, 1, "MD013")}), {plugincode::invalidJson, "/diagnostics/0/rule"}},
      {"fractional start",
       R"({"schema":1,"diagnostics":[{"rule":"MD001","start":0.5,"end":1,"line":1,"column":1}],)"
       R"("truncated":false})",
       {plugincode::invalidJson, "/diagnostics/0/start"}},
      {"truncated a string",
       R"({"schema":1,"diagnostics":[],"truncated":"no"})",
       {plugincode::invalidJson, "/truncated"}},
      {"not JSON", "{", {plugincode::invalidJson, ""}},
      {"over 256 KiB", QByteArray(262145, ' '), {plugincode::outputLimit, "", "Markdown report exceeds 256 KiB."}},
  };
  for (const auto& c : cases) EXPECT_EQ(reportFailure(c.json, source), c.expected) << c.name;
}

TEST(MarkdownCheckReport, SourceLimitComesFirst) {
  // 1048575 letters and a line feed make exactly 1 MiB, which is still accepted.
  const QString exact = QString(1048575, u'a') + "\n";
  EXPECT_EQ(reportFailure(report({diagnostic(0, 1, 1, 1)}), exact), noFailure());
  // The report is broken as well, but the error must be the one about the source.
  EXPECT_EQ(reportFailure("not even JSON", exact + "b"),
            PluginFailure(plugincode::inputLimit, "", "Markdown input exceeds 1 MiB."));
  // The limit counts UTF-8 bytes and not characters. The euro sign takes three, so 349526 of them
  // make 1048578 bytes, two over 1 MiB.
  EXPECT_EQ(reportFailure("", QString(349526, QChar(0x20AC))), PluginFailure(plugincode::inputLimit, ""));
}

}  // namespace nv
