// SPDX-License-Identifier: GPL-3.0-or-later
// The official Markdown check: its rules on a table of documents, run
// natively and as the built WebAssembly module with byte-identical reports;
// reports that always fit their source; the reports recorded before the
// scans were made faster; the fuel a 1 MiB document takes; the
// package as the application loads it, with the digest this build made.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Editor/plugins/MarkdownCheckReport.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginPackage.h"
#include "OfficialPluginDigests.h"
#include "PluginRunner/wasmhost/WasmHost.h"
#include "Plugins/MarkdownCheck/markdown_check.h"
#include "tests/support/Corpus.h"

namespace nv {
namespace {

QByteArray markdownCheckModule() {
  QFile file(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE "/command.wasm"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray& builtModule() {
  static const QByteArray module = markdownCheckModule();
  return module;
}

// The native checker's report, or its negative answer as text.
QByteArray nativeReport(const QByteArray& text) {
  mdc_reset();
  const unsigned char* report = nullptr;
  const int32_t length =
      mdc_run(reinterpret_cast<const unsigned char*>(text.constData()), uint32_t(text.size()), &report);
  if (length <= 0) return "answer " + QByteArray::number(length);
  return QByteArray(reinterpret_cast<const char*>(report), length);
}

// The module's report through the host, or its status as text.
QByteArray moduleReport(const QByteArray& text, std::uint64_t fuel = 0) {
  wasmbox::Config config = wasmhost::wasmCheckConfig();
  // Measured by fuel alone: a loaded machine must not end a run at the clock.
  config.deadline.reset();
  if (fuel) config.fuel = fuel;
  WasmCheckResult result{};
  const QByteArray& module = builtModule();
  wasmhost::wasmCheckRunWithConfig(&result, reinterpret_cast<const unsigned char*>(module.constData()),
                                   std::size_t(module.size()), reinterpret_cast<const unsigned char*>(text.constData()),
                                   std::size_t(text.size()), config);
  QByteArray answer = result.status == wasmCheckSucceeded
                          ? QByteArray(reinterpret_cast<const char*>(result.output), qsizetype(result.length))
                          : "status " + QByteArray::number(result.status);
  wasmCheckResultFree(&result);
  return answer;
}

// The fuel the module spends on `text`, run export by export as the host
// runs it; 0 when the run fails.
std::uint64_t fuelSpentOn(const QByteArray& text) {
  const QByteArray& module = builtModule();
  wasmbox::Config config = wasmhost::wasmCheckConfig();
  config.deadline.reset();
  wasmbox::Outcome outcome;
  auto instance = wasmbox::Instance::create(reinterpret_cast<const std::uint8_t*>(module.constData()),
                                            std::size_t(module.size()), config, {}, outcome);
  if (!instance) return 0;
  const wasmbox::Signature i32ToI32{{wasmbox::ValueType::i32}, {wasmbox::ValueType::i32}};
  const wasmbox::Signature noneToI32{{}, {wasmbox::ValueType::i32}};
  outcome = instance->call("prepare_input", i32ToI32, {wasmbox::Value::i32(std::int32_t(text.size()))});
  if (!outcome.ok() ||
      !instance->writeMemory("memory", std::uint64_t(outcome.results.at(0).asI32()),
                             reinterpret_cast<const std::uint8_t*>(text.constData()), std::size_t(text.size())))
    return 0;
  outcome = instance->call("check", noneToI32, {});
  return outcome.ok() && outcome.results.at(0).asI32() > 0 ? instance->fuelUsed() : 0;
}

struct Expected {
  const char* rule;
  qint64 start, end, line, column;
};

std::vector<Expected> diagnosticsOf(const QByteArray& report, const QByteArray& text) {
  std::vector<Expected> found;
  static const char* const names[] = {"MD001", "MD042", "MD045", "MD052"};
  const MarkdownCheckReport read = MarkdownCheckReport::validate(report, QString::fromUtf8(text));
  for (const auto& d : read.diagnostics()) found.push_back({names[int(d.rule)], d.start, d.end, d.line, d.column});
  return found;
}

bool operator==(const Expected& a, const Expected& b) {
  return std::string(a.rule) == b.rule && a.start == b.start && a.end == b.end && a.line == b.line &&
         a.column == b.column;
}
void PrintTo(const Expected& e, std::ostream* out) {
  *out << e.rule << " " << e.start << "-" << e.end << " at " << e.line << ":" << e.column;
}

class MarkdownCheck : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(builtModule().isEmpty()) << "the build made no command.wasm"; }
};

TEST_F(MarkdownCheck, RulesNativeAndModuleAlike) {
  struct Row {
    QByteArray text;
    std::vector<Expected> expected;
  };
  const std::vector<Row> rows = {
      {"# A\n### C", {{"MD001", 4, 9, 2, 1}}},
      {"A\n===\n\n### C", {{"MD001", 7, 12, 4, 1}}},
      {"> # A\n> ### B", {{"MD001", 8, 13, 2, 3}}},
      {"# A\n## B\n#### D\n# E\n### F", {{"MD001", 9, 15, 3, 1}, {"MD001", 20, 25, 5, 1}}},
      {"[a]()", {{"MD042", 0, 5, 1, 1}}},
      {"[a](#)", {{"MD042", 0, 6, 1, 1}}},
      {"[a](<>)", {{"MD042", 0, 7, 1, 1}}},
      {"[a](<> \"t\")", {{"MD042", 0, 11, 1, 1}}},
      {"[a](x)", {}},
      {"![](x.png)", {{"MD045", 0, 10, 1, 1}}},
      {"![ ](x)", {{"MD045", 0, 7, 1, 1}}},
      {"![alt](x)", {}},
      {"![][r]\n\n[r]: /x", {{"MD045", 0, 6, 1, 1}}},
      {"[a][Ok]\n\n[ok]: /x", {}},
      {"[a][ Two\n  Words ]\n\n[two words]: /x", {}},
      {"[a][missing]", {{"MD052", 0, 12, 1, 1}}},
      {"[missing][]", {{"MD052", 0, 11, 1, 1}}},
      {"[missing]", {}},
      {"é\r\n# A\r\n### B", {{"MD001", 8, 13, 3, 1}}},
      {"😀 [a]()", {{"MD042", 3, 8, 1, 4}}},
      {"[a [b]()](c)", {{"MD042", 3, 8, 1, 4}}},
      {"![[a]()](c)", {{"MD042", 2, 7, 1, 3}}},
      {"\\[a]()", {}},
      {"```\n[a]()\n```", {}},
      {"~~~~\n[a]()\n~~~\n~~~~\n[b]()", {{"MD042", 20, 25, 5, 1}}},
      {"`[a]()` and ``[b]()``", {}},
      {"    [a]()", {}},
      {"para\n    [a]()", {{"MD042", 9, 14, 2, 5}}},
      {"---\n[a]()\n---\n# A\n### B", {{"MD001", 18, 23, 5, 1}}},
      {"$$\n[a]()\n$$", {}},
      {"<!--\n[a]()\n-->", {}},
      {"<div>\n[a]()\n\n[b]()", {{"MD042", 13, 18, 4, 1}}},
      {"<https://x.y/[a]()>", {}},
      {"```\n[a]()\n\n# A\n### B", {}},
      {"- # A\n### B", {}},
      {"[[Wiki note]] [^1] - [ ] task [x]", {}},
      {"> [a]()\n> > ![](y)", {{"MD042", 2, 7, 1, 3}, {"MD045", 12, 18, 2, 5}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    const QByteArray native = nativeReport(row.text);
    EXPECT_EQ(moduleReport(row.text), native);
    EXPECT_EQ(diagnosticsOf(native, row.text), row.expected);
  }
  EXPECT_EQ(nativeReport(""), QByteArray(R"({"schema":1,"diagnostics":[],"truncated":false})"));
  EXPECT_EQ(moduleReport(""), nativeReport(""));
}

TEST_F(MarkdownCheck, AtMostTwoHundredDiagnosticsAndTheDefensiveAnswers) {
  const QByteArray links = QByteArray("[a]() ").repeated(201);
  const QByteArray report = nativeReport(links);
  EXPECT_EQ(moduleReport(links), report);
  const MarkdownCheckReport read = MarkdownCheckReport::validate(report, QString::fromUtf8(links));
  EXPECT_EQ(read.diagnostics().size(), 200u);
  EXPECT_TRUE(read.truncated());
  EXPECT_EQ(read.diagnostics().back().start, 199 * 6);

  // What the host refuses first, the checker refuses too.
  EXPECT_EQ(nativeReport("\xff\xfe"), QByteArray("answer -1"));
  EXPECT_EQ(nativeReport("\xed\xa0\x80"), QByteArray("answer -1"));  // an encoded surrogate
  EXPECT_EQ(nativeReport(QByteArray(1048577, 'a')), QByteArray("answer -2"));

  // A character at every place of the words ASCII is skipped in, near the
  // end too: one that is UTF-8 is taken, one that is not refuses the text.
  for (const QByteArray& character : {QByteArray("é"), QByteArray("中"), QByteArray("😀")}) {
    for (int at = 0; at <= 70; ++at) {
      QByteArray valid = QByteArray(72, 'a');
      valid.insert(at, character);
      SCOPED_TRACE(valid.toStdString());
      EXPECT_FALSE(nativeReport(valid).startsWith("answer")) << at;
      EXPECT_EQ(moduleReport(valid), nativeReport(valid));
      QByteArray cut = QByteArray(72, 'a');
      cut.insert(at, character.left(character.size() - 1));
      EXPECT_EQ(nativeReport(cut), QByteArray("answer -1")) << at;
      EXPECT_EQ(nativeReport(QByteArray(72, 'a').insert(at, "\xff")), QByteArray("answer -1")) << at;
    }
  }
}

// Fragments that cut constructs anywhere: line ends of three kinds, pairs
// of UTF-16 units, combining marks, headings, links, images, definitions and
// code.
QByteArray generatedDocument(std::mt19937& random) {
  static const char* const fragments[] = {"# H",  "### H", "\r\n",  "\n",    "\r",   "😀",       "e\xcc\x81", "é",
                                          "[a](", ")",     "[a]()", "![",    "](x)", "[r]: /x", "[x][r]",    "[y][]",
                                          "```",  "~~~",   "$$",    "<!--",  "-->",  "`",       "\\",        "> ",
                                          "    ", "---",   "===",   "[[w]]", "[^1]", "<div>",   "<",         "](<>)",
                                          "[",    "]",     "(#)",   " ",     "text", "![ ](",   "[R]: <>",   "\t"};
  QByteArray text;
  const int count = std::uniform_int_distribution<int>(0, 40)(random);
  for (int i = 0; i < count; ++i)
    text += fragments[std::uniform_int_distribution<std::size_t>(0, std::size(fragments) - 1)(random)];
  return text;
}

TEST_F(MarkdownCheck, EveryReportFitsItsSource) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 2000; ++round) {
    const QByteArray text = generatedDocument(random);
    SCOPED_TRACE(text.toStdString());
    const QByteArray native = nativeReport(text);
    ASSERT_NO_THROW(MarkdownCheckReport::validate(native, QString::fromUtf8(text))) << native.toStdString();
    ASSERT_EQ(moduleReport(text), native);
  }
}

// About 1 MiB of notes: headings, paragraphs with links and images, lists,
// quotes, code and definitions.
QByteArray largeDocument() {
  QByteArray text;
  for (int section = 0; text.size() < 1048576 - 1024; ++section) {
    text += "## Section " + QByteArray::number(section) + "\n\n";
    text += "Some words with a [link](https://example.com/" + QByteArray::number(section) +
            "), an ![image](a.png), `code [x]()` and a [reference][r" + QByteArray::number(section % 50) +
            "] in a paragraph long enough to look like prose. Émoji 😀 too.\n\n";
    text += "- item [a](b)\n- item two\n\n> quoted [c][]\n\n```\ncode [a]()\n```\n\n";
    text += "[r" + QByteArray::number(section % 50) + "]: /target\n\n";
  }
  return text.left(1048576);
}

TEST_F(MarkdownCheck, AMebibyteChecksWithinItsFuel) {
  const QByteArray text = largeDocument();
  const QByteArray native = nativeReport(text);
  EXPECT_EQ(moduleReport(text, 100000000), native);
  EXPECT_NO_THROW(MarkdownCheckReport::validate(native, QString::fromUtf8(text)));
  const std::uint64_t spent = fuelSpentOn(text);
  std::cout << "fuel for " << text.size() << " bytes: " << spent << " (" << double(spent) / double(text.size())
            << " a byte)\n";
  EXPECT_GT(spent, 0u);

  QByteArray corpus;
  for (const auto& [name, document] : test::corpusDocuments()) {
    const QByteArray bytes = document.toUtf8().left(1048576);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(moduleReport(bytes, 100000000), nativeReport(bytes));
    corpus += bytes;
  }
  if (!corpus.isEmpty()) {
    corpus = corpus.left(1048576);
    const std::uint64_t corpusSpent = fuelSpentOn(corpus);
    std::cout << "fuel for " << corpus.size() << " bytes of the corpus: " << corpusSpent << " ("
              << double(corpusSpent) / double(corpus.size()) << " a byte)\n";
    EXPECT_GT(corpusSpent, 0u);
    // Ordinary notes take about 20.4 units a byte (64 before the scans read
    // eight and sixteen bytes at a time, 28 before line ends and brackets
    // were found in one pass, 21.3 before link destinations and labels
    // were read by table); the run deadline allows some 60.
    EXPECT_LE(corpusSpent, 24u * std::uint64_t(corpus.size()));
  }
}

// Longer documents of many constructs, drawn by the generator's raw output
// alone so that every standard library draws the same ones.
QByteArray variedDocument(std::mt19937& random) {
  static const char* const fragments[] = {
      "# H\n",     "### H\n",   "###### H\n",  "\r\n",      "\n",        "\n\n",  "\r",
      "😀",         "é",         "中文",        "text ",     "[a](",      ")",     "[a]()",
      "[b](#)",    "[c](<>)",   "![",          "](x)",      "![ ](",     "![]",   "[r]: /x\n",
      "[R]: <>\n", "[x][r]",    "[y][]",       "[z][R]",    "[w][miss]", "[[w]]", "```\n",
      "~~~\n",     "``` a`b\n", "$$\n",        "$$x$$\n",   "<!--",      "-->",   "<!-- c -->\n",
      "`",         "``",        "\\",          "\\[",       "> ",        "> > ",  "    ",
      "\t",        "- ",        "1. ",         "---\n",     "===\n",     "[^1]",  "<div>\n",
      "<b>",       "<",         "](<>)",       "[",         "]",         "(#)",   " ",
      "\"t\")",    "(",         "[a]( \"t\")", "[a\nb](x)", "![a\n](b)"};
  QByteArray text;
  const std::uint32_t count = random() % 400;
  for (std::uint32_t i = 0; i < count; ++i) text += fragments[random() % std::size(fragments)];
  return text;
}

QByteArray findingsFixture(const char* name) {
  QFile file(QStringLiteral(NORVEL_PLUGIN_TEST_DATA "/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reports as recorded before the scans were made faster: every finding,
// its range, line and column stay as they were.
TEST_F(MarkdownCheck, FindingsStayAsRecorded) {
  const QList<QByteArray> recorded = findingsFixture("markdown-check-varied.txt").split('\n');
  std::mt19937 random(20261218);
  ASSERT_GE(recorded.size(), 300);
  for (int round = 0; round < 300; ++round) {
    const QByteArray text = variedDocument(random);
    SCOPED_TRACE(text.toStdString());
    ASSERT_EQ(nativeReport(text), recorded.at(round));
  }

  QByteArray corpus;
  for (const auto& [name, document] : test::corpusDocuments()) corpus += document.toUtf8();
  if (corpus.isEmpty()) GTEST_SKIP() << "no corpus";
  corpus = corpus.left(1048576);
  EXPECT_EQ(moduleReport(corpus, 100000000), findingsFixture("markdown-check-corpus.json").trimmed());
}

TEST_F(MarkdownCheck, ThePackageLoadsWithTheDigestThisBuildMade) {
  const PluginPackage package = PluginPackage::load(QUrl::fromLocalFile(QStringLiteral(NORVEL_MARKDOWN_CHECK_PACKAGE)));
  EXPECT_EQ(package.payload().kind(), PluginPackage::Payload::Kind::markdownCheckWasm);
  EXPECT_EQ(package.manifest().version(), QStringLiteral("1.1.0"));
  EXPECT_EQ(package.contentHash(), QLatin1String(markdownCheckDigest_1_1_0));
  EXPECT_EQ(package.contentHash().size(), 64);
  EXPECT_STREQ(markdownCheckDigest_1_0_0, "");
}

}  // namespace
}  // namespace nv
