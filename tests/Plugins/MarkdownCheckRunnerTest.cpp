// SPDX-License-Identifier: GPL-3.0-or-later
// The built Markdown check package end to end: a document sent as the
// application sends it, through the confined runner, read back as a text
// result whose report fits the document.
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/MarkdownCheckReport.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/ValidatedPluginResult.h"
#include "tests/support/RunnerTestClient.h"

namespace nv {
namespace {

// Takes a Markdown snapshot through the built package in four steps that depend on each other. The
// snapshot becomes JSON, the runner executes the package's module on it after a handshake, the raw
// output is validated into a plugin result, and the text of that result is validated as a report.
// The same snapshot serves as input and as the yardstick for both validations, so it must not
// change between them.
TEST(MarkdownCheckThroughTheRunner, TheFixtureGivesExactlyItsDiagnostics) {
  const PluginPackage package = PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE)));
  ASSERT_EQ(package.payload().kind(), PluginPackage::Payload::Kind::markdownCheckWasm);

  PluginSnapshot snapshot;
  snapshot.api = 2;
  snapshot.scope = PluginScope::document;
  snapshot.text = QStringLiteral("# Notes\n\n### Deep\n\nSee [here]() and ![](cat.png).\n\n[ref][nowhere]\n");
  snapshot.params = PluginParameters{};
  const QByteArray input = writeJSON(snapshot.toJSON());

  testing::RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  ASSERT_TRUE(client.handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
  const QByteArray module = package.payload().module();
  const auto reply = client.executeMarkdownCheckWasm("6F9619FF-8B86-4011-B42D-00C04FC964FF", module.toStdString(),
                                                     input.toStdString());
  // A missing reply and a reply that carries an error are separate failures. Both stop the test,
  // since the output is read next.
  ASSERT_TRUE(reply);
  ASSERT_TRUE(reply->error.empty()) << reply->error;

  const ValidatedPluginResult result =
      PluginResultValidator::validate(QByteArray::fromStdString(reply->output), snapshot);
  const auto* text = result.result.as<PluginResult::Text>();
  ASSERT_NE(text, nullptr) << reply->output;
  const MarkdownCheckReport report = MarkdownCheckReport::validate(text->text.toUtf8(), snapshot.text);
  using Rule = MarkdownCheckReport::Rule;
  // Each row is rule, start, end, line, column, with the end exclusive and lines and columns
  // counted from 1. The empty link follows "See " on a line that starts at offset 19, so it spans
  // 23 to 31 at column 5.
  const std::vector<MarkdownCheckReport::Diagnostic> expected = {
      {Rule::headingIncrement, 9, 17, 3, 1},
      {Rule::emptyLink, 23, 31, 5, 5},
      {Rule::imageAlternativeText, 36, 48, 5, 18},
      {Rule::undefinedReference, 51, 65, 7, 1},
  };
  EXPECT_EQ(report.diagnostics(), expected);
  EXPECT_FALSE(report.truncated());
}

}  // namespace
}  // namespace nv
