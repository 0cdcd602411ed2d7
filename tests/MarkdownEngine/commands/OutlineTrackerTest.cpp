// SPDX-License-Identifier: GPL-3.0-or-later
// The outline carried over from parse to parse against one made afresh, under
// edits of a corpus document that add, remove and retitle headings.
#include <gtest/gtest.h>

#include <random>

#include "MarkdownEngine/commands/OutlineTracker.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/Corpus.h"

namespace nv {
namespace {

using platform::Range;

struct OutlineEdit {
  qsizetype at;
  qsizetype removed;
  QString inserted;
};

// Follows `edits` of `text` with a tracker, each checked against a fresh outline.
void expectTrackedOutline(QString text, const std::vector<OutlineEdit>& edits) {
  DocumentParseState state;
  OutlineTracker tracker;
  MarkdownTokens tokens = MarkdownTokenizer::update(state, text, std::nullopt, ExtensionRegistry::empty());
  ASSERT_EQ(tracker.update(tokens, text), makeOutlineEntries(tokens, text));
  for (const OutlineEdit& edit : edits) {
    const qsizetype at = std::min(edit.at, text.size());
    const qsizetype removed = std::min(edit.removed, text.size() - at);
    text.replace(at, removed, edit.inserted);
    const TextEdit change{Range(at, edit.inserted.size()), edit.inserted.size() - removed};
    tokens = MarkdownTokenizer::update(state, text, change, ExtensionRegistry::empty());
    ASSERT_EQ(tracker.update(tokens, text), makeOutlineEntries(tokens, text))
        << "after replacing " << removed << " units at " << at << " by \"" << edit.inserted.toStdString() << "\"";
  }
}

TEST(OutlineTracker, FollowsHeadingsAddedRemovedAndRetitled) {
  const QString text = QStringLiteral("# One\n\npara *a*\n\n## Heat **x**\n\nmore\n\n### Three\n\nend\n");
  expectTrackedOutline(text, {
                                 {15, 0, "b"},                    // a paragraph: headings after it move
                                 {24, 1, "l"},                    // "Heat" to "Heal": same tokens and length
                                 {0, 0, "## New\n\n"},            // a heading before every other
                                 {10, 0, "# "},                   // a paragraph becomes one
                                 {8, 3, ""},                      // a heading's signs removed
                                 {60, 0, "\n\n#### Last *y*\n"},  // one at the end
                             });
}

TEST(OutlineTracker, FollowsRandomEditsOfACorpusDocument) {
  const auto documents = test::corpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus";
  std::mt19937 rng(134);
  const QString pieces[] = {"#", "# ", "\n", "x", "`", "*", "\n\n## Added\n\n", "==", "[", "]"};
  const QString& text = documents.front().second;
  std::vector<OutlineEdit> edits;
  for (int i = 0; i < 300; ++i) {
    const qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
    const qsizetype removed = std::uniform_int_distribution<qsizetype>(0, 3)(rng);
    edits.push_back({at, removed, pieces[std::uniform_int_distribution<int>(0, 9)(rng)]});
  }
  expectTrackedOutline(text, edits);
}

}  // namespace
}  // namespace nv
