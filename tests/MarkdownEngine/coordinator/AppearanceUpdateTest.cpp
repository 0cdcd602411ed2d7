// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QObject>

#include "MarkdownEngine/services/EditorServices.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/support/FormatCoordinatorFixture.h"

namespace nv {
using platform::Notification;
using platform::Range;

namespace {

// A code highlighter that can be named as a notification's object.
class AppearanceTestHighlighter final : public QObject, public SyntaxHighlighter {
 public:
  QFont codeFont(double) override { return {}; }
  platform::Color backgroundColor() override { return platform::Color::clear(); }
  // Offers no highlighted text, so the tests depend on which ranges are restyled and not on code
  // colours.
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
};

// Installs the highlighter in the coordinator's services before each test, because a highlight
// update counts only when it names that same object.
class AppearanceUpdateTest : public nv::test::FormatCoordinatorTest {
 protected:
  void SetUp() override {
    FormatCoordinatorTest::SetUp();
    MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
    configuration.services.syntaxHighlighter = highlighter;
    coordinator.setConfiguration(configuration);
  }
  // Starts from the current configuration and not from the defaults, which would drop the
  // highlighter installed by SetUp.
  void setRawSourceMode(bool raw) {
    MarkdownEditorConfiguration configuration = coordinator.configuration();
    configuration.rawSourceMode = raw;
    coordinator.setConfiguration(configuration);
  }
  // A null object makes a notification that names no view, a case the coordinator treats
  // differently from one naming its own view.
  static Notification appearance(const QObject* object) {
    return Notification{QStringLiteral("test.appearance"), object, {}, {}};
  }
  // The code is a QVariant so that a test can also send a value that is not a string.
  Notification update(const QObject* object, const QVariant& code) const {
    return Notification{QStringLiteral("test.update"), object, {{QStringLiteral("code"), code}}, {}};
  }

  // One instance serves both as the configured service and as the object named in notifications; a
  // second one would not match.
  std::shared_ptr<AppearanceTestHighlighter> highlighter = std::make_shared<AppearanceTestHighlighter>();
};

}  // namespace

TEST_F(AppearanceUpdateTest, AppearanceChangeRestylesTheWholeTextUnlessAnotherViewChanged) {
  const QString text = QStringLiteral("# Title\n\nSome **bold** text\n");
  show(text);
  // Deferred work is put in place beforehand so that the full restyle can be seen to clear it.
  coordinator.replaceDeferredRanges({Range(9, 5), Range(20, 4)});

  // Naming this view before anything was styled, or another view: nothing.
  NativeTextView other;
  coordinator.handleAppearanceChange(appearance(&view));
  coordinator.handleAppearanceChange(appearance(&other));
  EXPECT_TRUE(coordinator.restyleRequests.empty());
  EXPECT_FALSE(coordinator.styledAppearance.has_value());
  EXPECT_EQ(writes, 0);

  // Without an object: the whole text, deferred ranges emptied.
  coordinator.handleAppearanceChange(appearance(nullptr));
  ASSERT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_EQ(coordinator.restyleRequests.back().dirtyRanges, QList<Range>{Range(0, text.size())});
  EXPECT_TRUE(coordinator.deferredStyle.isEmpty());
  EXPECT_EQ(coordinator.styledAppearance, view.effectiveAppearanceName());
  EXPECT_GT(writes, 0);
  // Restyling may change attributes but never the characters themselves.
  EXPECT_EQ(characterWrites, 0);
  // Unit 3 lies in the word "Title" and unit 12 in "Some". Different fonts there show that styles
  // really reached the text and that a request was not merely recorded.
  const QVariant headingFont = view.textStorage().attributesAt(3).value(platform::AttrKey::font);
  EXPECT_NE(headingFont, view.textStorage().attributesAt(12).value(platform::AttrKey::font));

  // Naming this view while its appearance is the one styled: nothing; after
  // another appearance was styled: the whole text again.
  coordinator.handleAppearanceChange(appearance(&view));
  EXPECT_EQ(coordinator.restyleRequests.size(), 1u);
  // Any name other than the view's own makes the recorded appearance look outdated, so the same
  // notification that was just ignored now restyles.
  coordinator.styledAppearance = QStringLiteral("elsewhere");
  coordinator.handleAppearanceChange(appearance(&view));
  EXPECT_EQ(coordinator.restyleRequests.size(), 2u);
}

// The recorded name starts out different, so the test can see it being updated. Outside raw source
// mode the same mismatch would restyle the whole text.
TEST_F(AppearanceUpdateTest, RawSourceModeRecordsTheAppearanceAndStylesNothing) {
  setRawSourceMode(true);
  show(QStringLiteral("# Title\n"));
  coordinator.styledAppearance = QStringLiteral("elsewhere");
  coordinator.handleAppearanceChange(appearance(&view));
  EXPECT_EQ(coordinator.styledAppearance, view.effectiveAppearanceName());
  EXPECT_TRUE(coordinator.restyleRequests.empty());
  EXPECT_EQ(writes, 0);
}

// The first two blocks both hold "x = 1\n" and match whatever their language; the third holds "x =
// 2\n". Ranges run from the opening fence through the closing one without its newline: 4 + 6 + 3 =
// 13 units from 0, and 6 + 6 + 3 = 15 units from 15.
TEST_F(AppearanceUpdateTest, HighlightUpdateRestylesTheBlocksHoldingTheCode) {
  const QString text = QStringLiteral("```\nx = 1\n```\n\n```py\nx = 1\n```\n\n```\nx = 2\n```\n");
  show(text);
  coordinator.handleHighlightUpdate(update(highlighter.get(), QStringLiteral("x = 1\n")));
  ASSERT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_EQ(coordinator.restyleRequests.back().dirtyRanges, (QList<Range>{Range(0, 13), Range(15, 15)}));

  // Code no block holds, code that is not a string, another object, no object: nothing.
  QObject stranger;
  coordinator.handleHighlightUpdate(update(highlighter.get(), QStringLiteral("x = 3\n")));
  coordinator.handleHighlightUpdate(update(highlighter.get(), 5));
  coordinator.handleHighlightUpdate(update(&stranger, QStringLiteral("x = 1\n")));
  coordinator.handleHighlightUpdate(update(nullptr, QStringLiteral("x = 1\n")));
  EXPECT_EQ(coordinator.restyleRequests.size(), 1u);
}

// An update naming no code concerns all blocks. The second, at 15 with 15 units, is left out
// because its deferred range covers it completely. The third runs from 32 to 45 and only units 36
// to 40 are deferred, so it is restyled in full.
TEST_F(AppearanceUpdateTest, AnUpdateWithoutCodeRestylesEveryCodeBlockNotWhollyDeferred) {
  const QString text = QStringLiteral("```\nx = 1\n```\n\n```py\nx = 1\n```\n\n```\nx = 2\n```\n");
  show(text);
  // The second block is deferred whole, the third only in part.
  coordinator.replaceDeferredRanges({Range(15, 15), Range(36, 4)});
  coordinator.handleHighlightUpdate(Notification{QStringLiteral("test.update"), highlighter.get(), {}, {}});
  ASSERT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_EQ(coordinator.restyleRequests.back().dirtyRanges, (QList<Range>{Range(0, 13), Range(32, 13)}));
}

// A block matches only on the exact text between its fences, including the last newline. The same
// line also stands after the unclosed fence, yet the final update restyles just the first block.
TEST_F(AppearanceUpdateTest, FenceLinesAreOutsideTheComparedCode) {
  show(QStringLiteral("```\nx = 1\n```\n\n```\nx = 1\ny = 2"));
  // The closing fence is not code; a fence never closed makes no code block.
  for (const char* code : {"x = 1\n```", "```\nx = 1\n", "x = 1\ny = 2"})
    coordinator.handleHighlightUpdate(update(highlighter.get(), QString::fromLatin1(code)));
  EXPECT_TRUE(coordinator.restyleRequests.empty());
  coordinator.handleHighlightUpdate(update(highlighter.get(), QStringLiteral("x = 1\n")));
  ASSERT_EQ(coordinator.restyleRequests.size(), 1u);
  EXPECT_EQ(coordinator.restyleRequests.back().dirtyRanges, QList<Range>{Range(0, 13)});
}

}  // namespace nv
