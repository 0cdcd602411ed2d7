// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML of whole documents and single nodes, with and without host hooks.
#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>
#include <memory>

#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/directives/ColorDirective.h"
#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/SyntaxFakes.h"

namespace nv {
using nv::platform::Range;
namespace renderer = nv::MarkdownHTMLRenderer;

namespace {

// Pairs the real colour directive with a self-contained fake named "sym", which takes no body.
std::vector<MarkdownDirectiveRef> directives() {
  return {std::make_shared<ColorDirective>(),
          test::directive(QStringLiteral("sym"), DirectiveSyntax::Form::selfContained)};
}

// The built-in extensions and the colour directive, as the application
// renders with them.
QString render(const QString& markdown, const MarkdownHTMLHooks& hooks = MarkdownHTMLHooks(),
               const std::optional<QString>& paragraphClass = std::nullopt) {
  return renderer::html(markdown, test::builtInExtensions(), directives(), DirectiveRegistrySettings::defaults(), hooks,
                        paragraphClass);
}

// For tests that call renderBlock, renderInline or cellHTML directly. It uses the same extensions,
// directives and settings as render(), so its registry fingerprint addresses the same block cache
// entries. It is returned by value, so a test can change its byID table without affecting others.
renderer::Env environment() {
  return renderer::Env(test::builtInExtensions(), directives(), DirectiveRegistrySettings::defaults());
}

struct Case {
  QString markdown;
  QString html;
};

void expectAll(const std::vector<Case>& cases, const MarkdownHTMLHooks& hooks = MarkdownHTMLHooks()) {
  for (const Case& c : cases) {
    // The markdown is added to the failure message because the cases share this one line; EXPECT
    // instead of ASSERT lets the remaining cases run after a mismatch.
    EXPECT_EQ(render(c.markdown, hooks).toStdString(), c.html.toStdString()) << c.markdown.toStdString();
  }
}

// Hooks that answer for everything, and note each call in order.
struct RecordingHooks {
  QStringList calls;
  MarkdownHTMLHooks hooks() {
    // The lambdas capture this, so the recorder must stay alive and in place while the hooks are
    // used. They are passed by position, and the image, link and wiki callbacks have the same
    // signature: swapping two of them would still compile.
    return MarkdownHTMLHooks(
        [this](const QString& code, const std::optional<QString>& language) -> std::optional<QString> {
          calls << "code:" + code + "|" + language.value_or("-");
          return "<CODE " + code + ">";
        },
        [this](const QString& tex, bool block) -> std::optional<QString> {
          calls << QString(block ? "block:" : "inline:") + tex;
          return "<M " + tex + ">";
        },
        [this](const QString& source) -> std::optional<QString> {
          calls << "image:" + source;
          return "/img/" + source;
        },
        [this](const QString& destination) -> std::optional<QString> {
          calls << "link:" + destination;
          return "/go/" + destination;
        },
        [this](const QString& text) {
          // This hook returns a plain string, not an optional, so it has no way to decline.
          calls << "unavailable:" + text;
          return "[missing " + text + "]";
        },
        [this](const QString& target) -> std::optional<QString> {
          calls << "wiki:" + target;
          return "/wiki/" + target;
        });
  }
};

// Runs `body` on a thread whose stack a recursive walk of the deep inputs
// below would overflow at once.
void onSmallStack(const std::function<void()>& body) {
  std::unique_ptr<QThread> thread(QThread::create(body));
  // The stack size takes effect only if it is set before start(). 256 * 1024 is 256 KiB.
  thread->setStackSize(256 * 1024);
  thread->start();
  // Waiting here lets the body write to the caller's locals by reference: they outlive the thread,
  // and the caller reads them after it has finished.
  thread->wait();
}

}  // namespace

TEST(MarkdownHTMLRenderer, DocumentsAndPlainBlocks) {
  // Input of blank lines alone gives an empty string, not an empty paragraph. The closing hashes
  // of "## Sub ##" stay in the heading text, and the apostrophe is left unescaped while the double
  // quote becomes &quot;.
  expectAll({
      {"", ""},
      {"\n\n  \n", ""},
      {"a", "<p>a</p>"},
      // A paragraph keeps the line ends its text covers; blocks are joined
      // with one line feed.
      {"a\n\nb", "<p>a</p>\n<p>b</p>"},
      {"a\nb *c*", "<p>a\nb <em>c</em></p>"},
      {"# Title *x*\n## Sub ##", "<h1>Title <em>x</em></h1>\n<h2>Sub ##</h2>"},
      {"---", "<hr>"},
      {"'\"&<>", "<p>'&quot;&amp;&lt;&gt;</p>"},
      {"`a < b` **b** ***c*** \\*d", "<p><code>a &lt; b</code> <strong>b</strong> <strong><em>c</em></strong> *d</p>"},
      {"~~s~~ ==h== [^1]", "<p><del>s</del> <mark>h</mark> <sup class=\"footnote-ref\">1</sup></p>"},
      // Front matter contributes nothing, not even an empty line.
      {"---\ntitle: x\n---\nBody", "<p>Body</p>"},
      {"---\ntitle: x\n---\n", ""},
  });
}

// The blocks come from the shared block cache: an entry stored for the text
// is what gets rendered.
TEST(MarkdownHTMLRenderer, TakesTheBlocksFromTheSharedCache) {
  const QString text = "cached text";
  // The cache entry is found by text and fingerprint, so this must come from a registry built like
  // the one render() uses; with another fingerprint the stored entry would be missed.
  const QString fingerprint = environment().registry.fingerprint();
  // The text has no "#", so parsing it could not yield a heading. An <h1> in the output proves
  // that the stored block was used.
  BlockParser::storeCache(text, {Block{BlockKind::heading(), Range(0, text.size())}}, fingerprint);
  EXPECT_EQ(render(text), "<h1>cached text</h1>");
  // Replaces the false heading with the real parse, which shows that a later store wins and leaves
  // a correct entry behind in the shared cache.
  BlockParser::storeCache(text, BlockParser::parse(text, environment().registry), fingerprint);
  EXPECT_EQ(render(text), "<p>cached text</p>");
}

TEST(MarkdownHTMLRenderer, HeadingLevelsAreClampedAndCarryNoId) {
  const QString text = "x";
  const renderer::Env env = environment();
  const auto heading = [&](qint64 level) {
    // The node is built by hand, which allows levels outside 1 to 6: 7 is drawn as h6 and 0 as h1,
    // while 3 passes through.
    return renderer::renderBlock(BlockNode::heading(level, Range(0, 1), {}, {InlineNode::text(Range(0, 1))}), text,
                                 env);
  };
  EXPECT_EQ(heading(7), "<h6>x</h6>");
  EXPECT_EQ(heading(0), "<h1>x</h1>");
  EXPECT_EQ(heading(3), "<h3>x</h3>");
  // A blank block answers nullopt instead of an empty string, so a caller joining blocks can skip
  // it without adding a line feed.
  EXPECT_EQ(renderer::renderBlock(BlockNode::blank(Range(0, 1)), text, env), std::nullopt);
}

TEST(MarkdownHTMLRenderer, OrdinaryParagraphClass) {
  // The class is escaped like other attribute values, and it is repeated on both paragraphs. The
  // leading space of the second paragraph is kept.
  EXPECT_EQ(render("a\n\n b", {}, "body \"x\""), "<p class=\"body &quot;x&quot;\">a</p>\n<p> b</p>");
  // Item text has no paragraph element, so the class first appears on the paragraph after the
  // list.
  EXPECT_EQ(render("- i\nafter", {}, "c"), "<ul>\n<li>i</li>\n</ul>\n<p>after</p>");
  // A paragraph holding just an image does not count as ordinary and goes without the class.
  EXPECT_EQ(render("![a](p.png)", {}, "c"), "<p><img src=\"p.png\" alt=\"a\"></p>");
  EXPECT_EQ(render("a"), "<p>a</p>");
}

TEST(MarkdownHTMLRenderer, Lists) {
  // Indentation decides nesting, and a change between bullets and numbers at the same depth starts
  // a new list. The first number is not carried over: "3. a" opens a plain <ol> with no start
  // attribute. A nested list sits inside the <li> of the item before it.
  expectAll({
      {"- a\n  - b\n- c", "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n</li>\n<li>c</li>\n</ul>"},
      {"1. a\n2. b\n- c", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n<ul>\n<li>c</li>\n</ul>"},
      {"3. a\n4. b", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>"},
      // A first item deeper than a later one is a list of its own.
      {"  - deep\n- a\n- b", "<ul>\n<li>deep</li>\n</ul>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>"},
      {"- [x] done\n- [ ] open *x*",
       "<ul>\n<li><input type=\"checkbox\" checked disabled> done</li>\n"
       "<li><input type=\"checkbox\" disabled> open <em>x</em></li>\n</ul>"},
      // Two deeper runs both go inside the item before them, the second
      // after the line feed the first left before "</li>".
      {"- a\n    - b\n  - c\n- d",
       "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n\n<ul>\n<li>c</li>\n</ul>\n</li>\n<li>d</li>\n</ul>"},
      {"- a\n  1. b\n  - c", "<ul>\n<li>a\n<ol>\n<li>b</li>\n</ol>\n<ul>\n<li>c</li>\n</ul>\n</li>\n</ul>"},
      {"- see www.example.com", "<ul>\n<li>see <a href=\"http://www.example.com\">www.example.com</a></li>\n</ul>"},
  });
}

TEST(MarkdownHTMLRenderer, TaskItemClassGoesOnTaskItemsAlone) {
  MarkdownHTMLHooks hooks;
  // The quotes in the class name check that it is escaped before it goes into the attribute.
  hooks.taskItemClass = QStringLiteral("t \"q\"");
  // A nested task inside a numbered list gets the class too, while its plain parent does not. In
  // "box [ ] later" the brackets do not open the item, so they stay text and no checkbox appears.
  expectAll(
      {
          {"- [x] done\n- plain\n  1. [ ] nested",
           "<ul>\n<li class=\"t &quot;q&quot;\"><input type=\"checkbox\" checked disabled> done</li>\n"
           "<li>plain\n<ol>\n<li class=\"t &quot;q&quot;\"><input type=\"checkbox\" disabled> nested</li>\n"
           "</ol>\n</li>\n</ul>"},
          {"- box [ ] later", "<ul>\n<li>box [ ] later</li>\n</ul>"},
      },
      hooks);
}

TEST(MarkdownHTMLRenderer, QuotesAndCallouts) {
  // The callout type is matched without regard to case, and its name serves as the title unless
  // text follows the bracket. Body lines are joined with <br> and a line feed, and empty quote
  // lines are dropped, so "one", empty, "two" gives two lines. An unknown type such as [!foo]
  // falls back to a blockquote, where nested markers are stripped into one flat level and lines
  // are joined with a bare line feed.
  expectAll({
      {"> [!WARNING]\n> Careful",
       "<div class=\"callout callout-warning\" style=\"--callout: #9a6700\"><p class=\"callout-title\">Warning</p>"
       "<p>Careful</p></div>"},
      {"> [!warning] Mind <b>\n> Careful",
       "<div class=\"callout callout-warning\" style=\"--callout: #9a6700\"><p class=\"callout-title\">Mind "
       "&lt;b&gt;</p><p>Careful</p></div>"},
      {"> [!NOTE]",
       "<div class=\"callout callout-note\" style=\"--callout: #0969da\"><p class=\"callout-title\">Note</p></div>"},
      {"> [!TIP]\n> one *x*\n>\n> two",
       "<div class=\"callout callout-tip\" style=\"--callout: #1a7f37\"><p class=\"callout-title\">Tip</p>"
       "<p>one <em>x</em><br>\ntwo</p></div>"},
      {"> [!IMPORTANT]\n> i",
       "<div class=\"callout callout-important\" style=\"--callout: #8250df\">"
       "<p class=\"callout-title\">Important</p><p>i</p></div>"},
      {"> [!CAUTION]\n> c",
       "<div class=\"callout callout-caution\" style=\"--callout: #cf222e\">"
       "<p class=\"callout-title\">Caution</p><p>c</p></div>"},
      {"> [!foo] x", "<blockquote>[!foo] x</blockquote>"},
      {"> a\n>> b\n> > c\n>\n>   d", "<blockquote>a\nb\nc\n  d</blockquote>"},
      {"   > *a* www.example.com",
       "<blockquote><em>a</em> <a href=\"http://www.example.com\">www.example.com</a></blockquote>"},
  });
  // A line without a marker loses at most three units of indent.
  const QString text = "> a\n     b\n> >c\n";
  // The node covers the whole text, so the unmarked line is certain to be read as part of the
  // quote. Its five spaces less three leave two before "b", "> >c" loses both markers, and the
  // last line feed is not output.
  EXPECT_EQ(renderer::renderBlock(BlockNode::blockquote(Range(0, text.size()), {}), text, environment()),
            "<blockquote>a\n  b\nc</blockquote>");
}

TEST(MarkdownHTMLRenderer, Tables) {
  // Colons in the second row set the alignment: ":--" left, "--:" right, ":-:" centre, and "---"
  // writes no style. The alignment is repeated on the body cells. A table without body rows still
  // gets an empty <tbody>, and "\|" inside code is a literal pipe, not a cell border.
  expectAll({
      {"| a | b | c |\n|:--|--:|---|\n| 1 | 2 | 3 |",
       "<table><thead><tr><th style=\"text-align: left\">a</th><th style=\"text-align: right\">b</th><th>c</th></tr>"
       "</thead><tbody><tr><td style=\"text-align: left\">1</td><td style=\"text-align: right\">2</td><td>3</td></tr>"
       "</tbody></table>"},
      {"| a |\n|:-:|", "<table><thead><tr><th style=\"text-align: center\">a</th></tr></thead><tbody></tbody></table>"},
      {"| a<br/>b | a < b |\n|---|---|\n| **x** `c\\|d` | [l](u) |",
       "<table><thead><tr><th>a<br>b</th><th>a &lt; b</th></tr></thead><tbody><tr><td><strong>x</strong> "
       "<code>c|d</code></td><td><a href=\"u\">l</a></td></tr></tbody></table>"},
  });
  // A table block the reader cannot take stays preformatted.
  const QString text = "| a < b |\n";
  // With a single row there is no alignment row to read, so the source is escaped and wrapped in
  // <pre>, without its final line feed.
  EXPECT_EQ(renderer::renderBlock(BlockNode::table(Range(0, text.size())), text, environment()),
            "<pre>| a &lt; b |</pre>");
  // A vertical tab ends no row: the alignments come from the second row.
  const QString verticalTab = QStringLiteral("|\v|\n|:|");
  // The second row's cell is a lone ":", which counts as a colon at both ends and so means centre.
  // Had the vertical tab split the first row, the alignment would have been read from "|" and no
  // centring would appear.
  EXPECT_TRUE(renderer::renderBlock(BlockNode::table(Range(0, verticalTab.size())), verticalTab, environment())
                  ->startsWith("<table><thead><tr><th style=\"text-align: center\">"));
}

TEST(MarkdownHTMLRenderer, TableCells) {
  const renderer::Env env = environment();
  // Line break tags are accepted in upper or lower case, with spaces or a tab before an optional
  // slash, and come out as a plain <br>. "<br" lacks its ">" and is escaped as text. Inline markup
  // and address detection work in cells as in paragraphs, and an empty cell gives an empty string.
  const std::vector<Case> cases = {
      {"a<br/>b", "a<br>b"},
      {"a<BR>b<br  />c<bR\t/>d", "a<br>b<br>c<br>d"},
      {"a < b", "a &lt; b"},
      {"<br", "&lt;br"},
      {"*x* www.example.com", "<em>x</em> <a href=\"http://www.example.com\">www.example.com</a>"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(renderer::cellHTML(c.markdown, env), c.html) << c.markdown.toStdString();
}

TEST(MarkdownHTMLRenderer, CodeAndMath) {
  // The whole text after the fence goes into the class, trimmed and escaped, so 'js "x" more' is
  // not cut at the first word. Without a math hook, formulas keep their dollar signs: block math
  // goes into <pre>, inline math stays in its paragraph.
  expectAll({
      {"```js\nx < 1\n```", "<pre><code class=\"language-js\">x &lt; 1</code></pre>"},
      {"```\na\n\nb\n```\n", "<pre><code>a\n\nb</code></pre>"},
      {"```` js \"x\" more\ny\n````", "<pre><code class=\"language-js &quot;x&quot; more\">y</code></pre>"},
      {"$$\nx < 1\n$$", "<pre>$$\nx &lt; 1\n$$</pre>"},
      {"a $x<1$ b", "<p>a $x&lt;1$ b</p>"},
  });
  // Without a closing fence every line after the fence is code.
  const QString open = "```py\na\nb";
  EXPECT_EQ(renderer::renderBlock(BlockNode::codeBlock(Range(0, open.size())), open, environment()),
            "<pre><code class=\"language-py\">a\nb</code></pre>");
}

// Code between the fences, whatever ends its lines: blank lines kept, the
// block's own last line end and a closing fence left out.
TEST(MarkdownHTMLRenderer, CodeBlockLines) {
  // The line end before the closing fence belongs to the block and is not code. Two blank lines
  // between fences are therefore two empty lines joined by one line feed, giving "\n", and "a"
  // plus a blank line gives "a\n".
  const std::pair<QString, QString> cases[] = {
      {"```", "<pre><code></code></pre>"},
      {"```\n", "<pre><code></code></pre>"},
      {"```\n```", "<pre><code></code></pre>"},
      {"```\n\n\n```", "<pre><code>\n</code></pre>"},
      {"```\na\n\n", "<pre><code>a\n</code></pre>"},
      {"```c\nx\n````y\n", "<pre><code class=\"language-c\">x</code></pre>"},
      {"```\n<a>\n&\n```\n", "<pre><code>&lt;a&gt;\n&amp;</code></pre>"},
  };
  for (const auto& [lf, html] : cases) {
    // The same expected HTML serves all three line endings, so the renderer has to write line
    // feeds whatever it reads. QString::replace changes its object in place, hence the copies of
    // lf.
    for (const QString& source : {lf, QString(lf).replace("\n", "\r\n"), QString(lf).replace("\n", "\r")}) {
      EXPECT_EQ(renderer::renderBlock(BlockNode::codeBlock(Range(0, source.size())), source, environment()), html)
          << source.toStdString();
    }
  }
}

TEST(MarkdownHTMLRenderer, LinksImagesWikiLinksAndEmbedsWithoutHooks) {
  expectAll({
      {"[a *b*](http://x?a=1&b=\"2\")", "<p><a href=\"http://x?a=1&amp;b=&quot;2&quot;\">a <em>b</em></a></p>"},
      {"![alt \"x\"](p q.png)", "<p><img src=\"p q.png\" alt=\"alt &quot;x&quot;\"></p>"},
      // A destination in angle brackets is its address, escaped once; it
      // ends at the first ">" before ")", whatever parentheses it holds.
      {"[a](<my (draft.md>) [b](<R&D \"x\".md>) [c](<a)b>) [d](<a<b>)",
       "<p><a href=\"my%20(draft.md\">a</a> <a href=\"R&amp;D%20%22x%22.md\">b</a> <a href=\"a)b\">c</a> "
       "<a href=\"a%3Cb\">d</a></p>"},
      {"[[Page]] [[Page|6f9619ff-8b86-d011-b42d-00c04fc964ff]] [[Page|alias]]", "<p>Page Page Page</p>"},
      {"![[p.png]]", "<p><img src=\"p.png\" alt=\"p.png\"></p>"},
      {"![[p.png|120]]", "<p><img src=\"p.png\" alt=\"p.png\" width=\"120\"></p>"},
      {"![[p.png|120.5]]", "<p><img src=\"p.png\" alt=\"p.png\" width=\"120.5\"></p>"},
      {"![[p.png|6F9619FF-8B86-D011-B42D-00C04FC964FF|1e2]]", "<p><img src=\"p.png\" alt=\"p.png\" width=\"100\"></p>"},
      // An embed without a name cannot be read.
      {"![[ |3]]", "<p><img src=\" |3\" alt=\" |3\"></p>"},
      // Detected addresses become anchors with the matched text; inside a
      // link's text they stay text.
      {"see www.example.com, or mail a@b.org.",
       "<p>see <a href=\"http://www.example.com\">www.example.com</a>, or mail "
       "<a href=\"mailto:a@b.org\">a@b.org</a>.</p>"},
      {"[www.example.com](https://x.org) **https://y.org/a?b<c**",
       "<p><a href=\"https://x.org\">www.example.com</a> <strong><a href=\"https://y.org/a?b\">https://y.org/a?b</a>"
       "&lt;c</strong></p>"},
  });
}

TEST(MarkdownHTMLRenderer, EmbedWidths) {
  const std::vector<std::pair<double, QString>> widths = {
      {120, "120"}, {120.5, "120.5"}, {0.1, "0.1"}, {1e15, "1000000000000000"}, {1e20, "1e+20"}, {INFINITY, "inf"}};
  for (const auto& [width, text] : widths) {
    // Seventeen significant digits are enough for a double to be read back unchanged. For 0.1 the
    // markdown holds 0.10000000000000001, yet the attribute must say "0.1", so the renderer has to
    // write the shortest form that fits the value.
    const QString markdown = "![[p.png|" + QString::number(width, 'g', 17) + "]]";
    EXPECT_EQ(render(markdown), "<p><img src=\"p.png\" alt=\"p.png\" width=\"" + text + "\"></p>") << width;
  }
}

TEST(MarkdownHTMLRenderer, EveryHookAnswering) {
  RecordingHooks recording;
  const QString markdown =
      "```js\nx < 1\n```\n$$\n a < b \n$$\n"
      "[l](u) ![alt](i.png) [[Page|6F9619FF-8B86-D011-B42D-00C04FC964FF]] [[Page|alias]] ![[e.png|5]] $x$\n";
  // The code and math answers are inserted as they are: "<CODE x < 1>" keeps its bare "<", so
  // those hooks are responsible for returning valid HTML. A wiki link with an answer shows its
  // alias if it has one, and for an identifier just the page name.
  EXPECT_EQ(render(markdown, recording.hooks()),
            "<CODE x < 1>\n<M a < b>\n<p><a href=\"/go/u\">l</a> <img src=\"/img/i.png\" alt=\"alt\"> "
            "<a href=\"/wiki/Page|6F9619FF-8B86-D011-B42D-00C04FC964FF\">Page</a> "
            "<a href=\"/wiki/Page|alias\">alias</a> <img src=\"/img/e.png\" alt=\"e.png\" width=\"5\"> <M x></p>");
  // Calls arrive in document order, once per element. Math is trimmed, so " a < b " reaches the
  // hook as "a < b", and the code language comes along as "js". The wiki hook gets the complete
  // text between the brackets. No "unavailable" entry appears because both images got a source.
  EXPECT_EQ(recording.calls, (QStringList{"code:x < 1|js", "block:a < b", "link:u", "image:i.png",
                                          "wiki:Page|6F9619FF-8B86-D011-B42D-00C04FC964FF", "wiki:Page|alias",
                                          "image:e.png", "inline:x"}));
}

TEST(MarkdownHTMLRenderer, HooksAnsweringNothing) {
  QStringList unavailable;
  MarkdownHTMLHooks hooks;
  hooks.codeBlock = [](const QString&, const std::optional<QString>&) { return std::nullopt; };
  hooks.math = [](const QString&, bool) { return std::nullopt; };
  hooks.linkDestination = [](const QString& d) -> std::optional<QString> {
    if (d == "keep") return "kept";
    return std::nullopt;
  };
  hooks.wikiLinkDestination = [](const QString&) { return std::nullopt; };
  // For code and math, nullopt means falling back to the built-in output, as if no hook were set.
  // For links it means refusal: the anchor is removed while the formatted text inside it stays.
  expectAll(
      {
          {"```js\nx\n```", "<pre><code class=\"language-js\">x</code></pre>"},
          {"$$\nx\n$$", "<pre>$$\nx\n$$</pre>"},
          {"$x$", "<p>$x$</p>"},
          // A link the host turns down is its text alone.
          {"[a *b*](drop) [c](keep)", "<p>a <em>b</em> <a href=\"kept\">c</a></p>"},
          {"[[Page|alias]]", "<p>Page</p>"},
      },
      hooks);

  // Images whose source ends up empty go to the unavailable-image hook;
  // without it they keep their element.
  hooks.imageSource = [](const QString& s) -> std::optional<QString> {
    // An empty string and nullopt mean different things here: the empty string says that the image
    // has no source, nullopt leaves the source from the markdown in place.
    if (s.startsWith("gone")) return QString();
    return std::nullopt;
  };
  EXPECT_EQ(render("![a](gone.png) ![[gone.png|3]] ![b](here.png)", hooks),
            "<p><img src=\"\" alt=\"a\"> <img src=\"\" alt=\"gone.png\" width=\"3\"> "
            "<img src=\"here.png\" alt=\"b\"></p>");
  hooks.unavailableImage = [&](const QString& text) {
    unavailable << text;
    return "[" + text + "]";
  };
  // The hook receives the alt text of a normal image and the name of an embed, without its width,
  // and its answer replaces the whole element. The embed with a blank name lands there as well,
  // although the image hook does not report it as gone.
  EXPECT_EQ(render("![a](gone.png) ![[gone.png|3]] ![[ ]] ![b](here.png)", hooks),
            "<p>[a] [gone.png] [ ] <img src=\"here.png\" alt=\"b\"></p>");
  EXPECT_EQ(unavailable, (QStringList{"a", "gone.png", " "}));
}

namespace {

// Wraps its content so the tests can see what it was given.
class TagExtension : public test::FakeExtension {
 public:
  using FakeExtension::FakeExtension;
  // The children arrive as finished HTML, so they are wrapped without further escaping; the <x>
  // tags show exactly where the content began and ended.
  QString html(const QString& childrenHTML) const override { return "<x>" + childrenHTML + "</x>"; }
};

}  // namespace

TEST(MarkdownHTMLRenderer, DirectivesAndExtensionSpans) {
  // The "raw" fake has a body that is not parsed: below, its "<" is escaped but *b* keeps its
  // asterisks, unlike the body of the colour directive.
  const std::vector<MarkdownDirectiveRef> withRaw = {
      std::make_shared<ColorDirective>(), test::directive("sym", DirectiveSyntax::Form::selfContained),
      test::directive("raw", DirectiveSyntax::Form::container, std::nullopt, false)};
  const auto renderWith = [&](const QString& markdown) {
    return renderer::html(markdown, test::builtInExtensions(), withRaw, DirectiveRegistrySettings::defaults(), {},
                          std::nullopt);
  };
  EXPECT_EQ(renderWith("@color(red){a *b*} @sym and @raw{a < *b*}"),
            "<p><span style=\"color:red\">a <em>b</em></span> <span data-directive=\"sym\"></span> and "
            "<span data-directive=\"raw\">a &lt; *b*</span></p>");
  // A directive's body gets automatic links even inside a link's text;
  // extension spans inherit the link's choice.
  EXPECT_EQ(renderWith("[@color(red){www.a.com} ~~www.b.com~~](u)"),
            "<p><a href=\"u\"><span style=\"color:red\"><a href=\"http://www.a.com\">www.a.com</a></span> "
            "<del>www.b.com</del></a></p>");
  // A span without parsed content gets its escaped source.
  EXPECT_EQ(renderWith("[^a<b]"), "<p><sup class=\"footnote-ref\">a&lt;b</sup></p>");

  // A "directive." id that names no directive falls back to an extension
  // of that full id, then to the escaped source.
  const QString text = "@gone{<b>}";
  // The ranges are start and length over the ten units of the text: "<b>" is 3 units at 6, the
  // opening "@gone{" is 6 units at 0 and the closing brace is 1 unit at 9. The empty child list
  // marks the content as unparsed.
  const InlineNode span =
      InlineNode::ext(ExtensionInlineNode{"directive.gone", Range(0, 10), Range(6, 3), {Range(0, 6), Range(9, 1)}, {}});
  renderer::Env env = environment();
  // With no match for the id, the complete source is shown, marker and brace included.
  EXPECT_EQ(renderer::renderInline(span, text, env, true), "@gone{&lt;b&gt;}");
  env.byID.insert("directive.gone", std::make_shared<TagExtension>("directive.gone", std::nullopt, std::nullopt));
  // Once an extension is registered under the full id, it gets just the content range, escaped,
  // and the markers disappear.
  EXPECT_EQ(renderer::renderInline(span, text, env, true), "<x>&lt;b&gt;</x>");
}

TEST(MarkdownHTMLRenderer, ExtensionBlocks) {
  const std::vector<MarkdownExtensionRef> extensions = {
      std::make_shared<TagExtension>("box", std::nullopt, BlockSyntax(":::", false))};
  const auto renderWith = [&](const QString& markdown) {
    return renderer::html(markdown, extensions, {}, DirectiveRegistrySettings::defaults(), {}, std::nullopt);
  };
  // The rest of the opening line, "note", is not output. Blank lines around the body are dropped,
  // and its two text lines are joined with <br> and a line feed. The fence ends the block, so
  // "after" is a paragraph of its own.
  EXPECT_EQ(renderWith("::: note\n\nbody *x* www.a.com\nline < 2\n\n:::\nafter"),
            "<x>body <em>x</em> <a href=\"http://www.a.com\">www.a.com</a><br>\nline &lt; 2</x>\n<p>after</p>");
  // Without a closing fence the block runs to the end of the document.
  EXPECT_EQ(renderWith("::: open\nto the end\n"), "<x>to the end</x>");

  // A block whose extension is not known is its escaped source.
  const QString text = "::: note\n<b>\n:::\n";
  renderer::Env env(extensions, {}, DirectiveRegistrySettings::defaults());
  // Emptying the table leaves a node whose id "box" can no longer be looked up.
  env.byID.clear();
  // Of the 17 units, the opening line takes 9 with its line feed, the content "<b>\n" takes 4 from
  // 9, and the closing line takes 4 from 13.
  ExtensionBlockNode node{"box", Range(0, text.size()), Range(0, 9), Range(13, 4), Range(9, 4), {}};
  EXPECT_EQ(renderer::renderBlock(BlockNode::ext(node), text, env), "<p>::: note\n&lt;b&gt;\n:::</p>");
}

// A double quote with a combining mark after it is still a double quote:
// escaped unit by unit, it cannot end an attribute.
TEST(MarkdownHTMLRenderer, CombiningMarksDoNotShieldQuotesFromEscaping) {
  // The accent joins the quote into one visible character, so code comparing whole characters
  // would not recognise the quote. The text after it would then become an attribute of its own.
  const QString attack = "a\"\u0301 onmouseover=alert(1) x=\"";
  const QString escaped = "a&quot;\u0301 onmouseover=alert(1) x=&quot;";
  EXPECT_EQ(render("[x](" + attack + ")"), "<p><a href=\"" + escaped + "\">x</a></p>");
  EXPECT_EQ(render("![" + attack + "](" + attack + ")"),
            "<p><img src=\"" + escaped + "\" alt=\"" + escaped + "\"></p>");
  EXPECT_EQ(render("<\u0301&\u0301>\u0301"), "<p>&lt;\u0301&amp;\u0301&gt;\u0301</p>");
  MarkdownHTMLHooks hooks;
  // Returning the target unchanged sends the same string into both the href and the visible text,
  // so one case covers both.
  hooks.wikiLinkDestination = [](const QString& target) { return target; };
  EXPECT_EQ(render("[[" + attack + "]]", hooks), "<p><a href=\"" + escaped + "\">" + escaped + "</a></p>");
  // The single quote comes out unescaped, so an escaped value is fit for an attribute only between
  // double quotes.
  EXPECT_EQ(renderer::escape(u"'\"\u0301"), "'&quot;\u0301");
}

// CR LF and lone CR end lines like LF wherever the renderer reads lines.
TEST(MarkdownHTMLRenderer, CarriageReturnLineEnds) {
  const QStringList documents = {
      "```js\nx < 1\ny\n```\n",
      "> [!NOTE]\n> one\n> two\n",
      "> [!TIP] Title\n>\n> body\n",
      "> a\n>> b\n",
      "| a | b |\n|:--|--:|\n| 1 | 2 |\n",
      "- a\n  - b\n- c\n",
  };
  for (const QString& lf : documents) {
    const QString expected = render(lf);
    // The comparisons below would also pass if both sides held a carriage return; this rules that
    // out for the expected text.
    EXPECT_FALSE(expected.contains(u'\r'));
    EXPECT_EQ(render(QString(lf).replace("\n", "\r\n")), expected) << lf.toStdString();
    EXPECT_EQ(render(QString(lf).replace("\n", "\r")), expected) << lf.toStdString();
  }
  EXPECT_EQ(render("```js\r\nx\r\n```\r\n"), "<pre><code class=\"language-js\">x</code></pre>");
  EXPECT_EQ(render("> [!NOTE]\r\n> b\r\n"),
            "<div class=\"callout callout-note\" style=\"--callout: #0969da\">"
            "<p class=\"callout-title\">Note</p><p>b</p></div>");

  const std::vector<MarkdownExtensionRef> box = {
      std::make_shared<TagExtension>("box", std::nullopt, BlockSyntax(":::", false))};
  EXPECT_EQ(
      renderer::html("::: x\r\na\r\nb\r\n:::\r\n", box, {}, DirectiveRegistrySettings::defaults(), {}, std::nullopt),
      "<x>a<br>\nb</x>");
}

TEST(MarkdownHTMLRenderer, PathologicalNestingOnASmallStack) {
  constexpr int pairs = 20000;
  // Opening and closing runs of equal length make 20000 emphasis spans, one inside the other.
  const QString deep = QString("*a ").repeated(pairs) + QString(" a*").repeated(pairs);
  constexpr int spans = 3000;
  const QString spansText = QString("@color(red){a ").repeated(spans) + QString("}").repeated(spans);
  constexpr int levels = 1500;
  QString list;
  // Each item is indented one space more than the one before, which makes it a child of that item:
  // 1500 levels in a text of about 1.1 million units.
  for (int i = 0; i < levels; ++i) list += QString(i, u' ') + "- x\n";
  const QString quote = QString(">").repeated(100000) + " q\n";

  QString emphasis, cell, nestedSpans, nestedList, flatQuote;
  // Rendering and parsing both run on the small stack, while the checks wait until the thread is
  // done. Walking the tree with one call per level would crash here instead of failing an
  // expectation.
  onSmallStack([&] {
    emphasis = render(deep + "\n\n- " + deep + "\n\n> " + deep);
    cell = renderer::cellHTML(deep, environment());
    nestedSpans = render(spansText);
    nestedList = render(list);
    flatQuote = render(quote);
  });
  // The same nesting is rendered as a paragraph, a list item and a quote, hence three times 20000
  // spans. Counting the end tags too shows that none is lost on the way back up.
  EXPECT_EQ(emphasis.count("<em>"), 3 * pairs);
  EXPECT_EQ(emphasis.count("</em>"), 3 * pairs);
  EXPECT_TRUE(emphasis.startsWith("<p><em>a <em>a "));
  EXPECT_EQ(cell.count("<em>"), pairs);
  // Bodies nest as deep as the parser parses them, the rest is their text.
  EXPECT_EQ(nestedSpans.count("<span style=\"color:red\">"), InlineParser::maxNestedParses + 1);
  // Past the limit the directive source appears literally in the innermost body, so no input is
  // lost.
  EXPECT_TRUE(nestedSpans.contains("a @color(red){a @color(red){a ")) << nestedSpans.left(2000).toStdString();
  EXPECT_EQ(nestedList.count("<ul>"), levels);
  EXPECT_TRUE(nestedList.startsWith("<ul>\n<li>x\n<ul>\n<li>x\n<ul>"));
  EXPECT_TRUE(nestedList.endsWith("</ul>\n</li>\n</ul>"));
  // All 100000 markers belong to one line and are stripped together, so the quote gives a single
  // element instead of a nest.
  EXPECT_EQ(flatQuote, "<blockquote>q</blockquote>");
}

}  // namespace nv
