// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into a shown view, with the parse kept up to date and the edited
// paragraph restyled after each key: one editing batch, nothing outside the
// paragraph touched, and the paragraph styled as a full restyle styles it.
#include <gtest/gtest.h>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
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

}  // namespace
}  // namespace nv
