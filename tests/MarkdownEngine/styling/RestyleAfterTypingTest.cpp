// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into a shown view, with the parse kept up to date and the edited
// paragraph restyled after each key: one editing batch, nothing outside the
// paragraph touched, the paragraph styled as a full restyle styles it and
// laid out as a fresh layout lays it out.
#include <gtest/gtest.h>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/layout/ParagraphTypesetter.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::AttributeDict;
using platform::Range;

class RestyleAfterTyping : public platform::testing::TextViewTest {
 protected:
  void SetUp() override {
    TextViewTest::SetUp();
    configuration.extensions = test::builtInExtensions();
    registry = ExtensionRegistry(configuration.extensions,
                                 DirectiveRegistry(configuration.directives, configuration.directiveSettings));
    QString text;
    for (int i = 0; i < 200; ++i) text += QStringLiteral("Line %1 has **bold**, `code` and ==mark==.\n\n").arg(i);
    setText(text);
    restyle({Range(0, text.size())});
  }
  void restyle(const std::vector<Range>& ranges) {
    MarkdownTokenizer::update(state, view->string(), std::nullopt, registry);
    const auto parse = state.snapshot();
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
    restyleRanges(*view, nullptr, ranges, font, style, view->selectedRange().location, view->selectedRange(), {}, {},
                  &parse.tokens, nullptr, &parse.blocks, configuration);
  }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  ExtensionRegistry registry;
  DocumentParseState state;
};

TEST_F(RestyleAfterTyping, OnlyTheTypedParagraphChangesInOneBatch) {
  int edits = 0;
  QObject::connect(&view->textStorage(), &platform::TextStorage::didProcessEditing, [&] { ++edits; });
  for (const int line : {3, 120, 199}) {
    const qsizetype start = view->string().indexOf(QStringLiteral("Line %1 ").arg(line));
    view->setSelectedRange(Range(view->string().indexOf(QStringLiteral("**bold**"), start) + 3, 0));
    type(QStringLiteral("x"));
    const QString typed = QStringLiteral("Line %1 has **bxold**").arg(line);
    ASSERT_EQ(view->string().mid(start, typed.size()), typed);
    const Range paragraph = platform::textutil::paragraphRange(view->string(), view->selectedRange());
    const auto before = characterAttributes();
    edits = 0;
    restyle({paragraph});
    EXPECT_EQ(edits, 1);
    const auto incremental = characterAttributes();
    for (qsizetype i = 0; i < qsizetype(before.size()); ++i) {
      if (!paragraph.contains(i)) {
        ASSERT_EQ(incremental[size_t(i)], before[size_t(i)]) << line << " at " << i;
      }
    }
    restyle({Range(0, view->string().size())});
    const auto full = characterAttributes();
    for (qsizetype i = paragraph.location; i < paragraph.end(); ++i)
      ASSERT_EQ(incremental[size_t(i)], full[size_t(i)]) << line << " at " << i;
  }
}

// The typed paragraph is laid out right after the key. A restyle that
// writes back the attributes it already has keeps that layout; either way
// the layout after the restyle is the one a fresh layout gives.
TEST_F(RestyleAfterTyping, TheTypedParagraphsLayoutMatchesAFreshOne) {
  platform::LayoutManager& layout = view->layoutManager();
  struct Case {
    int line;
    QString before;  // the caret goes after this
    bool kept;
  };
  const Case cases[] = {{5, QStringLiteral("Line 5 h"), true},
                        {150, QStringLiteral("Line 150 has **bo"), false},
                        {180, QStringLiteral("Line 180 has **bold**, `co"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    view->setSelectedRange(Range(view->string().indexOf(c.before) + c.before.size(), 0));
    // Styled with the caret on its line first, as moving the caret there does.
    restyle({platform::textutil::paragraphRange(view->string(), view->selectedRange())});
    type(QStringLiteral("x"));
    const Range paragraph = platform::textutil::paragraphRange(view->string(), view->selectedRange());
    const platform::LayoutFragment* typed = layout.fragmentForLocation(paragraph.location);
    ASSERT_NE(typed, nullptr);
    restyle({paragraph});
    if (c.kept) EXPECT_EQ(layout.fragmentForLocation(paragraph.location), typed);
    layout.ensureLayout(Range(paragraph.location, 0));
    const platform::LayoutFragment* restyled = layout.fragmentForLocation(paragraph.location);
    const std::vector<platform::TypesetLine> lines = restyled->typesetParagraph()->lines;
    const QRectF glyphBounds = restyled->typesetParagraph()->glyphBounds;
    const QRectF frame = restyled->layoutFragmentFrame();
    EXPECT_EQ(restyled->typesetParagraph()->text, view->textStorage().substring(paragraph));
    layout.invalidateLayout(Range(paragraph.location, 0));
    layout.ensureLayout(Range(paragraph.location, 0));
    const platform::LayoutFragment* fresh = layout.fragmentForLocation(paragraph.location);
    EXPECT_EQ(fresh->typesetParagraph()->lines, lines);
    EXPECT_EQ(fresh->typesetParagraph()->glyphBounds, glyphBounds);
    EXPECT_EQ(fresh->layoutFragmentFrame(), frame);
  }
}

// A paragraph of one long line is restyled near the key and the caret's
// earlier place only: its inline syntax is parsed in pieces, so those
// stretches, styled alone, leave the paragraph as a full restyle styles it.
TEST_F(RestyleAfterTyping, ALongLineRestyledNearTheKeyMatchesAFullRestyle) {
  QString line;
  for (int i = 0; line.size() < 70'000; ++i)
    line += QStringLiteral("w%1 **bold** `code` [l](u) https://x.org/%1 ==mark== ").arg(i);
  setText(line);
  restyle({Range(0, line.size())});
  qsizetype previous = view->selectedRange().location;
  for (const qsizetype at : {line.indexOf(QStringLiteral("**bold**"), 35'000) + 3, line.size()}) {
    SCOPED_TRACE(at);
    view->setSelectedRange(Range(at, 0));
    type(QStringLiteral("x*"));
    const qsizetype caret = view->selectedRange().location;
    const std::vector<Range> near = NativeTextViewCoordinator::nearAnchors({Range(0, view->string().size())},
                                                                           {at, caret, previous}, view->string());
    ASSERT_FALSE(near.empty());
    for (const Range& range : near) EXPECT_LT(range.length, 60'000);
    restyle(near);
    const platform::AttributedString incremental = view->textStorage().attributedString();
    restyle({Range(0, view->string().size())});
    const platform::AttributedString& full = view->textStorage().attributedString();
    if (!(incremental == full)) {
      qsizetype i = 0;
      while (i < full.length() && incremental.attributesAt(i) == full.attributesAt(i)) ++i;
      ADD_FAILURE() << "the styles differ from " << i;
    }
    previous = caret;
  }
}

}  // namespace
}  // namespace nv
