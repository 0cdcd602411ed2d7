// SPDX-License-Identifier: GPL-3.0-or-later
// Ids, syntaxes, attributes and HTML of the built-in extensions, the
// highlight ids, and the front matter range.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/InlineTestSupport.h"

namespace nv {
using nv::platform::AttrKey;
using nv::platform::Color;
using nv::platform::Range;

// Syntaxes are compared as whole values, so a changed flag fails here as well as a changed marker.
// An extension that lacks an inline or a block syntax returns nullopt for it, not an empty syntax.
TEST(BuiltInExtensions, IdsAndSyntaxes) {
  const StrikethroughExtension strike;
  EXPECT_EQ(strike.id(), "strikethrough");
  EXPECT_EQ(strike.inlineSyntax(), InlineSyntax("~~", "~~", true, true, true, true));
  EXPECT_EQ(strike.block(), std::nullopt);

  // No colour means the plain highlight, which has the bare id and closes with the same "==" that
  // opens it.
  const HighlightExtension plain(std::nullopt);
  EXPECT_EQ(plain.id(), "highlight");
  EXPECT_EQ(plain.inlineSyntax(), InlineSyntax("==", "==", true, true, true, false));
  const HighlightExtension green(MarkdownHighlightColor::green);
  EXPECT_EQ(green.id(), "highlight.green");
  // The opener is the plain one's; the colour is carried by the closer alone, as an HTML comment
  // right after "==".
  EXPECT_EQ(green.inlineSyntax(), InlineSyntax("==", "==<!--norvel:highlight=green-->", true, false, true, false));
  EXPECT_EQ(green.block(), std::nullopt);

  const FootnoteExtension footnote;
  EXPECT_EQ(footnote.id(), "footnote");
  EXPECT_EQ(footnote.inlineSyntax(), InlineSyntax("[^", "]", false, true, false, false));

  const FrontMatterExtension front;
  EXPECT_EQ(front.id(), "frontMatter");
  EXPECT_EQ(front.block(), BlockSyntax("---", true));
  EXPECT_EQ(front.inlineSyntax(), std::nullopt);

  const ContainerExtension container(Color::gray());
  EXPECT_EQ(container.id(), "container");
  EXPECT_EQ(container.block(), BlockSyntax(":::", false));
  EXPECT_EQ(container.inlineSyntax(), std::nullopt);
}

TEST(BuiltInExtensions, HighlightIds) {
  QStringList ids;
  for (const HighlightExtension& h : HighlightExtension::all()) ids << h.id();
  // The plain highlight stands last. Its closer "==" is also the start of each coloured closer, so
  // in a list tried in order it would match first and leave the colour comment behind as text.
  EXPECT_EQ(ids, QStringList({"highlight.red", "highlight.orange", "highlight.yellow", "highlight.green",
                              "highlight.blue", "highlight.indigo", "highlight.purple", "highlight"}));

  EXPECT_EQ(HighlightExtension::colorForID(u"highlight.indigo"), MarkdownHighlightColor::indigo);
  EXPECT_EQ(HighlightExtension::colorForID(u"highlight.purple"), MarkdownHighlightColor::purple);
  // Nothing is guessed from a near miss: the plain id, a capital letter, an empty colour, a
  // missing prefix and an unknown colour all give nullopt.
  for (const char16_t* none : {u"highlight", u"highlight.Indigo", u"highlight.", u"indigo", u"highlight.pink"}) {
    EXPECT_EQ(HighlightExtension::colorForID(none), std::nullopt) << QString::fromUtf16(none).toStdString();
  }
  // The plain id is a highlight id although colorForID finds no colour for it, so nullopt from
  // colorForID does not by itself mean that an id belongs to another extension.
  EXPECT_TRUE(HighlightExtension::isHighlightID(u"highlight.indigo"));
  EXPECT_TRUE(HighlightExtension::isHighlightID(u"highlight"));
  EXPECT_FALSE(HighlightExtension::isHighlightID(u"highlight.Indigo"));
  EXPECT_FALSE(HighlightExtension::isHighlightID(u"strikethrough"));

  EXPECT_EQ(HighlightExtension::closingMarker(MarkdownHighlightColor::green), "==<!--norvel:highlight=green-->");
  EXPECT_EQ(HighlightExtension::closingMarker(std::nullopt), "==");
}

TEST(BuiltInExtensions, ContentAttributes) {
  // Each theme field read below gets its own colour, so an extension that takes the wrong field
  // fails the comparison.
  MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  theme.strikethroughColor = Color::srgb(0.1, 0.2, 0.3);
  theme.highlightColor = Color::srgb(0.4, 0.5, 0.6, 0.5);
  theme.link = Color::srgb(0, 0, 1);
  theme.mutedText = Color::srgb(0.5, 0.5, 0.5);
  const auto color = [](const Color& c) { return QVariant::fromValue(c); };

  EXPECT_EQ(StrikethroughExtension().contentAttributes(theme),
            platform::AttributeDict(
                {{AttrKey::strikethroughStyle, 1}, {AttrKey::strikethroughColor, color(theme.strikethroughColor)}}));
  EXPECT_EQ(HighlightExtension(std::nullopt).contentAttributes(theme),
            platform::AttributeDict({{attr::markdownBlockBackground(), color(theme.highlightColor)}}));
  // A coloured highlight has a fixed background and does not follow theme.highlightColor. The
  // colours are compared as packed 8-bit channels, so tiny floating-point differences in 203 /
  // 255.0 and the like do not matter.
  const Color red = Color::srgb(203 / 255.0, 27 / 255.0, 69 / 255.0, 0.22);
  const auto redAttributes = HighlightExtension(MarkdownHighlightColor::red).contentAttributes(theme);
  ASSERT_EQ(redAttributes.size(), 1);
  const auto redBackground = redAttributes.get<Color>(attr::markdownBlockBackground());
  // The value is dereferenced next, so a missing attribute has to end the test here.
  ASSERT_TRUE(redBackground);
  EXPECT_EQ(redBackground->toQColor().rgba(), red.toQColor().rgba());
  EXPECT_EQ(FootnoteExtension().contentAttributes(theme),
            platform::AttributeDict({{AttrKey::foregroundColor, color(theme.link)}, {attr::superscript(), 1}}));
  EXPECT_EQ(FrontMatterExtension().contentAttributes(theme),
            platform::AttributeDict({{AttrKey::foregroundColor, color(theme.mutedText)}}));
  // Only backgroundColor reaches the content attributes. The red given to the constructor must not
  // show up in them, nor any colour of the theme.
  ContainerExtension container(Color::srgb(1, 0, 0));
  container.backgroundColor = Color::srgb(0, 1, 0);
  EXPECT_EQ(container.contentAttributes(theme),
            platform::AttributeDict({{AttrKey::backgroundColor, color(Color::srgb(0, 1, 0))}}));
}

// The children are HTML already rendered, so each wrapper inserts them untouched; escaping here
// would show the inner tags as text.
TEST(BuiltInExtensions, Html) {
  const QString children = "a <b>b</b>";
  EXPECT_EQ(StrikethroughExtension().html(children), "<del>a <b>b</b></del>");
  EXPECT_EQ(HighlightExtension(std::nullopt).html(children), "<mark>a <b>b</b></mark>");
  // The numbers in the style have to stay in step with the background colour the editor draws: for
  // red, 203, 27, 69 at 0.22 here and in ContentAttributes above.
  EXPECT_EQ(HighlightExtension(MarkdownHighlightColor::green).html("x"),
            "<mark data-norvel-highlight=\"green\" style=\"background-color: rgba(93, 172, 129, 0.22); "
            "color: inherit\">x</mark>");
  EXPECT_EQ(HighlightExtension(MarkdownHighlightColor::red).html(""),
            "<mark data-norvel-highlight=\"red\" style=\"background-color: rgba(203, 27, 69, 0.22); "
            "color: inherit\"></mark>");
  EXPECT_EQ(FootnoteExtension().html("1"), "<sup class=\"footnote-ref\">1</sup>");
  // Front matter is left out of the HTML altogether, its children included.
  EXPECT_EQ(FrontMatterExtension().html(children), "");
  EXPECT_EQ(ContainerExtension(Color::gray()).html(children), "<blockquote>a <b>b</b></blockquote>");
}

TEST(BuiltInExtensions, InlineParsingWithTheBuiltInSet) {
  // Coloured closers are tried before the plain one; footnote labels stay
  // unparsed and are never empty.
  const QString text = "==a==<!--norvel:highlight=green--> ==*b*== ~~c~~ [^*1*] [^]";
  // In the result, "==a==" with the green comment is one span whose content is only "a"; the
  // comment belongs to the closer. The "*b*" in the plain highlight is parsed to italics, while
  // "*1*" in the footnote has no child nodes. "[^]" ends up as text together with the space before
  // it.
  EXPECT_EQ(test::describe(InlineParser::parse(text, test::builtInRegistry()), text).toStdString(),
            R"(ext:highlight.green(a)["a"] " " ext:highlight(*b*)[i["b"]] " " ext:strikethrough(c)["c"] " " )"
            R"(ext:footnote(*1*)[] " [^]")");
}

TEST(BuiltInExtensions, FrontMatterRange) {
  QString fourHundred = "---\n";
  for (int i = 0; i < 398; ++i) fourHundred += "k: v\n";
  const QString closesOnLine400 = fourHundred + "---\nBody";
  const QString closesOnLine401 = fourHundred + "k: v\n---\nBody";
  struct Case {
    QString text;
    std::optional<qsizetype> end;
  };
  // The end lies after the closer's line break: "---\n" is 4 units, "title: x\n" 9 and "---\n" 4,
  // which gives 17. With "\r\n" and trailing blanks the lines take 7, 10 and 7 units, so 24. A
  // closer at the end of the text needs no break, hence 7 for "---\n---". The opener must be the
  // very first line, without indent, and an indented "---" does not close, so the case of 15 runs
  // on to the next one.
  const Case cases[] = {
      {"---\ntitle: x\n---\nBody", 17},
      {"---\ntitle: x\nBody", std::nullopt},
      {"--- \t\r\ntitle: x\r\n---  \r\nBody", 24},
      {QString::fromUtf8("---\u2028x\u2028---\u2029B"), 10},
      {"---\n---\n", 8},
      {"---\n---", 7},
      {"---", std::nullopt},
      {"---\n", std::nullopt},
      {"--", std::nullopt},
      {"", std::nullopt},
      {"----\nx\n---\n", std::nullopt},
      {"--- x\nx\n---\n", std::nullopt},
      {"\n---\nx\n---\n", std::nullopt},
      {" ---\nx\n---\n", std::nullopt},
      {"---\nx\n ---\n---\n", 15},
      {closesOnLine400, closesOnLine400.size() - 4},
      {closesOnLine401, std::nullopt},
  };
  const ExtensionRegistry& registry = test::builtInRegistry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    const auto range = FrontMatterExtension::range(c.text);
    // Front matter starts at 0, so the expected end is also the length of the range.
    EXPECT_EQ(range, c.end ? std::optional(Range(0, *c.end)) : std::nullopt);
    // The block scanner finds the same closed front matter.
    const Blocks blocks = BlockParser::parse(c.text, registry);
    // A block that reaches the end of the text is not counted as closed, since its range alone
    // does not show whether a closer was found. The empty check comes first because the empty text
    // may give no blocks to index.
    const bool scannerCloses =
        !blocks.isEmpty() && blocks[0].kind == BlockKind::ext("frontMatter") && blocks[0].range.end() < c.text.size();
    // Ranges are compared only where text follows the closer. A range that ends with the text,
    // such as 8 in "---\n---\n", enters neither branch.
    if (range && range->end() < c.text.size()) {
      EXPECT_TRUE(scannerCloses);
      EXPECT_EQ(blocks[0].range, *range);
    } else if (!range) {
      // Without a range the scanner may still make a front matter block, but only one that runs to
      // the end of the text.
      EXPECT_FALSE(scannerCloses);
    }
  }
}

}  // namespace nv
