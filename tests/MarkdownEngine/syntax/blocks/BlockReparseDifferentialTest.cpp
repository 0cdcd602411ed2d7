// SPDX-License-Identifier: GPL-3.0-or-later
// Incremental reparse against full parse under many random edits: every
// reparse that answers must equal the full parse of the edited text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <random>

#include "tests/support/BlockTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/EditGenerators.h"

namespace nv {
namespace {

using test::blockRegistry;
using test::excerpt;
using test::randomDocument;
using test::randomEdit;

struct Outcome {
  int reparsed = 0;
  int gaveUp = 0;
};

// Runs `edits` random edits from `text`, carrying the blocks forward as an
// editor does. Returns a description of the first mismatch, or nothing.
std::string editSession(QString text, int edits, std::mt19937& rng, Outcome& outcome) {
  Blocks blocks = BlockParser::parse(text, blockRegistry());
  for (int i = 0; i < edits; ++i) {
    const QString edited = randomEdit(text, rng);
    const auto difference = commonPrefixAndSuffix(text, edited);
    if (!difference) continue;
    const Blocks full = BlockParser::parse(edited, blockRegistry());
    if (const auto fault = test::tilingFault(edited, full); !fault.empty()) {
      return "full parse does not tile: " + fault + " in \"" + excerpt(edited, 0).toStdString() + "\"";
    }
    if (const auto incremental = BlockParser::reparse(text, blocks, edited, *difference, blockRegistry())) {
      if (incremental->blocks != full) {
        return "reparse differs from full parse\n old: \"" + excerpt(text, difference->start).toStdString() +
               "\"\n new: \"" + excerpt(edited, difference->start).toStdString() +
               "\"\n full: " + test::describe(edited, full) +
               "\n incremental: " + test::describe(edited, incremental->blocks);
      }
      ++outcome.reparsed;
    } else {
      ++outcome.gaveUp;
    }
    text = edited;
    blocks = full;
  }
  return {};
}

TEST(BlockReparseDifferential, SyntheticDocuments) {
  std::mt19937 rng(20261213);
  Outcome outcome;
  for (int document = 0; document < 300; ++document) {
    const auto fault = editSession(randomDocument(rng), 60, rng, outcome);
    ASSERT_EQ(fault, "") << "document " << document;
  }
  // Most edits stay incremental; a run that always gave up would prove nothing.
  EXPECT_GT(outcome.reparsed, outcome.gaveUp / 4) << outcome.reparsed << " reparsed, " << outcome.gaveUp << " gave up";
}

TEST(BlockReparseDifferential, CorpusDocuments) {
  const auto documents = test::corpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus";

  std::mt19937 rng(401);
  Outcome outcome;
  for (const auto& [name, text] : documents) {
    const auto fault = editSession(text, 40, rng, outcome);
    ASSERT_EQ(fault, "") << name.toStdString();
  }
  EXPECT_GT(outcome.reparsed, 0);
}

}  // namespace
}  // namespace nv
