// SPDX-License-Identifier: GPL-3.0-or-later
// The interface defaults of a directive and the HTML escape.
#include <gtest/gtest.h>

#include "Platform/text/HTMLEscape.h"
#include "tests/support/SyntaxFakes.h"

namespace nv {
namespace {

using test::directive;

// The wrapper is a span whose data-directive attribute holds the id. The children go in as
// finished HTML, so the tags in "<b>x</b>" come out unescaped.
TEST(MarkdownDirective, DefaultHTML) {
  const auto note = directive("note");
  EXPECT_EQ(note->html(DirectiveArguments::empty(), ""), R"(<span data-directive="note"></span>)");
  EXPECT_EQ(note->html(DirectiveArguments::empty(), "<b>x</b>"), R"(<span data-directive="note"><b>x</b></span>)");
}

// The id lands inside a double-quoted attribute, so an unescaped quote would end the attribute and
// let the rest be read as markup. The single quote stays as it is, since it cannot close a
// double-quoted value.
TEST(MarkdownDirective, DefaultHTMLEscapesTheId) {
  const auto evil = directive("x", DirectiveSyntax::Form::container, std::nullopt, true, R"(a"><script>&'b)");
  EXPECT_EQ(evil->html(DirectiveArguments::empty(), ""),
            R"(<span data-directive="a&quot;&gt;&lt;script&gt;&amp;'b"></span>)");
}

TEST(MarkdownDirective, OtherDefaults) {
  const auto note = directive("note");
  EXPECT_EQ(note->id(), "note");
  const DirectiveContext context(MarkdownEditorTheme::defaults(), QFont(), false, "@");
  EXPECT_EQ(note->presentation(DirectiveArguments::empty(), context).tag(), DirectivePresentation::Tag::literal);
  const DirectiveStyle style = note->style(DirectiveArguments::empty(), context);
  EXPECT_TRUE(style.attributes.isEmpty());
  EXPECT_FALSE(style.font.size || style.font.traits || style.font.familyName || style.font.custom);
}

// Three directives with two distinct ids give two entries, because a repeated id replaces the
// earlier value. DirectiveRegistry does the opposite for a repeated name and marker, where the
// first one is kept.
TEST(MarkdownDirective, DirectivesByIDLaterWins) {
  const auto first = directive("a", DirectiveSyntax::Form::container, std::nullopt, true, "same");
  const auto second = directive("b", DirectiveSyntax::Form::container, std::nullopt, true, "same");
  const auto byID = directivesByID({first, second, directive("c")});
  EXPECT_EQ(byID.size(), 2);
  EXPECT_EQ(byID.value("same"), second);
}

TEST(HTMLEscape, EscapesExactlyFourCharacters) {
  // The "&" of the entities put in for "<", ">" and the quote is not escaped again: "<" gives
  // "&lt;", not "&amp;lt;".
  EXPECT_EQ(htmlEscape(u"a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  EXPECT_EQ(htmlEscape(u""), "");
}

}  // namespace
}  // namespace nv
