// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using InlineFormatActionsTest = nv::test::FormatCoordinatorTest;

// Checks how inline formatting changes the text and the selection: toggles that wrap or unwrap,
// coloured highlights, and the search for the word at the caret. Small functions like this one
// give the toggles a common signature, so a table row can name its command next to the text, the
// starting selection and the expected result. The remaining coordinator tests show a text, call
// the coordinator directly and compare the view afterwards. Offsets are UTF-16 units, so an emoji
// counts as two.
void inlineBold(NativeTextViewCoordinator& c) { c.toggleBold(); }
void inlineItalic(NativeTextViewCoordinator& c) { c.toggleItalic(); }
void inlineStrike(NativeTextViewCoordinator& c) { c.toggleStrikethrough(); }
void inlineCode(NativeTextViewCoordinator& c) { c.toggleInlineCode(); }
void inlineHighlight(NativeTextViewCoordinator& c) { c.toggleHighlight(); }

// Expected texts take the coloured closing marker from the extension itself, so the tables don't
// depend on how it is spelled.
QString inlineRedClose() { return HighlightExtension::closingMarker(MarkdownHighlightColor::red); }

}  // namespace

TEST_F(InlineFormatActionsTest, TogglesUnwrapTheSpanOrWrapSelectionWordOrCaret) {
  const QString face = QString::fromUtf8("ab\xF0\x9F\x98\x80 z");  // a word before an emoji
  // Unwrapping with bold, italic, strikethrough or code selects the freed text: "a **word** b"
  // gives (2, 4). Unwrapping a highlight at a caret keeps the caret instead, here moved from 5 to
  // 3 by the two markers removed before it. Wrapping first trims whitespace: in "x  word \ny" the
  // selection (1, 8) shrinks to the word at 3, which ends up at 5. A selection of whitespace alone
  // collapses to its end, so (1, 3) puts an empty pair at 4 with the caret between the markers.
  expectActions({
      {"bold unwraps", "a **word** b", Range(6, 0), inlineBold, "a word b", Range(2, 4)},
      {"bold of bold-italic keeps *", "***word***", Range(5, 0), inlineBold, "*word*", Range(1, 4)},
      {"italic of bold-italic keeps **", "***word***", Range(5, 0), inlineItalic, "**word**", Range(2, 4)},
      {"italic unwraps", "x *it* y", Range(3, 2), inlineItalic, "x it y", Range(2, 2)},
      {"word at the caret", "hello", Range(2, 0), inlineBold, "**hello**", Range(4, 0)},
      {"caret between spaces", "a  b", Range(2, 0), inlineBold, "a **** b", Range(4, 0)},
      {"whitespace stays outside", "x  word \ny", Range(1, 8), inlineBold, "x  **word** \ny", Range(5, 4)},
      {"word ends at a surrogate", face, Range(1, 0), inlineItalic, "*ab*" + face.mid(2), Range(2, 0)},
      {"only whitespace selected", "a   b", Range(1, 3), inlineBold, "a   ****b", Range(6, 0)},
      {"strikethrough wraps", "a x b", Range(2, 1), inlineStrike, "a ~~x~~ b", Range(4, 1)},
      {"strikethrough unwraps", "~~gone~~", Range(3, 0), inlineStrike, "gone", Range(0, 4)},
      {"inline code unwraps", "`code` x", Range(2, 2), inlineCode, "code x", Range(0, 4)},
      {"inline code wraps the word", "run it", Range(1, 0), inlineCode, "`run` it", Range(2, 0)},
      {"highlight pair at the caret", "ab", Range(1, 0), inlineHighlight, "a====b", Range(3, 0)},
      {"highlight unwraps a coloured one", "x ==hi" + inlineRedClose() + " y", Range(5, 0), inlineHighlight, "x hi y",
       Range(3, 0)},
      {"highlight wraps one line", "say hello", Range(4, 5), inlineHighlight, "say ==hello==", Range(6, 5)},
  });
}

TEST_F(InlineFormatActionsTest, WrappedTextKeepsItsAttributesAndAReadOnlyViewRefuses) {
  const platform::AttrKey mark = platform::AttrKey::named(u"inlineFormatTestMark");
  show(QStringLiteral("hello"), Range(0, 5));
  view.textStorage().setAttributedString(platform::AttributedString(QStringLiteral("hello"), {{mark, 7}}));
  // Typing attributes are emptied, so an inserted marker can be told from the original letters by
  // its missing mark.
  view.setTypingAttributes({});
  // The marks as the replacement left them, before the restyle that follows it.
  const platform::TextStorage& storage = view.textStorage();
  QList<QVariant> marks;
  QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing, [&] {
    // Attribute-only edits are skipped, since the restyle would otherwise replace the recorded
    // values. With several character edits, the last one is what remains.
    if (!(storage.editedMask() & platform::TextStorage::EditedCharacters)) return;
    marks.clear();
    for (qsizetype i = 0; i < storage.length(); ++i) marks.append(storage.attributesAt(i).value(mark));
  });
  coordinator.toggleBold();
  ASSERT_EQ(view.string(), QStringLiteral("**hello**"));
  // Five letters and four marker characters: offsets 2 to 6 are the letters, 0, 1, 7 and 8 the
  // markers.
  ASSERT_EQ(marks.size(), 9);
  EXPECT_EQ(marks[0], QVariant());  // the markers take the typing attributes
  EXPECT_EQ(marks[2], 7);
  EXPECT_EQ(marks[6], 7);
  EXPECT_EQ(marks[7], QVariant());

  view.setEditable(false);
  view.setSelectedRange(Range(3, 0));
  // Covers wrapping commands as well as an inserted block; in a read-only view they must leave
  // both the text and the caret alone.
  for (auto action : {&NativeTextViewCoordinator::toggleBold, &NativeTextViewCoordinator::toggleHighlight,
                      &NativeTextViewCoordinator::insertCodeBlock})
    (coordinator.*action)();
  EXPECT_EQ(view.string(), QStringLiteral("**hello**"));
  EXPECT_EQ(view.selectedRange(), Range(3, 0));
}

TEST_F(InlineFormatActionsTest, ColouredHighlightSkipsBlankLines) {
  show(QStringLiteral("one\n   \n three"), Range(0, 14));
  // The two lines with text get a marker pair of their own, and the space before "three" stays
  // outside its pair. The line of three spaces is left as it is.
  coordinator.wrapHighlight(MarkdownHighlightColor::red);
  const QString close = inlineRedClose();
  EXPECT_EQ(view.string(), "==one" + close + "\n   \n ==three" + close);
  // The selection is carried through the four insertions: its ends move
  // past the markers inserted there.
  EXPECT_EQ(view.selectedRange(), Range(2, view.string().size() - 2));
}

TEST_F(InlineFormatActionsTest, HighlightColourChangeKeepsTheCaretThroughUndoAndRedo) {
  const QString plain = QStringLiteral("a ==mark== b");
  const QString red = "a ==mark" + inlineRedClose() + " b";
  show(plain, Range(5, 0));
  platform::UndoManager* undo = view.undoManager();
  ASSERT_NE(undo, nullptr);
  coordinator.applyHighlightColor(MarkdownHighlightColor::red);
  EXPECT_EQ(view.string(), red);
  // Only the closing marker, after the caret, was replaced, so offset 5 still points at the same
  // letter.
  EXPECT_EQ(view.selectedRange(), Range(5, 0));

  // Moving the caret away first shows that undo restores the recorded selection instead of leaving
  // the current one.
  view.setSelectedRange(Range(0, 0));
  undo->undo();
  EXPECT_EQ(view.string(), plain);
  EXPECT_EQ(view.selectedRange(), Range(5, 0));
  undo->redo();
  EXPECT_EQ(view.string(), red);

  // The colour it already has: nothing.
  view.setSelectedRange(Range(6, 0));
  // Counting writes catches a replacement by identical text, which comparing strings would miss.
  const int before = characterWrites;
  coordinator.applyHighlightColor(MarkdownHighlightColor::red);
  EXPECT_EQ(view.string(), red);
  EXPECT_EQ(characterWrites, before);

  // Outside any highlight the selection is wrapped in that colour.
  show(QStringLiteral("pick me"), Range(5, 2));
  coordinator.applyHighlightColor(MarkdownHighlightColor::blue);
  EXPECT_EQ(view.string(), "pick ==me" + HighlightExtension::closingMarker(MarkdownHighlightColor::blue));
  EXPECT_EQ(view.selectedRange(), Range(7, 2));
}

TEST(InlineFormatWordTest, WordAtTheCaret) {
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Case {
    QString text;
    qsizetype caret;
    std::optional<Range> word;
  };
  // An underscore, a digit and an accented letter belong to a word, and a caret touching a word's
  // start or end finds it: in "ab cd" offset 2 gives the first word and 3 the second. Emoji are
  // not part of a word, so between two of them only (2, 2) is found. A caret between a comma and a
  // space finds nothing, nor does one below zero or past the text's length.
  const Case cases[] = {
      {"snake_case x", 3, Range(0, 10)},
      {"ab cd", 2, Range(0, 2)},
      {"ab cd", 3, Range(3, 2)},
      {"é9ü", 0, Range(0, 3)},
      {face + "ab" + face, 3, Range(2, 2)},
      {"a, b", 2, std::nullopt},
      {"ab", -1, std::nullopt},
      {"ab", 3, std::nullopt},
      {"", 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NativeTextViewCoordinator::wordAtCaret(c.text, c.caret), c.word) << c.text.toStdString() << c.caret;
}

}  // namespace nv
