// SPDX-License-Identifier: GPL-3.0-or-later
// The storage and display forms of wiki links and embeds, the table that
// joins them, and the incremental update after one edit.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <limits>

#include "MarkdownEngine/styling/WikiLinkService.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/text/TextStorage.h"

namespace nv {
namespace {

using platform::Range;
using WikiLinkService::LinkMetadata;
using WikiLinkService::MetadataTable;
using WikiLinkService::RangeKey;

TEST(WikiLinkService, ShowsTheCurrentNameAndWritesItBackWithTheIdentifier) {
  const QString storage = QStringLiteral("See [[Plan|A1]] now");
  QStringList asked;
  const auto display = WikiLinkService::makeDisplayState(storage, [&](const QString& id) -> std::optional<QString> {
    // The resolver is given the identifier, not the stored name, and the list shows that it is
    // asked once for the link.
    asked << id;
    return QStringLiteral("Roadmap 2025");
  });
  EXPECT_EQ(display.text, QStringLiteral("See [[Roadmap 2025]] now"));
  EXPECT_EQ(asked, QStringList{"A1"});
  // The key is the link's range in the display text, and the entry holds its range in the stored
  // text. Here 16 units are shown where 11 are stored, both from 4.
  EXPECT_EQ(display.metadata, (MetadataTable{{RangeKey(4, 16), LinkMetadata{QStringLiteral("A1"), Range(4, 11)}}}));

  const auto back = WikiLinkService::makeStorageState(display.text, display.metadata);
  EXPECT_EQ(back.text, QStringLiteral("See [[Roadmap 2025|A1]] now"));
  // The storage range is worked out anew and not copied from the table passed in: the shown 16
  // units plus "|A1" make 19.
  EXPECT_EQ(back.metadata, (MetadataTable{{RangeKey(4, 16), LinkMetadata{QStringLiteral("A1"), Range(4, 19)}}}));
}

// A text whose links are all shown as stored is shared, not copied; the
// first link shown otherwise starts the copy, and every link keeps its range.
TEST(WikiLinkService, SharesTheStoredTextUntilALinkIsShownOtherwise) {
  const QString plain = QString::fromUtf16(u"[[A]] x ![[b.png]] y [[C]]");  // not a literal: literals are never shared
  const auto same = WikiLinkService::makeDisplayState(plain);
  EXPECT_TRUE(same.text.isSharedWith(plain));
  // The range of an embed includes its exclamation mark: "![[b.png]]" starts at 8 and has 10
  // units.
  EXPECT_EQ(same.metadata, (MetadataTable{{RangeKey(0, 5), LinkMetadata{std::nullopt, Range(0, 5)}},
                                          {RangeKey(8, 10), LinkMetadata{std::nullopt, Range(8, 10)}},
                                          {RangeKey(21, 5), LinkMetadata{std::nullopt, Range(21, 5)}}}));

  const QString stored = QStringLiteral("[[A]] x [[B|K1]] y [[C]]");
  const auto display = WikiLinkService::makeDisplayState(stored);
  EXPECT_EQ(display.text, QStringLiteral("[[A]] x [[B]] y [[C]]"));
  // Hiding "|K1" makes the display text 3 units shorter from there on, so the last link is shown
  // at 16 but stored at 19.
  EXPECT_EQ(display.metadata, (MetadataTable{{RangeKey(0, 5), LinkMetadata{std::nullopt, Range(0, 5)}},
                                             {RangeKey(8, 5), LinkMetadata{QStringLiteral("K1"), Range(8, 8)}},
                                             {RangeKey(16, 5), LinkMetadata{std::nullopt, Range(19, 5)}}}));
}

// Each of these names is empty or holds a character that would end the link, split its line or
// start an identifier. The link is then shown under its stored name, as it is when the resolver
// gives no name.
TEST(WikiLinkService, UnusableNamesKeepTheStoredTarget) {
  for (const QString& name :
       {QString(), QStringLiteral("a]b"), QStringLiteral("a\nb"), QStringLiteral("a\rb"), QStringLiteral("a|b")}) {
    const auto display = WikiLinkService::makeDisplayState(QStringLiteral("[[Plan|A1]]"),
                                                           [&](const QString&) { return std::optional(name); });
    EXPECT_EQ(display.text, QStringLiteral("[[Plan]]")) << name.toStdString();
  }
  const auto none = WikiLinkService::makeDisplayState(QStringLiteral("[[Plan|A1]]"),
                                                      [](const QString&) { return std::optional<QString>(); });
  EXPECT_EQ(none.text, QStringLiteral("[[Plan]]"));
}

TEST(WikiLinkService, EmbedsKeepEverythingAfterTheFirstBarAsTheirId) {
  const QString storage = QStringLiteral("x ![[photo.png|A1|300]] y");
  QStringList asked;
  const auto display = WikiLinkService::makeDisplayState(storage, [&](const QString& id) {
    asked << id;
    return std::optional<QString>();
  });
  EXPECT_EQ(display.text, QStringLiteral("x ![[photo.png]] y"));
  EXPECT_EQ(asked, QStringList{"A1"});
  // The whole rest after the first bar is kept as the identifier, although the resolver was asked
  // for "A1" alone. Storing only the part that was looked up would lose the "300" on the way back.
  EXPECT_EQ(display.metadata.value(RangeKey(2, 14)).id, QStringLiteral("A1|300"));
  EXPECT_EQ(WikiLinkService::makeStorageState(display.text, display.metadata).text, storage);

  // The key is the first non-empty part.
  WikiLinkService::makeDisplayState(QStringLiteral("![[p.png||B2|9]]"), [&](const QString& id) {
    asked << id;
    return std::optional<QString>();
  });
  EXPECT_EQ(asked.last(), QStringLiteral("B2"));
}

// Text that is not read as a link has to pass both conversions untouched, and a link has to get
// back exactly the bar and identifier that were hidden. The list therefore mixes empty names and
// identifiers, surplus or missing brackets, line breaks, adjacent links and a character of two
// units.
TEST(WikiLinkService, StorageToDisplayToStorageIsTheIdentity) {
  for (const char16_t* text : {u"",
                               u"abc",
                               u"[[a",
                               u"plain [x] text",
                               u"[[a]]",
                               u"[[a|id]]",
                               u"[[]]",
                               u"[[|id]]",
                               u"![[p.png]]",
                               u"![[p.png|id|300]]",
                               u"[[[a|b]]",
                               u"!![[a|b]]",
                               u"[[a|b|c]]",
                               u"[[a|]]",
                               u"[[a|b]",
                               u"[[a\nb|c]]",
                               u"[[a|b\r\n]]",
                               u"x ![[a|b]] [[c|d]] y [[e]] [[f|\u00e9\U0001F600]]",
                               u"[[a]][[b|c]]",
                               u"]][[a|b]]]]"}) {
    const QString storage = QString::fromUtf16(text);
    // No resolver is passed, so links are shown under their stored names. With current names the
    // stored text would change and the round trip would not be exact.
    const auto display = WikiLinkService::makeDisplayState(storage);
    EXPECT_EQ(WikiLinkService::makeStorageState(display.text, display.metadata).text, storage) << storage.toStdString();
  }
}

TEST(WikiLinkService, ShortTextsAndBrokenBracketsAreNoLinks) {
  for (const char16_t* text : {u"", u"[[", u"[[]", u"[[a\n]]", u"[[a]b]]"}) {
    const auto storage = WikiLinkService::makeStorageState(QString::fromUtf16(text), {});
    EXPECT_EQ(storage.text, QString::fromUtf16(text));
    // The table must be empty as well: an entry for something that is no link would already be
    // wrong, even with the text unchanged.
    EXPECT_TRUE(storage.metadata.isEmpty()) << QString::fromUtf16(text).toStdString();
  }
  // A link without an identifier has an entry without one.
  const auto display = WikiLinkService::makeDisplayState(QStringLiteral("a [[b]]"));
  EXPECT_EQ(display.metadata, (MetadataTable{{RangeKey(2, 5), LinkMetadata{std::nullopt, Range(2, 5)}}}));
}

TEST(WikiLinkService, TheTextStoragesIdentifierWinsEvenWhenEmpty) {
  const QString display = QStringLiteral("a [[Plan]] b [[]] c");
  // The table gives both links an identifier, so each result below shows whether the table or the
  // attribute in the text storage was used.
  const MetadataTable table{{RangeKey(2, 8), LinkMetadata{QStringLiteral("A1"), Range(2, 11)}},
                            {RangeKey(13, 4), LinkMetadata{QStringLiteral("C3"), Range(16, 7)}}};
  platform::TextStorage storage(platform::AttributedString{display});
  // Covers just the target "Plan" at 4 to 8, not the brackets. The second link has no attribute
  // yet and falls back to the table's "C3".
  storage.addAttribute(attr::wikiLinkID(), QStringLiteral("B2"), Range(4, 4));
  EXPECT_EQ(WikiLinkService::makeStorageState(display, table, &storage).text,
            QStringLiteral("a [[Plan|B2]] b [[|C3]] c"));
  // An attribute that is present but empty means that the link has no identifier. It must not fall
  // back to "A1" from the table, or a removed identifier would come back.
  storage.addAttribute(attr::wikiLinkID(), QString(), Range(4, 4));
  storage.addAttribute(attr::wikiLinkID(), QStringLiteral("D4"), Range(13, 4));  // an empty target: read at its start
  const auto result = WikiLinkService::makeStorageState(display, table, &storage);
  EXPECT_EQ(result.text, QStringLiteral("a [[Plan]] b [[|D4]] c"));
  // The link is now stored without a bar, so its storage range shrinks to the 8 units that are
  // shown.
  EXPECT_EQ(result.metadata.value(RangeKey(2, 8)).storageRange, Range(2, 8));
}

TEST(WikiLinkService, IncrementalUpdatesShiftTheTableOrDecline) {
  const QString storage = QStringLiteral("Some text [[Plan|A1]] and more text here [[B|C]] end");
  const auto display = WikiLinkService::makeDisplayState(storage);
  ASSERT_EQ(display.text, QStringLiteral("Some text [[Plan]] and more text here [[B]] end"));
  // Every call starts again from the unedited display text, so the cases do not build on each
  // other. The edited range is given as it lies in the new text, together with the change in
  // length.
  const auto edit = [&](qsizetype at, qsizetype removed, const QString& inserted) {
    QString text = display.text;
    text.replace(at, removed, inserted);
    return std::pair(text, WikiLinkService::updatedStorageState(text, Range(at, inserted.size()),
                                                                inserted.size() - removed, storage, display.metadata));
  };

  // Typing far from the links: the text is replaced in place and later
  // entries move by one.
  const auto [typed, result] = edit(25, 0, QStringLiteral("X"));
  ASSERT_TRUE(result);
  // Unit 25 of the display text is unit 28 of the stored one, because the link before it hides the
  // 3 units of "|A1".
  const auto expected = WikiLinkService::makeDisplayState(QString(storage).insert(28, u'X'));
  EXPECT_EQ(expected.text, typed);
  // The quick update has to equal a full conversion of the new text, table included. This is what
  // allows it to stand in for one.
  EXPECT_EQ(*result, WikiLinkService::makeStorageState(typed, expected.metadata));
  EXPECT_EQ(result->text, QString(storage).insert(28, u'X'));
  // The first link lies before the edit, so its key and its storage range stay as they were.
  EXPECT_EQ(result->metadata.value(RangeKey(10, 8)).storageRange, Range(10, 11));
  // The second link was shown at 38 and stored at 41. Both places move by the one typed unit,
  // while the length of 7 stays.
  EXPECT_EQ(result->metadata.value(RangeKey(39, 5)).storageRange, Range(42, 7));

  // Inside, or within three units of, a link; too long; length unknown.
  EXPECT_FALSE(edit(13, 0, QStringLiteral("x")).second);
  // The link is shown at 10 to 18. An edit at 20 is two units past its end and declines, while 21
  // is three past it and is taken. Before the link, 8 and 7 fall on the two sides of the same
  // limit.
  EXPECT_FALSE(edit(20, 0, QStringLiteral("x")).second);
  EXPECT_TRUE(edit(21, 0, QStringLiteral("x")).second);
  EXPECT_FALSE(edit(8, 0, QStringLiteral("x")).second);
  EXPECT_TRUE(edit(7, 0, QStringLiteral("x")).second);
  // The limit on the inserted text is 4096 units, and that number itself is still accepted.
  EXPECT_FALSE(edit(25, 0, QString(4097, u'x')).second);
  EXPECT_TRUE(edit(25, 0, QString(4096, u'x')).second);
  // The smallest qint64 stands for a change in length that is not known, which leaves no way to
  // find the old end of the edit.
  EXPECT_FALSE(WikiLinkService::updatedStorageState(display.text, Range(25, 0), std::numeric_limits<qint64>::min(),
                                                    storage, display.metadata));
  EXPECT_FALSE(WikiLinkService::updatedStorageState(display.text, Range::notFound(), 0, storage, display.metadata));
  // An edited range of one unit cannot account for a text that grew by five, so the numbers
  // contradict each other and the update declines.
  EXPECT_FALSE(WikiLinkService::updatedStorageState(display.text, Range(25, 1), 5, storage, display.metadata));
  // Typing "[[" or "]]" anywhere.
  EXPECT_FALSE(edit(25, 0, QStringLiteral("[[")).second);
}

// With no links there is nothing to hide or to write back, so the given text itself is the answer
// and the table stays empty.
TEST(WikiLinkService, WithoutLinksTheDisplayTextIsTheStorageText) {
  const QString text = QStringLiteral("one two three");
  const auto result = WikiLinkService::updatedStorageState(text, Range(4, 3), 3, QStringLiteral("one three"), {});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, text);
  EXPECT_TRUE(result->metadata.isEmpty());
}

TEST(WikiLinkService, LinksStoredAsShownShareTheDisplayText) {
  const QString storage = QStringLiteral("See [[Plan]] and ![[pic.png]] here, then more text");
  const auto display = WikiLinkService::makeDisplayState(storage);
  ASSERT_EQ(display.text, storage);
  QString typed = display.text;
  typed.insert(40, u'X');
  const auto result = WikiLinkService::updatedStorageState(typed, Range(40, 1), 1, storage, display.metadata);
  ASSERT_TRUE(result);
  // Both links end before unit 40, so the keys of the old table still fit the typed text and can
  // be used for the full conversion.
  EXPECT_EQ(*result, WikiLinkService::makeStorageState(typed, display.metadata));
  // constData() is used on both sides because data() on a non-const QString may detach it, and the
  // pointers would then differ even for shared text.
  EXPECT_EQ(result->text.constData(), typed.constData());  // no copy of the text
  // An identifier anywhere: the stored text is its own.
  const QString withID = QStringLiteral("See [[Plan|A1]] and ![[pic.png]] here, then more text");
  const auto shown = WikiLinkService::makeDisplayState(withID);
  QString edited = shown.text;
  edited.insert(40, u'X');
  const auto own = WikiLinkService::updatedStorageState(edited, Range(40, 1), 1, withID, shown.metadata);
  ASSERT_TRUE(own);
  // A single identifier is enough to make the two texts differ. Its 3 hidden units lie before the
  // edit, so display unit 40 is stored unit 43.
  EXPECT_EQ(own->text, QString(withID).insert(43, u'X'));
}

TEST(WikiLinkService, RemovingABracketOrLineBreakThatJoinsALinkDeclines) {
  // "[[abcdefgh" "\n" "ijklmn]]": joining the lines makes one link.
  const QString before = QStringLiteral("x [[abcdefgh\nijklmn]] y");
  QString after = before;
  after.remove(12, 1);
  EXPECT_FALSE(WikiLinkService::updatedStorageState(after, Range(12, 0), -1, before, {}));
  QString bracket = QStringLiteral("x [[abc]defgh]] y");
  // Removing the bracket at 7 leaves "[[abcdefgh]]", a link that the old table knows nothing
  // about. Shifting that table would miss it, so a full conversion is needed.
  const QString joined = QString(bracket).remove(7, 1);
  EXPECT_FALSE(WikiLinkService::updatedStorageState(joined, Range(7, 0), -1, bracket, {}));
  // Joining lines where no link can form still updates in place.
  EXPECT_TRUE(
      WikiLinkService::updatedStorageState(QStringLiteral("ab cd"), Range(2, 0), -1, QStringLiteral("ab\n cd"), {}));
}

TEST(WikiLinkService, SmallHelpers) {
  // Pins the lengths of both patterns, so a change to either has to be made here as well.
  EXPECT_EQ(WikiLinkService::storagePattern().size(), 43);
  EXPECT_EQ(WikiLinkService::displayPattern().size(), 26);
  // The two brackets must be adjacent; a closing pair is not needed.
  EXPECT_TRUE(WikiLinkService::containsWikiLinkOpener(u"a [[b"));
  EXPECT_FALSE(WikiLinkService::containsWikiLinkOpener(u"a [ [b"));

  const auto [fragment, id] = WikiLinkService::displayFragmentAndID(QStringLiteral("[[Plan|A1]]"));
  EXPECT_EQ(fragment, QStringLiteral("[[Plan]]"));
  EXPECT_EQ(id, QStringLiteral("A1"));
  EXPECT_FALSE(WikiLinkService::displayFragmentAndID(QStringLiteral("[[Plan]]")).second.has_value());
  // The caret goes behind the form that is shown, not the one that is stored: 5 plus the 8 units
  // of "[[Plan]]" is 13. The length of the replaced range plays no part.
  EXPECT_EQ(WikiLinkService::caretRangeAfterReplacing(Range(5, 3), QStringLiteral("[[Plan|A1]]")), Range(13, 0));

  const auto hasIdentifier = [](const QString& storage) {
    bool found = false;
    for (auto it = WikiLinkService::storageExpression().globalMatch(storage); it.hasNext();) {
      // The return value only says when to stop looking; the answer itself is left in found, which
      // is passed by reference.
      if (WikiLinkService::matchHasIdentifier(it.next(), found)) break;
    }
    return found;
  };
  EXPECT_TRUE(hasIdentifier(QStringLiteral("[[a]] [[b|c]]")));
  // A bar with nothing behind it does not count as an identifier.
  EXPECT_FALSE(hasIdentifier(QStringLiteral("[[a]] [[b|]]")));
}

}  // namespace
}  // namespace nv
