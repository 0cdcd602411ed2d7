// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of the stored source prepared for the shown text: ordering and
// overlap rules, range checks, and the way around wiki links stored with an
// identifier that the view does not show.
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/MarkdownSourceEdit.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"

namespace nv {
namespace {

using platform::Range;

// Prepares edits given in source offsets for the shown text, in which a stored link loses its
// identifier. The helper builds the shown text and its metadata from the source and joins all
// three in a mapping. prepareSourceChange checks the edits against that mapping and returns them
// in shown offsets, along with the new source and metadata, or throws a
// MarkdownSourceTransactionError. The mapping also converts shown places back to source places,
// and making one fails if the shown text and metadata do not fit the source.
MarkdownSourceMapping sourceEditMapping(const QString& source) {
  const WikiLinkService::State shown = WikiLinkService::makeDisplayState(source);
  return MarkdownSourceMapping::make(source, shown.text, shown.metadata, false);
}

// Turns the thrown error into a value, so that one table can hold refused and accepted edits. An
// empty result means that nothing was thrown, and the prepared change itself is dropped.
std::optional<MarkdownSourceTransactionError> sourceEditError(const QString& source,
                                                              const QList<MarkdownSourceEdit>& edits) {
  try {
    prepareSourceChange(edits, sourceEditMapping(source));
  } catch (MarkdownSourceTransactionError error) {
    return error;
  }
  return std::nullopt;
}

TEST(MarkdownSourceEditTest, EditsThatChangeNothingPrepareNoEdits) {
  const auto mapping = sourceEditMapping(QStringLiteral("ab"));
  EXPECT_TRUE(prepareSourceChange({}, mapping).edits.isEmpty());
  // Replacing "a" by "a" leaves the source as it was, so the edit is dropped rather than passed
  // on.
  EXPECT_TRUE(prepareSourceChange({{Range(0, 1), QStringLiteral("a")}}, mapping).edits.isEmpty());
  // Replacing "a" by "ab" and deleting the old "b" gives "ab" again.
  EXPECT_TRUE(
      prepareSourceChange({{Range(0, 1), QStringLiteral("ab")}, {Range(1, 1), QString()}}, mapping).edits.isEmpty());
}

TEST(MarkdownSourceEditTest, RefusedEditsNameTheirReason) {
  using E = MarkdownSourceTransactionError;
  const QString link = QStringLiteral("See [[Target|id-1]] now");  // the link spans 4..19
  // Overlap is judged by place and not by list order: 3..5 is listed before 1..4 and is still
  // refused. Touching is allowed, as with an insertion at 1 behind a replacement of 0..1. A range
  // may not end between "\r" and "\n", nor start inside the two units of the emoji at 1..3. Inside
  // a link both the target at 8 and the identifier at 13 are refused, but its borders 4 and 19 are
  // open.
  const struct {
    const char* name;
    QString source;
    QList<MarkdownSourceEdit> edits;
    std::optional<E> error;
  } cases[] = {
      {"two insertions at one place",
       QStringLiteral("abc"),
       {{Range(1, 0), "x"}, {Range(1, 0), "y"}},
       E::overlappingEdits},
      {"overlapping ranges", QStringLiteral("abcdef"), {{Range(3, 2), "x"}, {Range(1, 3), "y"}}, E::overlappingEdits},
      {"insertion at the end of a replacement", QStringLiteral("abc"), {{Range(0, 1), "x"}, {Range(1, 0), "y"}}, {}},
      {"past the end", QStringLiteral("abc"), {{Range(2, 2), "x"}}, E::invalidRange},
      {"between CR and LF", QStringLiteral("a\r\nb"), {{Range(0, 2), "x"}}, E::invalidRange},
      {"inside a surrogate pair", QStringLiteral("a\U0001F600b"), {{Range(2, 0), "x"}}, E::invalidRange},
      {"inside a stored link", link, {{Range(8, 2), "x"}}, E::unsupportedMapping},
      {"insertion inside a stored link", link, {{Range(13, 0), "x"}}, E::unsupportedMapping},
      {"just before and after a link", link, {{Range(4, 0), "x"}, {Range(19, 0), "y"}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sourceEditError(c.source, c.edits), c.error) << c.name;
}

TEST(MarkdownSourceEditTest, EditsAfterALinkShiftByItsHiddenIdentifier) {
  const auto mapping = sourceEditMapping(QStringLiteral("See [[Target|id-1]] now"));
  ASSERT_EQ(mapping.display, QStringLiteral("See [[Target]] now"));
  // The edits are given last first and come back in ascending order. The hidden "|id-1" has five
  // characters, so 20 becomes 15. It does not become 16, although "Read" is one longer than "See":
  // the offsets refer to the shown text before the change.
  const PreparedSourceChange change =
      prepareSourceChange({{Range(20, 3), QStringLiteral("later")}, {Range(0, 3), QStringLiteral("Read")}}, mapping);
  const QList<MarkdownSourceEdit> expected{{Range(0, 3), QStringLiteral("Read")},
                                           {Range(15, 3), QStringLiteral("later")}};
  EXPECT_EQ(change.edits, expected);
  EXPECT_EQ(change.source, QStringLiteral("Read [[Target|id-1]] later"));
  ASSERT_EQ(change.metadata.size(), 1);
  // Read through begin(), so the check does not depend on the key under which the link is stored.
  // The identifier must survive although the link itself has moved.
  EXPECT_EQ(change.metadata.begin()->id, QStringLiteral("id-1"));
}

TEST(MarkdownSourceEditTest, ShownLocationsMapAroundTheHiddenIdentifier) {
  // Shown "See [[Target]] now": the closing "]]" starts at 12.
  const auto mapping = sourceEditMapping(QStringLiteral("See [[Target|id-1]] now"));
  // Shown place 12 matches both sides of the hidden part, source 12 and 17, and the flag picks
  // one. Behind it, places shift by five, so 13 becomes 18. Places before it, such as 4, stay the
  // same.
  EXPECT_EQ(mapping.sourceLocation(12, true), 17);   // a selection start: behind "|id-1"
  EXPECT_EQ(mapping.sourceLocation(12, false), 12);  // a caret: before "|"
  EXPECT_EQ(mapping.sourceLocation(13, false), 18);  // inside "]]"
  EXPECT_EQ(mapping.sourceLocation(15, false), 20);  // after the link
  EXPECT_EQ(mapping.sourceLocation(4, true), 4);
}

TEST(MarkdownSourceEditTest, AShownTextThatIsNotTheSourcesIsRefused) {
  const QString source = QStringLiteral("See [[Target|id-1]]");
  EXPECT_THROW(MarkdownSourceMapping::make(source, QStringLiteral("See [[Other]]"), {}, false),
               MarkdownSourceTransactionError);
  // The text fits this time, but the empty metadata lacks "id-1", without which the stored link
  // cannot be matched to the shown one.
  EXPECT_THROW(MarkdownSourceMapping::make(source, QStringLiteral("See [[Target]]"), {}, false),
               MarkdownSourceTransactionError);  // identifiers missing
  // The last argument does not relax the check: the same missing identifier is refused with true
  // as well.
  EXPECT_THROW(MarkdownSourceMapping::make(source, QStringLiteral("See [[Target]]"), {}, true),
               MarkdownSourceTransactionError);
}

}  // namespace
}  // namespace nv
