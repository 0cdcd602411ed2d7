// SPDX-License-Identifier: GPL-3.0-or-later
// Completion triggers before the caret, those offered while one is typed,
// and text pasted into quotes.
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/CompletionMatch.h"
#include "MarkdownEngine/commands/ListTypingRules.h"

namespace nv {
namespace {

// Looks up completion triggers around the caret and prepares pasted text for quotes.
// completionMatch needs a whole key of the table to end at the caret, while completionCandidates
// collects the keys that begin with what was typed. Both answer with the range from the ";" to the
// caret, or with nothing. quotePastedText works without a table: it copies the quote prefix of the
// caret's line to the later lines of the paste.
TEST(CompletionMatch, FindsOnlyWholeLowerCaseTriggersWithinTheWalk) {
  // Both long keys are in the table, so only the length of the backward walk tells them apart: 33
  // characters with the ";" are found, 34 are not.
  const QString long33 = u';' + QString(32, u'a');
  const QString long34 = u';' + QString(33, u'a');
  QHash<QString, MarkdownCompletion> table;
  for (const QString& key : {QStringLiteral(";date"), QStringLiteral(";Date"), long33, long34})
    table.insert(key, {QStringLiteral("text"), QStringLiteral("label")});
  struct Case {
    QString text;
    qsizetype caret;
    std::optional<qsizetype> start;
  };
  // The trigger may follow a letter directly: in "a b;date" with the caret at 8 it starts at 3.
  // ";Date" is a key too, yet its capital keeps it from matching. A caret behind the end of the
  // text, 6 in five characters, gives no match instead of reading past it.
  const Case cases[] = {
      {QStringLiteral(";date"), 5, 0},
      {QStringLiteral("x;date"), 6, 1},
      {QStringLiteral("a b;date"), 8, 3},
      {QStringLiteral(";Date"), 5, {}},
      {QStringLiteral(";date"), 1, {}},
      {QStringLiteral(";da te"), 6, {}},
      {QStringLiteral(";date"), 6, {}},
      {QStringLiteral(";dat"), 4, {}},
      {long33, 33, 0},
      {long34, 34, {}},
  };
  for (const Case& c : cases) {
    const std::optional<CompletionMatch> match = completionMatch(c.caret, c.text, table);
    // This must stop the test on a mismatch, because the block below dereferences c.start whenever
    // there is a match.
    ASSERT_EQ(match.has_value(), c.start.has_value()) << c.text.toStdString() << " at " << c.caret;
    if (match) {
      EXPECT_EQ(match->range, platform::Range(*c.start, c.caret - *c.start)) << c.text.toStdString();
    }
  }
  EXPECT_FALSE(completionMatch(5, u";date", {}).has_value());
}

TEST(CompletionMatch, OffersEveryTriggerThatStartsWithWhatWasTyped) {
  QHash<QString, MarkdownCompletion> table;
  for (const QString& key : {QStringLiteral(";task"), QStringLiteral(";date"), QStringLiteral(";day")})
    table.insert(key, {QStringLiteral("text"), QStringLiteral("label")});
  // A QHash has no fixed order, so the expected lists also pin the sorting: ";date" comes before
  // ";day". A complete trigger such as ";task" is still offered, but one character more ends the
  // offer.
  const struct {
    QString text;
    qsizetype caret;
    std::optional<CompletionCandidates> offered;
  } cases[] = {
      {"a ;d", 4, CompletionCandidates{platform::Range(2, 2), {";date", ";day"}}},
      {";da", 3, CompletionCandidates{platform::Range(0, 3), {";date", ";day"}}},
      {";task", 5, CompletionCandidates{platform::Range(0, 5), {";task"}}},
      {";", 1, std::nullopt},  // a ";" alone offers nothing
      {";x", 2, std::nullopt},
      {";tasks", 6, std::nullopt},
      {";t k", 4, std::nullopt},
      {";Ta", 3, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(completionCandidates(c.caret, c.text, table), c.offered);
  }
  EXPECT_FALSE(completionCandidates(2, u";d", {}));
}

TEST(QuotePastedText, QuotesEveryFollowingLineInsideAQuote) {
  // The number is the caret's place in the quoted line, here 8, the end of "> quoted". The first
  // pasted line continues that line and gets no prefix. The prefix keeps its own spacing, as " > >
  // " shows, even with the caret inside it. A caret behind the line's end, 9 in "> q", leaves the
  // paste unchanged.
  EXPECT_EQ(MarkdownListHandler::quotePastedText("a\nb", 8, u"> quoted"), QStringLiteral("a\n> b"));
  EXPECT_EQ(MarkdownListHandler::quotePastedText("a\nb\nc", 2, u" > > q"), QStringLiteral("a\n > > b\n > > c"));
  EXPECT_EQ(MarkdownListHandler::quotePastedText("a\nb", 3, u"text"), QStringLiteral("a\nb"));
  EXPECT_EQ(MarkdownListHandler::quotePastedText("ab", 3, u"> q"), QStringLiteral("ab"));
  EXPECT_EQ(MarkdownListHandler::quotePastedText("a\nb", 9, u"> q"), QStringLiteral("a\nb"));
}

}  // namespace
}  // namespace nv
