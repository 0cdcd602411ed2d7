// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/html/paste/HTMLToMarkdownConverter.h"
#include "tests/support/GrowthRatio.h"

namespace conv = nv::HTMLToMarkdownConverter;
namespace paste = nv::htmlpaste;

namespace {

QString repeated(const QString& text, qsizetype times) { return text.repeated(times); }

}  // namespace

// Pasted HTML can nest without limit; conversion must neither recurse that
// deep nor take the tree apart recursively.
TEST(DeepNesting, HundredThousandLevelsConvert) {
  const qsizetype levels = 100000;
  const QString divs = repeated("<div>", levels) + "x" + repeated("</div>", levels);
  EXPECT_EQ(conv::convert(divs), "x");
  EXPECT_EQ(conv::convert(repeated("<div>", levels) + "x"), "x");

  const QString stars = repeated("**", conv::kMaxWrittenDepth);
  EXPECT_EQ(conv::convert(repeated("<b>", levels) + "x" + repeated("</b>", levels)), stars + "x" + stars);

  const QString mixed = repeated("<div><b>", levels / 2) + "x" + repeated("</b></div>", levels / 2);
  const std::optional<QString> mixedResult = conv::convert(mixed);
  ASSERT_TRUE(mixedResult);
  EXPECT_TRUE(mixedResult->contains(u'x'));

  const std::optional<QString> quotes = conv::convert(repeated("<blockquote>", levels) + "q");
  EXPECT_EQ(quotes, repeated("> ", paste::kMaxQuoteDepth) + "q");
  const std::optional<QString> lists = conv::convert(repeated("<ul><li>", levels) + "item");
  ASSERT_TRUE(lists);
  EXPECT_TRUE(lists->endsWith("- item"));

  EXPECT_TRUE(conv::containsColoredHighlight(repeated("<span>", levels) + "<mark data-norvel-highlight=red>x"));
}

TEST(DeepNesting, OrdinaryDepthIsKeptAndDeeperElementsAreUnwrapped) {
  const qsizetype limit = conv::kMaxWrittenDepth;
  EXPECT_EQ(conv::convert(repeated("<span>", limit - 1) + "<b>x</b>"), "**x**");
  EXPECT_EQ(conv::convert(repeated("<span>", limit) + "<b>x</b>"), "x");
  // Void and text nodes below the limit are kept in order.
  EXPECT_EQ(conv::convert(repeated("<span>", limit + 100) + "a<br>b<img src='i.png'>c"), "a  \nb![](i.png)c");
}

// Paragraphs inside quotes stay apart at any depth: past the quote cap the
// quotes flatten, past the depth cap the elements do, never the paragraphs.
TEST(DeepNesting, ParagraphsStayApartAtAnyDepth) {
  const QString paragraphs = "<p>one</p><p>two</p><h2>three</h2>four<hr><p>five</p>";
  // The last two run past the depth cap, where the heading keeps its line
  // but not its level.
  for (const qsizetype levels : {qsizetype(2), qsizetype(paste::kMaxQuoteDepth + 5), qsizetype(400),
                                 conv::kMaxWrittenDepth - 2, conv::kMaxWrittenDepth + 300}) {
    const QString html = "<html><body>" + repeated("<blockquote>", levels) + paragraphs +
                         repeated("</blockquote>", levels) + "</body></html>";
    const std::optional<QString> markdown = conv::convert(html);
    ASSERT_TRUE(markdown) << levels;
    const QString marker = repeated("> ", std::min<qsizetype>(levels, paste::kMaxQuoteDepth));
    QStringList pieces = markdown->split('\n');
    for (QString& piece : pieces) piece = piece.remove('>').trimmed();
    pieces.removeAll(QString());
    const QStringList expected = levels <= 400 ? QStringList{"one", "two", "## three", "four", "----", "five"}
                                               : QStringList{"one", "two", "three", "four", "----", "five"};
    EXPECT_EQ(pieces, expected) << levels;
    EXPECT_TRUE(markdown->startsWith(marker + "one\n" + marker.trimmed() + "\n" + marker + "two")) << levels;
  }
  // Inline runs with no block edge between them stay one line.
  EXPECT_EQ(conv::convert(repeated("<div>", conv::kMaxWrittenDepth + 10) + "a<b>b</b><i>c</i>"), "abc");
}

// Thousands of paragraphs under hundreds of quotes: the Markdown and the time
// grow with the HTML, not with its size times its depth.
TEST(DeepNesting, DeepQuotedParagraphsConvertInLinearTime) {
  const auto html = [](qsizetype paragraphs) {
    return "<html><body>" + repeated("<blockquote>", 511) + repeated("<p>a line of pasted words</p>\n", paragraphs) +
           repeated("</blockquote>", 511) + "</body></html>";
  };
  const QString small = html(200);
  const QString large = html(1600);
  std::optional<QString> largeMarkdown;
  const double ratio =
      nv::test::growthRatio([&] { EXPECT_TRUE(conv::convert(small)); }, [&] { largeMarkdown = conv::convert(large); });
  EXPECT_LT(ratio, 24.0);
  ASSERT_TRUE(largeMarkdown);
  EXPECT_EQ(largeMarkdown->count("a line of pasted words"), 1600);
  EXPECT_LT(largeMarkdown->size(), large.size() * 8);
}

TEST(DeepNesting, TheReaderKeepsEveryLevel) {
  const qsizetype levels = 100000;
  bool foundTag = false;
  const paste::Node root =
      paste::parse(repeated("<i>", levels) + "x" + repeated("</i>", levels) + "<b>y</b>", foundTag);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1]->name, "b");
  qsizetype depth = 0;
  for (const paste::Node* node = root.children[0].get(); !node->children.empty(); node = node->children[0].get()) {
    ++depth;
  }
  EXPECT_EQ(depth, levels);
}

TEST(DeepNesting, ATreeBuiltByHandIsFreedWithoutRecursion) {
  auto root = std::make_unique<paste::Node>();
  paste::Node* tip = root.get();
  for (int i = 0; i < 1000000; ++i) {
    tip->children.push_back(std::make_unique<paste::Node>(QStringLiteral("div"), QHash<QString, QString>(),
                                                          paste::Node::List(), QString()));
    tip = tip->children.back().get();
  }
  root.reset();
  paste::Node other;
  other.children.push_back(std::make_unique<paste::Node>());
  other.children.back()->children.push_back(std::make_unique<paste::Node>());
  other = paste::Node();
  EXPECT_TRUE(other.children.empty());
}

// Quotes and list items left open around many lines: every line carries the
// markers of every level, and each level adds its marker once per line, so
// eight times the depth takes about eight times as long, not sixty-four.
TEST(DeepNesting, EachLevelOfQuotesAndListsIsWrittenOnce) {
  EXPECT_EQ(conv::convert(u"<blockquote><blockquote><p>a<br>b</p><p>c</p></blockquote>d</blockquote>"),
            "> > a  \n> > b\n> >\n> > c\n>\n> d");
  EXPECT_EQ(conv::convert(u"<ul><li>a<blockquote><ul><li>b<p>c<br>d</p></li></ul></blockquote></li></ul>"),
            "- a\n\n  > - b\n  >\n  >   c  \n  >   d");

  const QString lines = repeated("line<br>", 100);
  const struct {
    const char* what;
    QString level;
  } families[] = {{"quotes", "<blockquote>"}, {"quoted list items", "<ul><li><blockquote>"}};
  for (const auto& family : families) {
    const QString shallow = repeated(family.level, 20) + lines;
    const QString deep = repeated(family.level, 160) + lines;
    const double ratio =
        nv::test::growthRatio([&] { EXPECT_TRUE(conv::convert(shallow)); }, [&] { EXPECT_TRUE(conv::convert(deep)); });
    // Linear is 8, quadratic 64; the bound leaves room for a loaded machine.
    EXPECT_LT(ratio, 24.0) << family.what;
  }
}
