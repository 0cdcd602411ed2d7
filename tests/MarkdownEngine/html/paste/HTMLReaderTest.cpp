// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/html/paste/HTMLReader.h"
#include "tests/support/TreeDescription.h"

namespace paste = nv::htmlpaste;
using paste::testing::describe;

namespace {

// Checks how pasted HTML becomes a tree of nodes, attributes and decoded text. Each tree case goes
// through paste::parse, and describe turns the children of the root into a string that is compared
// with the expected one. The other tests call the smaller steps directly: attribute parsing, tag
// names and character references. The expectations pin a plain reading of the tags as they stand,
// without the repairs a browser would make.
struct ReadCase {
  const char16_t* html;
  const char16_t* tree;
  bool foundTag;
};

}  // namespace

TEST(HTMLReader, BuildsTheTreeAsWrittenWithoutImpliedTags) {
  // An end tag also closes the elements opened inside its own, and one without a matching start is
  // dropped yet still sets foundTag, as in "<!DOCTYPE html <p>x</p>", where the declaration runs
  // to the first ">". Script content is read as markup: "< b) x();</script>" is one nameless tag
  // up to its ">", so the script is never closed and p lands inside it.
  const ReadCase cases[] = {
      {u"<p>One<p>Two", u"p(\"One\" p(\"Two\"))", true},
      {u"<b><i>x</b>y", u"b(i(\"x\")) \"y\"", true},
      {u"<p>a</div>b</p>c", u"p(\"a\" \"b\") \"c\"", true},
      {u"a <!-- note --> b", u"\"a \" \" b\"", false},
      {u"a <!-- never closed <p>x</p>", u"\"a \"", false},
      {u"<!-->x", u"", false},
      {u"<!DOCTYPE html>", u"", false},
      {u"<?xml version='1.0'?><p>x</p>", u"p(\"x\")", true},
      {u"<!DOCTYPE html <p>x</p>", u"\"x\"", true},
      {u"<!DOCTYPE html", u"", false},
      {u"just text", u"\"just text\"", false},
      {u"1 < 2", u"\"1 \" \"< 2\"", false},
      {u"x <", u"\"x \" \"<\"", false},
      {u"<br>x<br/>y<BR />z", u"br() \"x\" br() \"y\" br() \"z\"", true},
      {u"<div/>x", u"div() \"x\"", true},
      {u"< p>x", u"(\"x\")", true},
      {u"< p>x</ p>y", u"(\"x\") \"y\"", true},
      {u"<script>if (a < b) x();</script><p>y</p>", u"script(\"if (a \" (p(\"y\")))", true},
      {u"<p> </p>", u"p(\" \")", true},
      {u"<ul><li>a<li>b</ul>c", u"ul(li(\"a\" li(\"b\"))) \"c\"", true},
      // "<" joined with a combining mark is another character, so no tag.
      {u"a<\u0338b>c", u"\"a<\u0338b>c\"", false},
      {u"a\r\n<p>b</p>", u"\"a\r\n\" p(\"b\")", true},
  };
  for (const ReadCase& c : cases) {
    bool foundTag = false;
    const paste::Node root = paste::parse(QStringView(c.html), foundTag);
    EXPECT_EQ(root.name, "#root");
    EXPECT_EQ(describe(root.children), QString::fromUtf16(c.tree)) << QString::fromUtf16(c.html).toStdString();
    EXPECT_EQ(foundTag, c.foundTag) << QString::fromUtf16(c.html).toStdString();
  }
}

TEST(HTMLReader, ReadsAttributes) {
  bool foundTag = false;
  const paste::Node root = paste::parse(
      u"<IMG SRC='a.png' ALT=x><input type=checkbox checked><a href='x' href=\"y\" title='&lt;t&gt;' = '>", foundTag);
  // Asserted because the lines below index the children.
  ASSERT_EQ(root.children.size(), 3u);
  const QHash<QString, QString> image{{"src", "a.png"}, {"alt", "x"}};
  const QHash<QString, QString> input{{"type", "checkbox"}, {"checked", ""}};
  // The later of two href attributes wins, references in values are decoded, and the stray "=" and
  // quote leave no attribute behind.
  const QHash<QString, QString> link{{"href", "y"}, {"title", "<t>"}};
  EXPECT_EQ(root.children[0]->name, "img");
  EXPECT_EQ(root.children[0]->attrs, image);
  EXPECT_EQ(root.children[1]->attrs, input);
  EXPECT_EQ(root.children[2]->attrs, link);
  // The name is dropped first; "data-x" alone is a bare attribute.
  EXPECT_EQ(paste::parseAttributes(u"div data-x class = \"a b\"", u"div"),
            (QHash<QString, QString>{{"data-x", ""}, {"class", "a b"}}));
  EXPECT_TRUE(paste::parseAttributes(u"hr", u"hr").isEmpty());
  // An unclosed quote is part of an unquoted value; a lone "=" is skipped.
  EXPECT_EQ(paste::parseAttributes(u"a href=\"x = y z = w=", u"a"),
            (QHash<QString, QString>{{"href", "\"x"}, {"y", ""}, {"z", "w="}}));
  // Text that is not valid UTF-16 is still read.
  const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
  EXPECT_EQ(paste::parseAttributes(QStringLiteral("img alt='") + lone + QStringLiteral("'"), u"img").value("alt"),
            lone);
  EXPECT_EQ(paste::tagName(u"Div\nclass=x"), "div");
  // A space right after "<" gives an empty name, which is why "< p>" above becomes a nameless
  // node.
  EXPECT_EQ(paste::tagName(u" p"), "");
}

TEST(HTMLReader, DecodesCharacterReferencesOnce) {
  const QString a31 = QString(28, u'0');  // "&#" + 28 zeros + "65" is 31 characters before ";"
  struct Case {
    QString text;
    QString decoded;
  };
  // Decoding is a single pass, so "&amp;lt;" ends as "&lt;" and not "<". The ";" is required, and
  // whatever is not decoded stays as written: unknown names, surrogates, numbers above 0x10FFFF.
  // The length is limited too: "#", 28 zeros and "65" make 31 characters between "&" and ";" and
  // are read, while one more zero leaves the text alone.
  const Case cases[] = {
      {"&amp", "&amp"},
      {"&nbsp x", "&nbsp x"},
      {"&nbsp;", " "},
      {"&copy;", "&copy;"},
      {"&AMP;&Nbsp;&LT;", "& <"},
      {"&quot;&apos;&gt;", "\"'>"},
      {"&#65;&#x41;&#X41;&#+65;", "AAAA"},
      {"&#x1F600;", QString::fromUcs4(U"\U0001F600")},
      {"&#xD800;&#x110000;&#4294967296;&#-1;", "&#xD800;&#x110000;&#4294967296;&#-1;"},
      {"&#;&#x;&#xG;", "&#;&#x;&#xG;"},
      {"&amp;lt;", "&lt;"},
      {"&a&amp;", "&a&"},
      {"&a<b;", "&a<b;"},
      {"&#" + a31 + "65;", "A"},
      {"&#0" + a31 + "65;", "&#0" + a31 + "65;"},
      // A combining mark after the ";" joins it in one character; the
      // reference is read all the same.
      {"&lt;\u0301&gt;\u0301&amp;\u0301&quot;\u0301&#65;\u20DD", "<\u0301>\u0301&\u0301\"\u0301A\u20DD"},
      {"&\u0301lt;", "&\u0301lt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(paste::decodeEntities(c.text), c.decoded) << c.text.toStdString();
}
