// SPDX-License-Identifier: GPL-3.0-or-later
// The wiki link or image embed at the caret, the image embed that shows its
// source, the anchor refresh of the completion preview, and completions
// applied as one undo step.
#include <gtest/gtest.h>

#include <QUuid>

#include "MarkdownEngine/coordinator/InlineReplacementRequest.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FormatCoordinatorFixture.h"
#include "tests/support/WrapperHost.h"

namespace nv {
using platform::Range;

namespace {

using InlineLookupTest = nv::test::FormatCoordinatorTest;
using Kind = NativeTextViewCoordinator::InlineTokenContext::Kind;

// The kind and span of the context at `caret`, or none.
std::optional<std::pair<Kind, Range>> inlineContextAt(NativeTextViewCoordinator& coordinator, const QString& text,
                                                      qsizetype caret) {
  // The text is parsed here and its own code tokens are handed on, so offsets, tokens and code
  // spans belong to the same string.
  const auto parsed = coordinator.parseDocument(text);
  const auto context = coordinator.inlineTokenContext(caret, *parsed, parsed->codeTokens, text);
  if (!context) return std::nullopt;
  return std::pair(context->kind, NativeTextViewCoordinator::tokenSpan(context->token));
}

}  // namespace

// The link starts at 3 and its name at 5. Carets 5 to 7 count, from just after the opening
// brackets to just before the closing ones; 4 and 8 fall between two brackets of a pair and do
// not. The span reported is the whole link, brackets included.
TEST_F(InlineLookupTest, AWikiLinkHoldsTheCaretOnlyBetweenItsBrackets) {
  const QString text = QStringLiteral("ab [[Pl]] cd");  // L = 3
  show(text);
  const std::optional<std::pair<Kind, Range>> inside = std::pair(Kind::wikiLink, Range(3, 6));
  EXPECT_EQ(inlineContextAt(coordinator, text, 4), std::nullopt);
  EXPECT_EQ(inlineContextAt(coordinator, text, 5), inside);
  EXPECT_EQ(inlineContextAt(coordinator, text, 6), inside);
  EXPECT_EQ(inlineContextAt(coordinator, text, 7), inside);
  EXPECT_EQ(inlineContextAt(coordinator, text, 8), std::nullopt);

  // Offset 4 is within the name of the link in code. Offsets 15 and 30 both lie two characters
  // into an embed, one at 13 and one at 28, so the code span alone explains why the second gives
  // nothing.
  const QString code = QStringLiteral("`[[Pl]]` and ![[a.png]] in `![[b.png]]`");
  show(code);
  EXPECT_EQ(inlineContextAt(coordinator, code, 4), std::nullopt);
  EXPECT_EQ(inlineContextAt(coordinator, code, 30), std::nullopt);
  EXPECT_EQ(inlineContextAt(coordinator, code, 15), std::pair(Kind::imageEmbed, Range(13, 10)));
}

TEST_F(InlineLookupTest, AnImageEmbedAloneOnItsLineHoldsTheWholeLine) {
  struct Case {
    const char* text;
    qsizetype caret;
    std::optional<qsizetype> embedAt;
  };
  // In "x\n![[a.png]]\ny" the embed covers 2 to 11 and the line break is at 12. Alone on its line,
  // the embed also answers for the spaces around it and for the position before the break, so 12
  // counts and 13, on the next line, does not. With other text on the line, only offsets from its
  // first character to its last count: 4 to 13 in "see ![[a.png]] here", but not 14.
  const Case cases[] = {
      {"x\n![[a.png]]\ny", 2, 2},             // its first character
      {"x\n![[a.png]]\ny", 11, 2},            // its last
      {"x\n![[a.png]]\ny", 12, 2},            // just after it, before the line break
      {"x\n  ![[a.png]] \ny", 2, 4},          // whitespace around it on the line
      {"x\n![[a.png]]\ny", 1, std::nullopt},  // the line above
      {"x\n![[a.png]]\ny", 13, std::nullopt},
      {"![[a.png]]", 10, 0},               // the end of a text without a final break
      {"![[a.png]]\n", 11, std::nullopt},  // after the final break
      {"see ![[a.png]] here", 4, 4},       // with other text: only on its characters
      {"see ![[a.png]] here", 13, 4},
      {"see ![[a.png]] here", 14, std::nullopt},
      {"see ![[a.png]] here", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    show(text);
    const auto parsed = coordinator.parseDocument(text);
    const auto found = NativeTextViewCoordinator::imageEmbedToken(c.caret, *parsed, text);
    // Stops on a mismatch, because both optionals are dereferenced below.
    ASSERT_EQ(found.has_value(), c.embedAt.has_value()) << c.text << " at " << c.caret;
    if (!found) continue;
    EXPECT_EQ(found->first.range.location, *c.embedAt) << c.text;
    // The second half of the result is an index into the parsed tokens and must lead to the same
    // token as the first half.
    EXPECT_EQ(parsed->tokens.at(found->second).kind.tag(), MarkdownTokenKind::Tag::imageEmbed);
    EXPECT_EQ(parsed->tokens.at(found->second).range, found->first.range);
  }
}

TEST_F(InlineLookupTest, OnlyTheImageEmbedAtTheCaretShowsItsSource) {
  const QString text = QStringLiteral("![[a.png]]\n\n**b** and ![[c.png]]\n");
  show(text);
  const auto parsed = coordinator.parseDocument(text);
  // The count is asserted before the two indices are read.
  ASSERT_EQ(parsed->indices.imageEmbed.size(), 2u);
  const qsizetype first = parsed->indices.imageEmbed[0];
  const qsizetype second = parsed->indices.imageEmbed[1];
  // The set starts with the wrong embed and with 99, which is no embed's index. The update must
  // swap the embed and leave the foreign entry in place.
  coordinator.activeTokenIndices = {second, 99};
  coordinator.updateActiveImageEmbed(*parsed, text, 10);  // after the first, alone on its line
  EXPECT_EQ(coordinator.activeTokenIndices, (QSet<qsizetype>{first, 99}));
  coordinator.updateActiveImageEmbed(*parsed, text, 14);  // in the bold text
  EXPECT_EQ(coordinator.activeTokenIndices, QSet<qsizetype>{99});
}

namespace {

// Runs the coordinator inside a shown window with a host that owns the text, for behaviour that
// depends on layout, the event loop or the text handed back to the host. Call make before anything
// else, since coordinator() dereferences the host it creates.
class InlineHostTest : public ::testing::Test {
 protected:
  void make(const QString& text) {
    host = std::make_unique<test::WrapperHost>(text);
    host->make();
    ASSERT_TRUE(host->show());
    NativeTextViewCoordinator& coordinator = *host->coordinator;
    // Styles the whole text up front, so a test starts from a fully styled document.
    coordinator.restyleDocument({Range(0, text.size())}, std::nullopt);
  }
  NativeTextViewCoordinator& coordinator() { return *host->coordinator; }
  std::unique_ptr<test::WrapperHost> host;
};

}  // namespace

TEST_F(InlineHostTest, OneAnchorReportPerTurnAndNoneForAnotherDocument) {
  make(QStringLiteral("See [[Plan]] soon"));
  std::vector<QRectF> reports;
  // Records the rectangles reported as the preview's anchor. The local list is captured by
  // reference and the callback runs later, during an event loop turn.
  coordinator().onCaretRectChange = [&](QRectF rect) { reports.push_back(rect); };
  host->view().setSelectedRange(Range(7, 0));
  testwait::turn();
  // Drops what the move of the selection reported, so that only the scheduled refreshes are
  // counted.
  reports.clear();
  host->wikiLinkActive = true;

  // Two requests before the loop turns must merge into one report. The second turn gives a stray
  // extra report the time to appear, and the empty ticket shows that nothing is left waiting.
  coordinator().scheduleInlinePreviewRefresh();
  coordinator().scheduleInlinePreviewRefresh();
  testwait::turn();
  testwait::turn();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(coordinator().pendingInlinePreviewRefreshTicket);
  // The link's span, not the caret: wider than a caret.
  EXPECT_GT(reports[0].width(), 20);

  coordinator().scheduleInlinePreviewRefresh();
  // The document changes between the request and the turn that would serve it, so the pending
  // refresh must be dropped: its rectangle would belong to the former text.
  coordinator().setDocumentId(QStringLiteral("doc-2"));
  testwait::turn();
  EXPECT_EQ(reports.size(), 1u);

  // Edits a copy and sets it back. In raw source mode a refresh must report nothing, so the count
  // stays at one.
  MarkdownEditorConfiguration raw = coordinator().configuration();
  raw.rawSourceMode = true;
  coordinator().setConfiguration(raw);
  coordinator().scheduleInlinePreviewRefresh();
  testwait::turn();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(InlineHostTest, ACompletionIsOneUndoStepWithTheLinkIdentifierOnItsName) {
  make(QStringLiteral("See [[Pl]] now"));
  NativeTextView& view = host->view();
  view.setSelectedRange(Range(8, 0));
  // The request carries the stored form of the link, with the identifier after the bar, and the
  // range of "[[Pl]]" it replaces, 4 to 9.
  const InlineReplacementRequest request{QUuid::createUuid(), QStringLiteral("doc-1"),
                                         WikiLinkSelection{Range(4, 6), std::nullopt, QStringLiteral("[[Pl]]")},
                                         QStringLiteral("[[Plan|A1B2]]"), false};
  coordinator().applyInlineReplacement(request, view);
  EXPECT_EQ(view.string(), QStringLiteral("See [[Plan]] now"));
  // The view shows "[[Plan]]", eight characters from 4, so the caret lands at 12, just after the
  // link.
  EXPECT_EQ(view.selectedRange(), Range(12, 0));
  EXPECT_TRUE(view.suppressAutoRevealOnce);
  EXPECT_EQ(coordinator().lastAppliedInlineReplacementID, request.id);
  Range tagged;
  // The identifier is held as an attribute on the name alone, offsets 6 to 9; the closing bracket
  // at 10 carries none.
  EXPECT_EQ(view.textStorage().attribute(attr::wikiLinkID(), 6, &tagged).toString(), QStringLiteral("A1B2"));
  EXPECT_EQ(tagged, Range(6, 4));
  EXPECT_FALSE(view.textStorage().attribute(attr::wikiLinkID(), 10).isValid());
  ASSERT_TRUE(view.undoManager());
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Insert Link"));
  // The host's text is read after a turn and holds the full form with the identifier, which the
  // view does not show as characters.
  testwait::turn();
  EXPECT_TRUE(host->hostText.contains(QStringLiteral("[[Plan|A1B2]]")));
  // A single undo brings back the original link, although the completion changed both text and
  // attributes.
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("See [[Pl]] now"));
}

TEST_F(InlineHostTest, AnEmbedCompletionTagsTheNameAfterItsBang) {
  make(QStringLiteral("x ![[ca]]"));
  NativeTextView& view = host->view();
  const InlineReplacementRequest request{QUuid::createUuid(), QStringLiteral("doc-1"),
                                         WikiLinkSelection{Range(2, 7), std::nullopt, QStringLiteral("![[ca]]")},
                                         QStringLiteral("![[cat.png|F9]]"), true};
  coordinator().applyInlineReplacement(request, view);
  EXPECT_EQ(view.string(), QStringLiteral("x ![[cat.png]]"));
  // The bang moves the name one place further than in a plain link: the embed starts at 2, so its
  // seven-character name starts at 5, and the caret ends at 14 after the closing brackets.
  Range tagged;
  EXPECT_EQ(view.textStorage().attribute(attr::wikiLinkID(), 5, &tagged).toString(), QStringLiteral("F9"));
  EXPECT_EQ(tagged, Range(5, 7));
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Insert Image Embed"));
  EXPECT_EQ(view.selectedRange(), Range(14, 0));
}

TEST_F(InlineHostTest, AStaleRangeChangesNothingButCountsAsApplied) {
  make(QStringLiteral("Short"));
  NativeTextView& view = host->view();
  // The range ends at 9 in a text of five characters, as when the text shrank after the request
  // was made.
  const InlineReplacementRequest request{QUuid::createUuid(), QStringLiteral("doc-1"),
                                         WikiLinkSelection{Range(3, 6), std::nullopt, QString()},
                                         QStringLiteral("[[Plan|A1]]"), false};
  coordinator().applyInlineReplacement(request, view);
  EXPECT_EQ(view.string(), QStringLiteral("Short"));
  EXPECT_EQ(coordinator().lastAppliedInlineReplacementID, request.id);
  // Passes with no undo manager at all as well as with an empty one; either way no step was
  // recorded.
  EXPECT_FALSE(view.undoManager() && view.undoManager()->canUndo());
}

}  // namespace nv
