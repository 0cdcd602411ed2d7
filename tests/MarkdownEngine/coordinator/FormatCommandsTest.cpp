// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QInputMethodEvent>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/commands/MarkdownFormatState.h"
#include "Platform/text/AttrKey.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using FormatCommandsTest = nv::test::FormatCoordinatorTest;

}  // namespace

TEST_F(FormatCommandsTest, ApplyEditsMapsTextAndSelection) {
  // The ranges of all edits refer to the text before any of them is applied, so an edit need not
  // allow for the shift caused by another.
  struct Case {
    const char* name;
    Range selection;
    std::vector<MarkdownEdit> edits;
    QString text;
    Range newSelection;
  };
  // The selection is mapped through the edits. In "selection carried", two characters inserted at
  // 0 move it from 3 to 5, and the deletion behind it has no effect. In "selection end inside a
  // replacement", the selection runs from 1 to 4 while 2 to 6 becomes "Z", so its end moves behind
  // the "Z", to 3, and the length becomes 2. A caret at 4 inside a deletion from 2 to 6 falls back
  // to 2.
  const Case cases[] = {
      {"later edit first", Range(0, 0), {{Range(10, 0), "x"}, {Range(2, 0), "y"}}, "01y23456789xAB", Range(0, 0)},
      {"insertions at one place keep their order",
       Range(0, 0),
       {{Range(3, 0), "a"}, {Range(3, 0), "b"}},
       "012ab3456789AB",
       Range(0, 0)},
      {"selection carried", Range(3, 4), {{Range(0, 0), "- "}, {Range(10, 2), ""}}, "- 0123456789", Range(5, 4)},
      {"caret at an insertion lands after it", Range(5, 0), {{Range(5, 0), "> "}}, "01234> 56789AB", Range(7, 0)},
      {"selection end inside a replacement", Range(1, 3), {{Range(2, 4), "Z"}}, "01Z6789AB", Range(1, 2)},
      {"mapped end before the start", Range(4, 0), {{Range(2, 4), ""}}, "016789AB", Range(2, 0)},
  };
  for (const Case& c : cases) {
    show(QStringLiteral("0123456789AB"), c.selection);
    coordinator.applyEdits(c.edits);
    EXPECT_EQ(view.string(), c.text) << c.name;
    EXPECT_EQ(view.selectedRange(), c.newSelection) << c.name;
    EXPECT_EQ(characterWrites, 1) << c.name;  // one storage replacement
  }
}

TEST_F(FormatCommandsTest, EachReplacementTakesTheAttributesOfItsLocation) {
  const platform::AttrKey mark = platform::AttrKey::named(u"formatTestMark");
  platform::AttributedString text(QStringLiteral("aaaBBB"), {{mark, 1}});
  // The first three characters carry mark 1 and the last three mark 2, so a new character's mark
  // tells which place it was taken from.
  text.addAttributes({{mark, 2}}, Range(3, 3));
  view.textStorage().setAttributedString(text);
  // Setting up the text was itself a write and must not count.
  characterWrites = 0;
  // The marks as the replacement left them, before the restyle that follows it.
  const platform::TextStorage& storage = view.textStorage();
  QList<QVariant> marks;
  QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing, [&] {
    // Passes that change only attributes are skipped. Otherwise the restyle would overwrite the
    // marks recorded for the replacement.
    if (!(storage.editedMask() & platform::TextStorage::EditedCharacters)) return;
    marks.clear();
    for (qsizetype i = 0; i < storage.length(); ++i) marks.append(storage.attributesAt(i).value(mark));
  });
  // The three edits are an insertion at the start, a replacement of the second "B" and an
  // insertion at the very end. In the result "xaaaByBz" the new characters stand at 0, 5 and 7,
  // the places checked below.
  coordinator.applyEdits({{Range(0, 0), "x"}, {Range(4, 1), "y"}, {Range(6, 0), "z"}});
  EXPECT_EQ(view.string(), QStringLiteral("xaaaByBz"));
  ASSERT_EQ(marks.size(), 8);
  EXPECT_EQ(marks[0], 1);
  EXPECT_EQ(marks[5], 2);  // not the span start's 1
  EXPECT_EQ(marks[7], 2);  // at the end: the last character's
  EXPECT_EQ(characterWrites, 1);

  // An empty text takes the typing attributes.
  view.setString(QString());
  view.setTypingAttributes({{mark, 3}});
  coordinator.applyEdits({{Range(0, 0), "t"}});
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0], 3);
}

TEST_F(FormatCommandsTest, ApplyEditsIsProgrammaticAndRefusable) {
  show(QStringLiteral("text"), Range(1, 0));
  // Notes the flag while the storage is processing the change, since it is set only for that time
  // and cannot be seen after the call.
  std::vector<bool> programmatic;
  QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing, [&] {
    if (view.textStorage().editedMask() & platform::TextStorage::EditedCharacters)
      programmatic.push_back(coordinator.isProgrammaticEdit);
  });
  // Inserting before the caret also moves it from 1 to 2, the position that the refused edit
  // further down must leave alone.
  coordinator.applyEdits({{Range(0, 0), "a"}});
  EXPECT_EQ(programmatic, std::vector<bool>{true});
  EXPECT_FALSE(coordinator.isProgrammaticEdit);

  view.setEditable(false);
  coordinator.isProgrammaticEdit = true;  // an outer programmatic edit keeps its mark
  coordinator.applyEdits({{Range(0, 0), "b"}});
  EXPECT_EQ(view.string(), QStringLiteral("atext"));
  EXPECT_EQ(view.selectedRange(), Range(2, 0));
  EXPECT_TRUE(coordinator.isProgrammaticEdit);

  view.setEditable(true);
  coordinator.applyEdits({});
  // The range starts inside the five characters but ends at 9. The edit is refused, not shortened
  // to fit.
  coordinator.applyEdits({{Range(4, 5), "out of the text"}});
  EXPECT_EQ(view.string(), QStringLiteral("atext"));
}

TEST_F(FormatCommandsTest, InsertTextReplacesTheSelectionAsItsOwnUndoStep) {
  show(QStringLiteral("Hello world"), Range(6, 5));
  // The selected "world" is replaced and the caret lands behind the insertion: 6 + 5 = 11.
  coordinator.applyFormatCommand(MarkdownFormatCommand::insertText("Dear "));
  EXPECT_EQ(view.string(), QStringLiteral("Hello Dear "));
  EXPECT_EQ(view.selectedRange(), Range(11, 0));
  // An empty string causes no write at all, so the count stays at the one from the first command.
  coordinator.applyFormatCommand(MarkdownFormatCommand::insertText(QString()));
  EXPECT_EQ(view.string(), QStringLiteral("Hello Dear "));
  EXPECT_EQ(characterWrites, 1);
}

TEST_F(FormatCommandsTest, RequestsReachOnlyAnEditableViewWithoutComposition) {
  int reports = 0;
  coordinator.onFormatStateChange = [&](const MarkdownFormatState&) { ++reports; };
  show(QStringLiteral("Hello"), Range(5, 0));
  // The request travels as the sender of the action and carries the command with it, which is why
  // the same action with another sender, or none, does nothing.
  MarkdownFormatRequest request(MarkdownFormatCommand::insertText("!"));
  const QString action = MarkdownFormatRequest::actionName.toString();
  EXPECT_TRUE(view.respondsToAction(action));

  // Another sender, a read-only view, an open composition: nothing happens.
  QObject other;
  view.performAction(action, &other);
  view.performAction(action, nullptr);
  view.setEditable(false);
  EXPECT_FALSE(view.validateAction(action));
  view.performAction(action, &request);
  view.setEditable(true);
  // Opens a composition with uncommitted text, as an input method does.
  QInputMethodEvent preedit(QStringLiteral("ka"), {});
  QCoreApplication::sendEvent(&view, &preedit);
  ASSERT_TRUE(view.hasMarkedText());
  // Letting that report run clears the scheduled flag. If it is set later, the request must have
  // set it.
  testwait::turn();  // the composition's own format report
  ASSERT_FALSE(coordinator.isFormatStateReportScheduled);
  // The composition may have written to the storage already, so the comparison starts from here,
  // not from zero.
  const int preeditWrites = characterWrites;
  view.performAction(action, &request);
  EXPECT_FALSE(coordinator.isFormatStateReportScheduled);
  EXPECT_EQ(characterWrites, preeditWrites);
  // An event with neither preedit nor commit text ends the composition without leaving anything
  // behind.
  QInputMethodEvent cancel(QString(), {});
  QCoreApplication::sendEvent(&view, &cancel);
  ASSERT_FALSE(view.hasMarkedText());
  EXPECT_EQ(view.string(), QStringLiteral("Hello"));

  // A view whose delegate is not a coordinator takes no command.
  view.setDelegate(nullptr);
  view.performAction(action, &request);
  EXPECT_EQ(view.string(), QStringLiteral("Hello"));
  // Put back so that the last request, the one meant to succeed, reaches the coordinator again.
  view.setDelegate(&coordinator);

  EXPECT_TRUE(view.validateAction(action));
  view.performAction(action, &request);
  EXPECT_EQ(view.string(), QStringLiteral("Hello!"));
  EXPECT_TRUE(coordinator.isFormatStateReportScheduled);
  testwait::turn();
  // One report over both turns of the event loop: a state that has not changed is not reported
  // again.
  EXPECT_EQ(reports, 1);
}

TEST(MarkdownFormatCommand, EqualByCaseAndPayload) {
  using C = MarkdownFormatCommand;
  EXPECT_EQ(C::heading(2), C::heading(2));
  EXPECT_NE(C::heading(2), C::heading(3));
  // The payload is the same and only the kind differs, so comparing payloads alone would not be
  // enough.
  EXPECT_NE(C::link("a"), C::frontMatter("a"));
  EXPECT_NE(C::image("u", "a"), C::image("u", "b"));
  EXPECT_EQ(C::setHighlightColor(std::nullopt), C::setHighlightColor(std::nullopt));
  // Having no colour is a value of its own: equal to itself, but different from any named colour.
  EXPECT_NE(C::setHighlightColor(MarkdownHighlightColor::red), C::setHighlightColor(std::nullopt));
  // The comparison reaches into the nested table command, down to its alignment.
  EXPECT_NE(C::tableEdit(MarkdownTableCommand::align(MarkdownTableAlignment::left)),
            C::tableEdit(MarkdownTableCommand::align(MarkdownTableAlignment::right)));
  EXPECT_EQ(C::bold(), C::bold());
  EXPECT_NE(C::bold(), C::italic());
}

TEST(MarkdownFormatRequest, SendWithoutAFocusedEditorAnswersFalse) {
  EXPECT_FALSE(MarkdownFormatRequest::send(MarkdownFormatCommand::bold()));
}

}  // namespace nv
