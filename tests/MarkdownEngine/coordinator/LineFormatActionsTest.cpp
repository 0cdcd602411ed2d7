// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <functional>

#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Range;

namespace {

using LineFormatActionsTest = nv::test::FormatCoordinatorTest;

// Captures the level by value, so a table row can hold the call ready and run it long after this
// function has returned.
std::function<void(NativeTextViewCoordinator&)> lineHeading(int level) {
  return [level](NativeTextViewCoordinator& c) { c.applyHeadingLevel(level); };
}
std::function<void(NativeTextViewCoordinator&)> linePrefix(const char* prefix) {
  // Only the pointer is captured, and the characters are read when the action runs, so the
  // argument must outlive the returned function. The string literals in the table do.
  return [prefix](NativeTextViewCoordinator& c) { c.applyLinePrefix(QString::fromLatin1(prefix)); };
}
std::function<void(NativeTextViewCoordinator&)> lineLink(const char* url) {
  return [url](NativeTextViewCoordinator& c) { c.insertLink(QString::fromLatin1(url)); };
}
void lineQuote(NativeTextViewCoordinator& c) { c.toggleQuotePrefix(); }
void lineCodeBlock(NativeTextViewCoordinator& c) { c.insertCodeBlock(); }
void lineRule(NativeTextViewCoordinator& c) { c.insertHorizontalRule(); }
void lineImage(NativeTextViewCoordinator& c) { c.insertImage(QStringLiteral("p.png")); }

// The tests hand the result straight to one handler, so the name selects nothing here; only
// userInfo differs between calls.
platform::Notification lineNotification(const QVariantMap& userInfo) {
  return platform::Notification{QStringLiteral("test.request"), nullptr, userInfo, {}};
}

}  // namespace

TEST_F(LineFormatActionsTest, LineAndBlockActions) {
  // Each row reads: label, text, selection as start and length, action, expected text, expected
  // selection. "## Title" ends with 3 and 5 selected, the text behind the marker; the CR LF row
  // stops before the CR. A quote instead shifts the selection by its two characters, 3 to 5 when
  // added and 3 to 1 when removed, but not below the line's start. A link leaves the caret where
  // something is still to be typed: between empty brackets, between empty parentheses, or behind
  // the link when both are filled.
  expectActions({
      {"heading level 2", "### Title\nnext", Range(5, 0), lineHeading(2), "## Title\nnext", Range(3, 5)},
      {"heading on a paragraph", "Para", Range(0, 0), lineHeading(2), "## Para", Range(3, 4)},
      {"heading keeps CR LF", "# A\r\nB", Range(1, 0), lineHeading(3), "### A\r\nB", Range(4, 1)},
      {"heading level 1000 is 6", "T", Range(0, 0), lineHeading(1000), "###### T", Range(7, 1)},
      {"negative level: nothing", "# T", Range(0, 0), lineHeading(-1), "# T", Range(0, 0)},
      {"level 0: a single space", "## T", Range(0, 0), lineHeading(0), " T", Range(1, 1)},
      {"two lines: one heading", "a\nb\n", Range(0, 3), lineHeading(1), "# a\nb\n", Range(2, 3)},
      {"bullet stays", "- item", Range(3, 0), linePrefix("- "), "- item", Range(2, 4)},
      {"bullet added", "item\nx", Range(1, 0), linePrefix("- "), "- item\nx", Range(2, 4)},
      {"bullet before indentation", "  item", Range(0, 0), linePrefix("- "), "-   item", Range(2, 6)},
      {"numbered keeps CR LF", "a\r\nb", Range(0, 0), linePrefix("1. "), "1. a\r\nb", Range(3, 1)},
      {"quote removed", "> text", Range(3, 0), lineQuote, "text", Range(1, 0)},
      {"quote removed at its start", "> text", Range(1, 0), lineQuote, "text", Range(0, 0)},
      {"quote added", "x\ntext", Range(3, 2), lineQuote, "x\n> text", Range(5, 2)},
      {"empty link", "ab", Range(1, 0), lineLink("u"), "a[](u)b", Range(2, 0)},
      {"link around text", "see text", Range(4, 4), lineLink("u"), "see [text](u)", Range(13, 0)},
      {"link without a destination", "text", Range(0, 4), lineLink(""), "[text]()", Range(7, 0)},
      {"image replaces the selection", "a sel b", Range(2, 3), lineImage, "a ![](p.png) b", Range(12, 0)},
      {"code block inside a line", "abcd", Range(2, 0), lineCodeBlock, "ab\n```\n\n```\ncd", Range(7, 0)},
      {"code block at a line start", "x\n", Range(2, 0), lineCodeBlock, "x\n```\n\n```\n", Range(6, 0)},
      {"rule in a CR LF line", "ab\r\ncd", Range(1, 0), lineRule, "a\r\n---\r\nb\r\ncd", Range(8, 0)},
      {"rule at a line start", "ab\ncd", Range(3, 1), lineRule, "ab\n---\nd", Range(7, 0)},
  });
}

TEST_F(LineFormatActionsTest, ActionsAndRequestsReadTheirArguments) {
  // A menu item's data is the level; no sender reads 0.
  show(QStringLiteral("Title"));
  QAction item;
  item.setData(3);
  coordinator.didMarkdownHeading(&item);
  EXPECT_EQ(view.string(), QStringLiteral("### Title"));
  coordinator.didMarkdownHeading(nullptr);
  // Level 0 removes the three hashes but still writes the separating space, hence the leading
  // blank.
  EXPECT_EQ(view.string(), QStringLiteral(" Title"));

  // "level" counts only as an integer.
  show(QStringLiteral("### Title"));
  // A string, a double and a missing key leave the heading alone. Had one of them been read as 0,
  // as for the null sender above, the text would now be " Title".
  coordinator.handleHeadingNotification(lineNotification({{"level", QStringLiteral("2")}}));
  coordinator.handleHeadingNotification(lineNotification({{"level", 2.0}}));
  coordinator.handleHeadingNotification(lineNotification({}));
  EXPECT_EQ(view.string(), QStringLiteral("### Title"));
  coordinator.handleHeadingNotification(lineNotification({{"level", 2}}));
  EXPECT_EQ(view.string(), QStringLiteral("## Title"));
  // The low 32 bits of this value are all zero, so cutting it to an int before limiting it would
  // give level 0. Six hashes show that the full value is limited.
  coordinator.handleHeadingNotification(lineNotification({{"level", qlonglong(1) << 40}}));
  EXPECT_EQ(view.string(), QStringLiteral("###### Title"));

  // "url" only as a string; a menu item gives none.
  show(QStringLiteral("x"), Range(1, 0));
  coordinator.handleLinkNotification(lineNotification({{"url", QStringLiteral("https://a.example")}}));
  EXPECT_EQ(view.string(), QStringLiteral("x[](https://a.example)"));
  show(QStringLiteral("x"), Range(1, 0));
  // A number is not taken as a URL, yet the image is still inserted, with empty parentheses.
  coordinator.handleImageNotification(lineNotification({{"url", 5}}));
  EXPECT_EQ(view.string(), QStringLiteral("x![]()"));
  show(QStringLiteral("x"), Range(0, 1));
  // The item still carries 3 as its data from above, and it must not turn up as the destination.
  coordinator.didMarkdownLink(&item);
  EXPECT_EQ(view.string(), QStringLiteral("[x]()"));
}

TEST_F(LineFormatActionsTest, EachActionIsOneUndoStepOfItsOwn) {
  show(QStringLiteral("word"), Range(2, 0));
  platform::UndoManager* undo = view.undoManager();
  ASSERT_NE(undo, nullptr);
  std::vector<bool> programmatic;
  // The flag has to be sampled during the edit, because it is false again once the action has
  // returned.
  QObject::connect(&view.textStorage(), &platform::TextStorage::didProcessEditing, [&] {
    // Passes that change only attributes, such as restyling, are left out, so the list gets one
    // entry per character edit.
    if (view.textStorage().editedMask() & platform::TextStorage::EditedCharacters)
      programmatic.push_back(coordinator.isProgrammaticEdit);
  });
  // Each on an event of its own, as from a menu or a host.
  coordinator.didMarkdownBold(nullptr);
  testwait::turn();
  coordinator.handleBlockquoteNotification(lineNotification({}));
  testwait::turn();
  coordinator.didMarkdownHorizontalRule(nullptr);
  testwait::turn();
  // The caret stays between "wo" and "rd" through the first two edits, moving from 2 to 4 and then
  // to 6, which is where the rule splits the line.
  EXPECT_EQ(view.string(), QStringLiteral("> **wo\n---\nrd**"));
  // Three entries for three actions: each changes the characters in a single edit. The check
  // stands before the undo calls, since those edit the text again.
  EXPECT_EQ(programmatic, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(coordinator.isProgrammaticEdit);
  undo->undo();
  EXPECT_EQ(view.string(), QStringLiteral("> **word**"));
  undo->undo();
  EXPECT_EQ(view.string(), QStringLiteral("**word**"));
  undo->undo();
  EXPECT_EQ(view.string(), QStringLiteral("word"));
}

}  // namespace nv
