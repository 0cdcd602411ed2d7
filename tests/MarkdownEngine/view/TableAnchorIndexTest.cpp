// SPDX-License-Identifier: GPL-3.0-or-later
// The table anchor index follows edits by rescanning only the paragraphs
// they touch; after every edit it must agree with a fresh scan.
#include <gtest/gtest.h>

#include <functional>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/TableAnchorIndex.h"
#include "Platform/text/TextStorage.h"

namespace nv {
namespace {

using platform::Range;

// "intro\n" then a table line with source ID 7 at 6..19, "middle\n", and a
// second table line with ID 8 at 27..40, then "end".
struct AnchorIndexDocument {
  platform::TextStorage storage;
  AnchorIndexDocument() {
    storage.replaceCharacters(Range(0, 0), QStringLiteral("intro\n| a | b | c |\nmiddle\n| d | e | f |\nend"));
    // Each table line is 13 units without its break, so the anchors expected below end before the
    // terminator.
    storage.addAttribute(attr::scrollableBlockSourceID(), 7, Range(6, 13));
    storage.addAttribute(attr::scrollableBlockSourceID(), 8, Range(27, 13));
  }
};

// Builds a separate index just for this call, so its answer owes nothing to earlier edits.
QList<Range> freshAnchors(platform::TextStorage& storage) { return TableAnchorIndex(&storage).currentAnchors(); }

TEST(TableAnchorIndexTest, FirstComputationFindsEveryIntRun) {
  AnchorIndexDocument document;
  // The value is a string under the same key, so the scan has to look at the type and not only at
  // the presence of the attribute.
  document.storage.addAttribute(attr::scrollableBlockSourceID(), QStringLiteral("9"), Range(0, 5));  // not an Int
  TableAnchorIndex index(&document.storage);
  // anchors() only reports what is known and has no value before the first computation;
  // currentAnchors() computes it.
  EXPECT_FALSE(index.anchors().has_value());
  EXPECT_EQ(index.currentAnchors(), (QList<Range>{Range(6, 13), Range(27, 13)}));

  platform::TextStorage empty;
  EXPECT_TRUE(TableAnchorIndex(&empty).currentAnchors().isEmpty());
}

TEST(TableAnchorIndexTest, EditsKeepTheAnchorsInStepWithAFreshScan) {
  struct Case {
    const char* name;
    std::function<void(platform::TextStorage&)> edit;
    QList<Range> expected;
  };
  // The expected ranges are written out by hand, so a mistake shared by the following index and
  // the fresh scan is still caught. Deleting 14 units takes the first table with its break, which
  // moves the second from 27 to 13.
  const std::vector<Case> cases = {
      {"typing before the first table shifts both",
       [](platform::TextStorage& s) { s.replaceCharacters(Range(2, 0), QStringLiteral("xyz")); },
       {Range(9, 13), Range(30, 13)}},
      {"an edit ending where a table starts rescans it",
       [](platform::TextStorage& s) { s.replaceCharacters(Range(3, 3), QStringLiteral("ro\n\n")); },
       {Range(7, 13), Range(28, 13)}},
      {"an edit after the last table leaves both",
       [](platform::TextStorage& s) { s.replaceCharacters(Range(41, 3), QStringLiteral("the end")); },
       {Range(6, 13), Range(27, 13)}},
      {"deleting a table removes its anchor",
       [](platform::TextStorage& s) { s.replaceCharacters(Range(6, 14), QString()); },
       {Range(13, 13)}},
      {"a new source ID for the same table keeps one anchor",
       [](platform::TextStorage& s) { s.addAttribute(attr::scrollableBlockSourceID(), 11, Range(27, 13)); },
       {Range(6, 13), Range(27, 13)}},
      {"a table no longer wide loses its anchor",
       [](platform::TextStorage& s) { s.removeAttribute(attr::scrollableBlockSourceID(), Range(6, 13)); },
       {Range(27, 13)}},
      {"typing inside a table keeps it whole",
       [](platform::TextStorage& s) {
         // Two characters make the table 15 units long. The source ID is set again over the whole
         // of it, so one run results, and the second table moves to 29.
         s.replaceCharacters(Range(8, 0), QStringLiteral("aa"));
         s.addAttribute(attr::scrollableBlockSourceID(), 7, Range(6, 15));
       },
       {Range(6, 15), Range(29, 13)}},
  };
  for (const Case& c : cases) {
    // A new document for each case keeps the offsets of one edit from depending on another.
    AnchorIndexDocument document;
    TableAnchorIndex index(&document.storage);
    // The first computation has to come before the edit, as there would otherwise be no anchors
    // for the edit to update.
    index.currentAnchors();
    c.edit(document.storage);
    // Asks with anchors() and not currentAnchors(), so the edit itself must have brought the list
    // up to date.
    ASSERT_TRUE(index.anchors().has_value()) << c.name;
    EXPECT_EQ(*index.anchors(), c.expected) << c.name;
    EXPECT_EQ(*index.anchors(), freshAnchors(document.storage)) << c.name;
  }
}

TEST(TableAnchorIndexTest, ATableAtTheVeryEndOfTheTextIsFound) {
  platform::TextStorage storage;
  storage.replaceCharacters(Range(0, 0), QStringLiteral("text\n"));
  TableAnchorIndex index(&storage);
  EXPECT_TRUE(index.currentAnchors().isEmpty());
  // Text and attribute are changed within one editing group, as a single edit at offset 5, the end
  // of the text, where no paragraph had any characters yet.
  storage.beginEditing();
  storage.replaceCharacters(Range(5, 0), QStringLiteral("| a |"));
  storage.addAttribute(attr::scrollableBlockSourceID(), 3, Range(5, 5));
  storage.endEditing();
  EXPECT_EQ(*index.anchors(), QList<Range>{Range(5, 5)});
}

TEST(TableAnchorIndexTest, TheViewKeepsOneIndexForItsStorage) {
  NativeTextView view;
  view.setString(QStringLiteral("text\n| a |"));
  TableAnchorIndex& index = view.tableAnchors();
  // Both calls must return the same object, since a new index would have lost the anchors computed
  // before.
  EXPECT_EQ(&index, &view.tableAnchors());
  EXPECT_TRUE(index.currentAnchors().isEmpty());
  // The change goes straight to the view's storage, and the index kept by the view must take it up
  // without being asked to compute again.
  view.textStorage().addAttribute(attr::scrollableBlockSourceID(), 4, Range(5, 5));
  EXPECT_EQ(*index.anchors(), QList<Range>{Range(5, 5)});
}

}  // namespace
}  // namespace nv
