// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/html/paste/HTMLToMarkdownConverter.h"

namespace conv = nv::HTMLToMarkdownConverter;
namespace paste = nv::htmlpaste;

namespace {

// Checks the Markdown written for pasted HTML. Most tests hand a table of HTML and expected
// Markdown to expectConversions, which runs convert on each pair. The rest call the helpers for
// escaping, white space and link destinations directly, or ask whether HTML holds a coloured
// highlight. The tables double as the description of the output format, so a change in spacing,
// markers or escaping shows up here as a differing string.
struct ConvertCase {
  const char16_t* html;
  const char16_t* markdown;  // nullptr: convert answers nothing
};

void expectConversions(std::initializer_list<ConvertCase> cases) {
  for (const ConvertCase& c : cases) {
    const std::optional<QString> result = conv::convert(QStringView(c.html));
    // A null pointer becomes nullopt, so a case that expects nothing fails if convert answers an
    // empty string.
    const std::optional<QString> expected =
        c.markdown ? std::optional<QString>(QString::fromUtf16(c.markdown)) : std::nullopt;
    EXPECT_EQ(result, expected) << "html: " << QString::fromUtf16(c.html).toStdString()
                                << "\ngot: " << result.value_or("<nothing>").toStdString();
  }
}

}  // namespace

TEST(MarkdownWriter, WritesBlocksAndInlines) {
  // Bare text between blocks becomes a block of its own, while neighbouring spans join without a
  // gap. Emphasis markers go around the content exactly as it is, inner spaces included, so "<b> y
  // </b>" gives "** y **". Elements without a Markdown form, such as u, sup and h7, keep just
  // their text.
  expectConversions({
      {u"<h2>Title</h2><p>Some <strong>bold</strong> and <em>it</em>.</p>", u"## Title\n\nSome **bold** and *it*."},
      {u"<p>a</p>text<p>b</p>", u"a\n\ntext\n\nb"},
      {u"<span>a</span><span>b</span>", u"ab"},
      {u"<p>Line one<br>Line two</p>", u"Line one  \nLine two"},
      {u"<html><head><title>T</title></head><body><p>x</p></body></html>", u"x"},
      {u"<blockquote><p>a</p><p>b</p></blockquote>", u"> a\n>\n> b"},
      {u"<hr>", u"----"},
      {u"<p><b></b></p>", u"****"},
      {u"<p>x<b> y </b><i>z</i><s>s</s><del>d</del><u>u</u><sup>2</sup></p>", u"x** y ***z*~~s~~~~d~~u2"},
      {u"<p>one\n   two\u00a0\u00a0three</p>", u"one two three"},
      {u"<h1></h1><h6>deep</h6><h7>x</h7>", u"# \n\n###### deep\n\nx"},
      {u"<div><p>a</p><span>b</span></div><section><p>c</p></section>", u"a\n\nb\n\nc"},
      {u"<p>a<style>p{}</style><script>x()</script>b</p>", u"ab"},
      {u"<input type='checkbox'>", nullptr},
  });
}

TEST(MarkdownWriter, AnswersNothingWithoutTagsOrOutput) {
  // Having tags is not enough: script content, white space and a data: image leave nothing to
  // write. The last input counts as a tag for paste::parse, as HTMLReaderTest shows, yet convert
  // still answers nothing.
  expectConversions({
      {u"plain text, no tag", nullptr},
      {u"1 < 2", nullptr},
      {u"<script>alert(1)</script>", nullptr},
      {u"<img src='data:image/png;base64,AAAA'>", nullptr},
      {u"<p>  </p>", nullptr},
      {u"< p>x", nullptr},
  });
}

TEST(MarkdownWriter, WritesListsWithTabIndentsAndTasks) {
  // Nested lists are indented by one tab per level, but further paragraphs of an item by spaces as
  // wide as its marker: two after "- ", four after "10. ". A start that is not a number falls back
  // to 1, and ul ignores it. A checkbox turns even a numbered item into a "- [ ]" task, while a
  // typed "[ ]" does so in a bullet item and is escaped in a numbered one. Inline text of an item
  // is written before its blocks, so "after" precedes the quote.
  expectConversions({
      {u"<ul><li>One</li><li>Two<ul><li>Sub</li></ul></li></ul>", u"- One\n- Two\n\t- Sub"},
      {u"<ol start='3'><li>a</li><li>b</li></ol>", u"3. a\n4. b"},
      {u"<ol start='x'><li>a</li><li>b</li></ol>", u"1. a\n2. b"},
      {u"<ol start='-1'><li>a</li></ol><ul start='5'><li>b</li></ul>", u"-1. a\n\n- b"},
      {u"<ul><li><input type='checkbox' checked disabled> Done</li><li>[ ] Open</li><li>[X] Shut</li></ul>",
       u"- [x] Done\n- [ ] Open\n- [x] Shut"},
      {u"<ul><li>Parent<ul><li><input type='checkbox'> Child</li></ul></li></ul>", u"- [ ] Parent\n\t- [ ] Child"},
      {u"<ol><li><input type=CHECKBOX checked=TRUE>a</li><li><input type=checkbox checked=no>b</li></ol>",
       u"- [x] a\n- [ ] b"},
      {u"<ol><li>[ ] not a task</li></ol>", u"1. \\[ \\] not a task"},
      {u"<li><p>First</p><p>Second</p></li>", u"- First\n\n  Second"},
      {u"<li>a<br>b</li>", u"- a  \n  b"},
      {u"<li>a</li>tail", u"- a\n\ntail"},
      {u"<li>a</li>\n  <li>b</li>", u"- a\n- b"},
      {u"<ol start='10'><li>x<p>more</p><ul><li>y</li></ul></li></ol>", u"10. x\n\n    more\n\t- y"},
      {u"<ul><li><div><p>in div</p></div></li><li><span><p>a</p></span></li></ul>", u"- in div\n- a"},
      {u"<ul><li><blockquote>q</blockquote>after</li></ul>", u"- after\n\n  > q"},
      {u"<ul>text<li>a</li><ol><li>n</li></ol><ul></ul></ul>", u"- a\n\t1. n"},
  });
}

TEST(MarkdownWriter, WritesCodeBlocksAndInlineCode) {
  // A pre loses one line break at its start and one at its end. In the second case "a<b" is
  // followed by two breaks; one is dropped and the other remains as the blank line before the
  // closing fence. Text in inline code is not escaped, so "*c*" stays as it is.
  expectConversions({
      {u"<pre><code class='hl language-js'>let x = 1\n</code></pre>", u"```js\nlet x = 1\n```"},
      {u"<pre>\n<b>a</b>&lt;b\n\n</pre>", u"```\na<b\n\n```"},
      {u"<pre><code>```\nx</code></pre>", u"```\n```\nx\n```"},
      {u"<p><code>a`b *c*</code> and <code>x<br>y</code></p>", u"`a`b *c*` and `x  \ny`"},
  });
}

TEST(MarkdownWriter, WritesTables) {
  // The first row becomes the header whether its cells are th or td. The widest row sets the
  // number of columns and shorter rows are padded: the five cells of the third case give its
  // four-cell header an empty fifth. Rows without cells are left out. Since a Markdown row is a
  // single line, a break inside a cell is written as "<br>" and a "|" is escaped. The last
  // text-align in a style wins, read without regard to case, spaces or "!important".
  expectConversions({
      {u"<table><tr><th>A</th><th style='text-align: center'>B</th></tr><tr><td>1</td><td>x|y</td></tr></table>",
       u"| A | B |\n|---|:---:|\n| 1 | x\\|y |"},
      {u"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", u"| a | b |\n|---|---|\n| c |  |"},
      {u"<table><thead><tr><th align='right'>a</th><th align=left style='color:red; TEXT-ALIGN : Left "
       u"!IMPORTANT'>b</th><th style='text-align:center;text-align:right'>c</th><th style=':center'>d</th></tr>"
       u"</thead><tbody><tr></tr><tr><td>1<br>2</td><td><br></td><td>x\ny</td><td>e</td><td>f</td></tr></tbody>"
       u"</table>",
       u"| a | b | c | d |  |\n|---:|:---|---:|---|---|\n| 1<br>2 |  | x y | e | f |"},
      {u"<table><tr><td>outer<table><tr><td>inner</td></tr></table></td></tr></table>",
       u"| outerinner |\n|---|\n| inner |"},
      {u"<table><caption>no rows</caption></table>", nullptr},
  });
}

TEST(MarkdownWriter, WritesHighlightsLinksAndImages) {
  // A colour comment follows a highlight just for an exact colour name, so "Red" and "pink" give a
  // plain "==hot==". A link without an address leaves its text, and a link title is dropped. Image
  // sources are trimmed, and "//" gets "https:" in front. Emoji images are replaced by their alt
  // text, escaped like other text, whereas the alt text of math images goes between dollar signs
  // unescaped. A math div with two images is not taken as a formula.
  expectConversions({
      {u"<mark data-norvel-highlight='red'>hot</mark>", u"==hot==<!--norvel:highlight=red-->"},
      {u"<mark data-norvel-highlight='pink'>hot</mark>", u"==hot=="},
      {u"<mark data-norvel-highlight='Red'>hot</mark>", u"==hot=="},
      {u"<mark>hot</mark>", u"==hot=="},
      {u"<a href='docs/a b.md'>x</a>", u"[x](<docs/a b.md>)"},
      {u"<a href='page_(1)'>x</a>", u"[x](page_(1))"},
      {u"<a href=''>x</a><a>y</a>", u"xy"},
      {u"<a href='javascript:go()' title='t'>*go*</a>", u"[\\*go\\*](javascript:go())"},
      {u"<img src='cat.png' alt='A cat'>", u"![A cat](cat.png)"},
      {u"<img src=' https://x.org/a_b.png ' alt='a_b [1]'>", u"![a\\_b \\[1\\]](https://x.org/a_b.png)"},
      {u"<img src='//cdn.example/p.png'>", u"![](https://cdn.example/p.png)"},
      {u"<img src='pixel.gif' width='1' height='1'><img src='t.gif' width='0px' height='1PX'>", u"![](t.gif)"},
      {u"<img src='javascript:x'><img src='file:///etc/passwd'><img alt='no source'>", nullptr},
      {u"<img src='HTTPS://x.org/a.png'>", u"![](HTTPS://x.org/a.png)"},
      {u"<img class='emoji' alt=':)' src='e.png'>", u":)"},
      {u"<img class='wp-smiley' alt='*' src='data:x'><img alt='_' src='/images/emoji/x.png'>", u"\\*\\_"},
      {u"<img class='math-inline' alt='x^2'>", u"$x^2$"},
      {u"<div class='x math'>\n<img alt='E=mc^2'>\n</div>", u"$$\nE=mc^2\n$$"},
      {u"<div class='math'><img alt='a'><img alt='b'></div>", nullptr},
  });
}

TEST(MarkdownWriter, EscapesOnlyWhatWouldReadAsMarkdown) {
  expectConversions({
      {u"<p>1. Not a list</p>", u"1\\. Not a list"},
      {u"<p>- dash</p>", u"\\- dash"},
      {u"<p># tag</p>", u"\\# tag"},
      {u"<p>####### x</p>", u"####### x"},
      {u"<p>snake_case [x]</p>", u"snake\\_case \\[x\\]"},
      {u"<p>*star*</p>", u"\\*star\\*"},
      {u"<p>a &lt; b | c ! ~ = $ \\ &gt; d</p>", u"a < b | c ! ~ = $ \\ > d"},
  });
  struct Case {
    const char16_t* text;
    const char16_t* escaped;
  };
  // Block markers matter just at the start of the text and where Markdown would read them: one to
  // six "#" need a space after them, "-" and "+" likewise, and a number needs "." or ")" followed
  // by a space or the end. For numbers the backslash goes before the punctuation, as "1\. x",
  // because a digit cannot be escaped. "*", "_", "[", "]" and the backtick are escaped wherever
  // they stand, and "* x" still gets one backslash, not two.
  const Case cases[] = {
      {u"# x", u"\\# x"},
      {u"###### x", u"\\###### x"},
      {u"####### x", u"####### x"},
      {u"#x", u"#x"},
      {u"#", u"#"},
      {u"##", u"##"},
      {u"> x", u"\\> x"},
      {u">", u"\\>"},
      {u"- x", u"\\- x"},
      {u"+ x", u"\\+ x"},
      {u"* x", u"\\* x"},
      {u"-x", u"-x"},
      {u"-", u"-"},
      {u"*x", u"\\*x"},
      {u"1. x", u"1\\. x"},
      {u"12)", u"12\\)"},
      {u"1.5", u"1.5"},
      {u"2024", u"2024"},
      {u"1.x", u"1.x"},
      {u"a`b", u"a\\`b"},
      {u"x # y > z - w", u"x # y > z - w"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paste::escapeText(QStringView(c.text)), QString::fromUtf16(c.escaped))
        << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(MarkdownWriter, CollapsesWhitespaceAndWrapsUnsafeDestinations) {
  // Runs at either end shrink to one space instead of vanishing, so that words in neighbouring
  // inline elements stay apart. No-break and em spaces count as white space here.
  EXPECT_EQ(paste::collapseWhitespace(u"\n\t  a \r\n b\u00a0\u2003c  "), " a b c ");
  EXPECT_EQ(paste::collapseWhitespace(u"   "), " ");
  EXPECT_EQ(paste::collapseWhitespace(u""), "");
  EXPECT_EQ(paste::linkDestination(u"a(b)c"), "a(b)c");
  // Equal numbers of parentheses are not enough: here ")" comes before its "(", so the destination
  // has to be wrapped.
  EXPECT_EQ(paste::linkDestination(u"a)(b"), "<a)(b>");
  EXPECT_EQ(paste::linkDestination(u"(a"), "<(a>");
  // Inside the angle brackets a tab may stay, but "<" and ">" would end or break the destination
  // and are percent-encoded.
  EXPECT_EQ(paste::linkDestination(u"a<b>\tc"), "<a%3Cb%3E\tc>");
}

TEST(MarkdownWriter, RecognisesOnlyTheSevenExactHighlightColours) {
  // Tag and attribute names match in either case, but the colour value must match exactly, and it
  // has to sit on a mark element.
  EXPECT_TRUE(conv::containsColoredHighlight(u"<p><b><mark data-norvel-highlight='purple'>x</mark></b></p>"));
  EXPECT_TRUE(conv::containsColoredHighlight(u"<MARK DATA-NORVEL-HIGHLIGHT=\"green\">x</MARK>"));
  EXPECT_FALSE(conv::containsColoredHighlight(u"<mark data-norvel-highlight='Green'>x</mark>"));
  EXPECT_FALSE(conv::containsColoredHighlight(u"<mark data-norvel-highlight='pink'>x</mark>"));
  EXPECT_FALSE(conv::containsColoredHighlight(u"<span data-norvel-highlight='red'>x</span>"));
  EXPECT_FALSE(conv::containsColoredHighlight(u"<mark>data-norvel-highlight</mark>"));
  EXPECT_FALSE(conv::containsColoredHighlight(u"<mark style='background: red'>x</mark>"));
}
