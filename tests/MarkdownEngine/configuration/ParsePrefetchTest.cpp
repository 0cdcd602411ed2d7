// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "MarkdownEngine/configuration/ParsePrefetch.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"

namespace nv {
using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand.
struct ManualClock {
  // Starts at the clock's epoch and moves only when a test adds to it, so the age of an entry is
  // exact and no test has to sleep for expiry.
  std::chrono::steady_clock::time_point t{};
  ManualClock() {
    // The callback captures this object's address, so the clock must stay in place while
    // installed. The destructor takes the callback out again before the object is gone.
    ParsePrefetch::setClock([this] { return t; });
  }
  ~ManualClock() { ParsePrefetch::setClock({}); }
};

// Repeats a small Markdown sample and cuts it to exactly `length` units. Beyond 200 units the
// middle one is replaced by `fill`, so two documents of equal length but different fill differ in
// that one unit: for 150000 it is unit 75000.
QString document(qsizetype length, QChar fill = u'x') {
  QString text;
  const QString line = QStringLiteral("# Heading\n\nSome *text* with [a link](x.md).\n\n");
  while (text.size() < length) text += line;
  text.truncate(length);
  if (length > 200) text[length / 2] = fill;
  return text;
}

// Builds the registry from a configuration's extensions and directives to get the key that take()
// needs beside the text. A different key finds nothing, even for the same text.
QString fingerprintOf(const MarkdownEditorConfiguration& c) {
  return ExtensionRegistry(c.extensions, DirectiveRegistry(c.directives, c.directiveSettings)).fingerprint();
}

}  // namespace

// The threshold is inclusive: a text one unit shorter starts no parse, a text of exactly that
// length does.
TEST(ParsePrefetch, ThresholdAndAdoption) {
  ManualClock clock;
  const auto config = MarkdownEditorConfiguration::defaults();
  const QString fp = fingerprintOf(config);

  const QString small = document(ParsePrefetch::threshold - 1);
  ParsePrefetch::start(small, config);
  EXPECT_EQ(ParsePrefetch::pendingCount(), 0);
  EXPECT_EQ(ParsePrefetch::take(small, fp), nullptr);

  const QString big = document(ParsePrefetch::threshold);
  ParsePrefetch::start(big, config);
  EXPECT_EQ(ParsePrefetch::pendingCount(), 1);
  // Another registry: nothing, and the entry stays.
  EXPECT_EQ(ParsePrefetch::take(big, fp + QStringLiteral("~other")), nullptr);
  EXPECT_EQ(ParsePrefetch::pendingCount(), 1);

  // Taken at once: the wait returns only when the parse is complete.
  const auto state = ParsePrefetch::take(big, fp);
  // An assertion that ends the test, because the pointer is dereferenced on the next line.
  ASSERT_NE(state, nullptr);
  const auto snapshot = state->snapshot();
  EXPECT_TRUE(snapshot.valid);
  EXPECT_EQ(snapshot.chars, big);
  // The prefetched tokens must equal those of a direct run. An empty directive registry will do
  // for the reference, since the default configuration has no directives.
  EXPECT_EQ(snapshot.tokens,
            MarkdownTokenizer::tokens(big, ExtensionRegistry(config.extensions, DirectiveRegistry::empty())));
  EXPECT_EQ(ParsePrefetch::pendingCount(), 0);
}

// start() does not merge equal requests: two calls leave two entries, each take() removes one and
// hands out its own state, and a third take() finds nothing.
TEST(ParsePrefetch, FirstInFirstOutAndExpiry) {
  ManualClock clock;
  const auto config = MarkdownEditorConfiguration::defaults();
  const QString fp = fingerprintOf(config);
  const QString big = document(120000);

  ParsePrefetch::start(big, config);
  ParsePrefetch::start(big, config);
  const auto first = ParsePrefetch::take(big, fp);
  const auto second = ParsePrefetch::take(big, fp);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(ParsePrefetch::take(big, fp), nullptr);

  ParsePrefetch::start(big, config);
  // The entry is still held at 9 seconds and gone at 9 + 1 = 10, so reaching the age of 10 seconds
  // is already enough to expire.
  clock.t += 9s;
  EXPECT_EQ(ParsePrefetch::pendingCount(), 1);
  clock.t += 1s;
  EXPECT_EQ(ParsePrefetch::take(big, fp), nullptr);
  EXPECT_EQ(ParsePrefetch::pendingCount(), 0);
}

// An editor about to show a text starts its parse only when none of that
// text under its registry runs or waits, done or not.
TEST(ParsePrefetch, StartUnlessHeldStartsOnlyWhatIsNotHeld) {
  ManualClock clock;
  const auto config = MarkdownEditorConfiguration::defaults();
  const QString big = document(120000);
  ParsePrefetch::startUnlessHeld(big, config);
  ParsePrefetch::startUnlessHeld(big, config);
  EXPECT_EQ(ParsePrefetch::pendingCount(), 1);
  ASSERT_NE(ParsePrefetch::take(big, fingerprintOf(config)), nullptr);
  // Taking the entry ended the hold, so the same text starts a new parse here instead of being
  // skipped.
  ParsePrefetch::startUnlessHeld(big, config);
  EXPECT_EQ(ParsePrefetch::pendingCount(), 1);
  // Another text is another parse.
  ParsePrefetch::startUnlessHeld(big + QStringLiteral("x"), config);
  EXPECT_EQ(ParsePrefetch::pendingCount(), 2);
  // The manual clock has not moved until now, so both entries are the same age and expire
  // together.
  clock.t += 10s;
  EXPECT_EQ(ParsePrefetch::pendingCount(), 0);
}

// Length and both ends agree, so a lookup comparing only those would hand the parse of one text to
// the other. The assertions first confirm that the two documents really are that alike.
TEST(ParsePrefetch, SameLengthAndEndsButAnotherTextIsNotAdopted) {
  ManualClock clock;
  const auto config = MarkdownEditorConfiguration::defaults();
  const QString fp = fingerprintOf(config);
  const QString a = document(150000, u'a');
  const QString b = document(150000, u'b');
  ASSERT_EQ(a.left(64), b.left(64));
  ASSERT_EQ(a.right(64), b.right(64));
  ASSERT_NE(a, b);

  ParsePrefetch::start(a, config);
  EXPECT_EQ(ParsePrefetch::take(b, fp), nullptr);
  // The failed request for the other text must not have used up this entry.
  EXPECT_NE(ParsePrefetch::take(a, fp), nullptr);
}

TEST(ParsePrefetch, IsParsingAnswersAtOnceWhileTheParseRuns) {
  ManualClock clock;
  const auto config = MarkdownEditorConfiguration::defaults();
  // The follow-up holds the parse on its worker until the test lets it go.
  std::promise<void> gate;
  // A shared future can be copied along with the callback that captures it, which a plain
  // std::future cannot; each copy waits on the same gate.
  std::shared_future<void> opened = gate.get_future().share();
  ParsePrefetch::setFollowUp([opened](const DocumentParseState&) {
    opened.wait();
    return std::shared_ptr<const void>();
  });
  const QString big = document(ParsePrefetch::threshold, u'p');
  ParsePrefetch::start(big, config);
  EXPECT_TRUE(ParsePrefetch::isParsing(big));
  // First a text of the same length with another middle unit, then one a unit below the threshold:
  // neither may be taken for the running parse.
  EXPECT_FALSE(ParsePrefetch::isParsing(document(ParsePrefetch::threshold, u'q')));
  EXPECT_FALSE(ParsePrefetch::isParsing(document(ParsePrefetch::threshold - 1, u'p')));

  // Opened only after the checks above, so their answers do not depend on how fast the worker is.
  gate.set_value();
  // Uses the real clock, since the manual one stands still. The limit of 20 seconds turns a parse
  // that never lands into a failed check instead of an endless loop.
  const auto finished = std::chrono::steady_clock::now() + 20s;
  while (ParsePrefetch::isParsing(big) && std::chrono::steady_clock::now() < finished) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(ParsePrefetch::isParsing(big));
  // Landed, it is still there to be taken.
  EXPECT_NE(ParsePrefetch::take(big, fingerprintOf(config)), nullptr);
  // The follow-up is set for ParsePrefetch as a whole, so leaving it in place would make it run
  // for parses of later tests.
  ParsePrefetch::setFollowUp({});
}

}  // namespace nv
